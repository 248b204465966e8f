#!/usr/bin/python3
"""The glyph strips of a skin folder, read with the standard library only:
for each id one line "ID WIDTH HEIGHT EDGE..." from the PNG's IHDR chunk and
its tEXt chunk "glyph-x".

  glyph_strips.py SKIN_FOLDER ID...
"""
import struct
import sys


def strip(path):
    with open(path, 'rb') as f:
        data = f.read()
    at, width, height, edges = 8, 0, 0, []
    while at + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height = struct.unpack('>II', body[:8])
        elif kind == b'tEXt':
            keyword, _, text = body.partition(b'\0')
            if keyword == b'glyph-x':
                edges = text.decode('latin-1').split()
        at += 12 + length
    return width, height, edges


def main():
    folder = sys.argv[1]
    for id_ in sys.argv[2:]:
        width, height, edges = strip('%s/png/%s.png' % (folder, id_))
        print(id_, width, height, ' '.join(edges))


if __name__ == '__main__':
    main()
