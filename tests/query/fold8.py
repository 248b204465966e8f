# The expected 8-bit fold tables, printed as `ambrel-dev fold table8` prints
# them ("PAIR BYTE FIRST SECOND", hex). Bytes 0x80-0xFF are decoded with
# python's codecs and folded by one `ambrel-dev fold key` call; a byte the code
# page leaves undefined, or a character above U+04FF, folds to a space. The
# exception rows of the table pairs are applied by hand. The path of
# ambrel-dev comes on standard input.
import subprocess
import sys

tool = sys.stdin.read().strip()
codecs = ['latin_1', 'iso8859_2', 'cp1250', 'iso8859_7', 'iso8859_5', 'iso8859_9', 'iso8859_4']

decoded = {}  # (pair, byte) -> character, or None
for pair, codec in enumerate(codecs):
    for byte in range(0x80, 0x100):
        try:
            ch = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            ch = None
        if ch is not None and ord(ch) > 0x4FF:
            ch = None
        decoded[(pair, byte)] = ch

order = [key for key in sorted(decoded) if decoded[key] is not None]
out = subprocess.run([tool, 'fold', 'key'] + [decoded[key] for key in order],
                     check=True, capture_output=True).stdout.decode('ascii')
lines = out.split('\n')[:-1]
assert len(lines) == len(order)
folded = {key: ' ' for key in decoded}
folded.update(zip(order, lines))

exceptions = {
    (0, 0xD7): '.', (0, 0xEB): 'IE', (0, 0xFF): 'YE',
    (1, 0xB3): ' ', (1, 0xD0): 'D', (1, 0xE5): 'L',
    (2, 0x89): 'O', (2, 0xAC): 'N', (2, 0xB5): 'U', (2, 0xBC): ' ', (2, 0xD0): 'D',
    (2, 0xE5): 'L', (2, 0xFF): ' S',
    (3, 0xB9): 'H', (3, 0xBE): 'Y', (3, 0xF6): 'F',
    (4, 0xCA): '"',
    (5, 0xCF): 'I', (5, 0xEF): 'I', (5, 0xD8): 'OO', (5, 0xF8): 'OO', (5, 0xDD): 'Y',
    (5, 0xFD): 'Y', (5, 0xDE): ' ', (5, 0xFE): ' ', (5, 0xFF): 'YE',
    (6, 0xD0): 'D', (6, 0xF8): 'G',
}
folded.update(exceptions)

def ascii_fold(byte):
    ch = chr(byte)
    if ch.isdigit() or 'A' <= ch <= 'Z':
        return ch
    if 'a' <= ch <= 'z':
        return ch.upper()
    return ' '

for pair in range(len(codecs)):
    for byte in range(256):
        letters = ascii_fold(byte) if byte < 0x80 else folded[(pair, byte)]
        second = ord(letters[1]) if len(letters) > 1 else 0
        print('%d %02X %02X %02X' % (pair, byte, ord(letters[0]), second))
