#!/usr/bin/python3
"""Expected RGB565 words for the surface tests, from the packing and blending
rules and from independent tools (PIL, ImageMagick). Prints words as hex,
one row per line.

  pattern W H              the test pattern
  blit FLAGS OPACITY       a 6 x 4 pattern (keyed pixels included) onto an
                           8 x 6 destination pattern at (1, 1)
  rotate ANGLE             PIL's rotate(-ANGLE/100, expand=True) of 40 x 20
  sample                   ImageMagick's -sample 16x11! of a 7 x 5 pattern
  font STRIP.png X Y TEXT  the glyph columns of TEXT (code page 0) from a
                           font strip and its glyph-x chunk, key skipped,
                           onto a 64 x 40 surface of 0x0290 at (X, Y)
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image


def pack(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def unpack(w):
    r, g, b = w >> 11, (w >> 5) & 0x3F, w & 0x1F
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def pattern_rgb(x, y, seed=0):
    return ((x * 37 + y * 11 + seed) & 0xFF, (x * 5 + y * 23 + seed) % 200 + 40, (x * 13 + y * 7 + seed * 3) & 0xFF)


def pattern(w, h, seed=0):
    return [[pack(*pattern_rgb(x, y, seed)) for x in range(w)] for y in range(h)]


KEY = 0xF81F


def keyed_source():
    # Every third pixel of the 6 x 4 source is the key.
    rows = pattern(6, 4, 5)
    for y in range(4):
        for x in range(6):
            if (x + y) % 3 == 0:
                rows[y][x] = KEY
    return rows


def blend(s, d, o):
    def ch(sv, dv):
        return (sv * o + dv * (255 - o) + 127) // 255
    return (ch(s >> 11, d >> 11) << 11 | ch((s >> 5) & 0x3F, (d >> 5) & 0x3F) << 5 | ch(s & 0x1F, d & 0x1F))


def blit(flags, opacity):
    dst = pattern(8, 6, 9)
    src = keyed_source()
    for y in range(4):
        for x in range(6):
            s = src[y][x]
            if flags & 1 and s == KEY:
                continue
            d = dst[y + 1][x + 1]
            dst[y + 1][x + 1] = blend(s, d, opacity) if flags & 4 else s
    return dst


def image_of(rows):
    h, w = len(rows), len(rows[0])
    im = Image.new('RGB', (w, h))
    im.putdata([unpack(v) for row in rows for v in row])
    return im


def rows_of(im):
    im = im.convert('RGB')
    w, h = im.size
    data = list(im.getdata())
    return [[pack(*data[y * w + x]) for x in range(w)] for y in range(h)]


def rotate(angle):
    return rows_of(image_of(pattern(40, 20)).rotate(-angle / 100, expand=True))


def sample():
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.png')
        target = os.path.join(folder, 'out.png')
        image_of(pattern(7, 5)).save(source)
        subprocess.run(['convert', source, '-sample', '16x11!', target], check=True)
        return rows_of(Image.open(target))


def font(path, x, y, text):
    strip = Image.open(path)
    edges = [int(v) for v in strip.text['glyph-x'].split()]
    glyphs = [c for c in range(0x20, 0x100) if c < 0x7F or c > 0xA0]
    pixels = strip.convert('RGB').load()
    rows = [[0x0290] * 64 for _ in range(40)]
    for ch in text:
        if ord(ch) not in glyphs:
            continue
        i = glyphs.index(ord(ch))
        for gx in range(edges[i], edges[i + 1]):
            for gy in range(strip.height):
                word = pack(*pixels[gx, gy])
                tx, ty = x + gx - edges[i], y + gy
                if word != KEY and 0 <= tx < 64 and 0 <= ty < 40:
                    rows[ty][tx] = word
        x += edges[i + 1] - edges[i]
    return rows


def main():
    command = sys.argv[1]
    if command == 'pattern':
        rows = pattern(int(sys.argv[2]), int(sys.argv[3]))
    elif command == 'blit':
        rows = blit(int(sys.argv[2]), int(sys.argv[3]))
    elif command == 'rotate':
        rows = rotate(int(sys.argv[2]))
    elif command == 'sample':
        rows = sample()
    elif command == 'font':
        rows = font(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    else:
        sys.exit('unknown command ' + command)
    for row in rows:
        print(' '.join('%04X' % v for v in row))


if __name__ == '__main__':
    main()
