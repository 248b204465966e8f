#!/usr/bin/python3
"""Builds the language files of the program folder from data/lang.

  langgen.py strings IN.strings OUT.strings   checks the string table, copies it
  langgen.py qmm IN.tsv OUT.qmm               writes the dictionary resource

A string table is UTF-8: the line "#version a.b.c", then "id<TAB>text" lines
(escapes \\n, \\t, \\\\; blank lines and "#" lines skipped). The check
refuses a table with a malformed line, an id given twice or an empty text.

A dictionary source holds "source<TAB>translation" lines (blank and "#"
lines skipped). The .qmm file is the bytes 'q' 'm' 'm' 0x01, the number of
pairs as a little-endian u16, then each pair as two UTF-16LE texts, each
ended by a 16-bit NUL.
"""
import re
import struct
import sys

VERSION = re.compile(r'#version [0-9]{1,9}\.[0-9]{1,9}\.[0-9]{1,9}')
LINE = re.compile(r'([0-9]+)\t((?:[^\\]|\\[nt\\])*)')


def fail(path, number, why):
    sys.exit('%s:%d: %s' % (path, number, why))


def read_lines(path):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        text = data.decode('utf-8', 'strict')
    except UnicodeDecodeError as error:
        sys.exit('%s: not UTF-8 (%s)' % (path, error))
    return text.split('\n')


def check_strings(path):
    lines = read_lines(path)
    if not VERSION.fullmatch(lines[0].rstrip('\r')):
        fail(path, 1, 'the first line must be "#version a.b.c"')
    seen = {}
    for number, line in enumerate(lines[1:], start=2):
        line = line.rstrip('\r')
        if not line or line.startswith('#'):
            continue
        match = LINE.fullmatch(line)
        if not match:
            fail(path, number, 'not "id<TAB>text" with the escapes \\n, \\t and \\\\')
        ident = int(match.group(1))
        if ident in seen:
            fail(path, number, 'id %d repeats line %d' % (ident, seen[ident]))
        if not match.group(2):
            fail(path, number, 'id %d has an empty text' % ident)
        seen[ident] = number
    return len(seen)


def encode_qmm(pairs):
    if len(pairs) > 0xFFFF:
        sys.exit('too many pairs: %d' % len(pairs))
    out = bytearray(b'qmm\x01')
    out += struct.pack('<H', len(pairs))
    for source, translation in pairs:
        for text in (source, translation):
            out += text.encode('utf-16-le') + b'\x00\x00'
    return bytes(out)


def read_pairs(path):
    pairs = []
    for number, line in enumerate(read_lines(path), start=1):
        line = line.rstrip('\r')
        if not line or line.startswith('#'):
            continue
        parts = line.split('\t')
        if len(parts) != 2 or not parts[0] or '\0' in line:
            fail(path, number, 'not "source<TAB>translation"')
        pairs.append((parts[0], parts[1]))
    return pairs


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def main():
    command, source, target = sys.argv[1:4]
    if command == 'strings':
        check_strings(source)
        with open(source, 'rb') as f:
            write(target, f.read())
    elif command == 'qmm':
        write(target, encode_qmm(read_pairs(source)))
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main()
