#!/usr/bin/python3
"""Font figures computed with FreeType's Python binding, for comparison with
the font pool and the text atoms.

  metrics FONT               per size 8..24: "size S descent ascent", then
                             "advance S code advance" for printable ASCII
                             and Latin-1
  layout FONT SIZE TEXT      the pen after TEXT: the hinted advances plus the
                             unfitted kerning of each pair, 26.6
  render FONT SIZE TEXT X Y W H
                             W x H grey values of TEXT drawn black on white,
                             its box's bottom-left corner at (X, Y) (y down),
                             each glyph blended as (d (255 - a) + c a) / 255
"""
import ctypes
import sys

import freetype


def mul_div(a, b, c):
    if c == 0:
        return -1
    p = a * b
    q = (abs(p) + abs(c) // 2) // abs(c)
    return q if (p >= 0) == (c > 0) else -q


def sized(path, size):
    face = freetype.Face(path)
    face.set_pixel_sizes(size, size)
    return face


def descent_ascent(face):
    height = face.size.height
    return mul_div(face.bbox.yMin, height, face.height), mul_div(face.bbox.yMax, height, face.height)


def load(face, char):
    face.load_char(char, freetype.FT_LOAD_NO_BITMAP)
    return face.glyph


def pens(face, text):
    """The x offset of each glyph and the final pen."""
    offsets = []
    pen = 0
    previous = None
    for char in text:
        glyph = load(face, char)
        offset = pen
        if previous is not None and face.has_kerning:
            offset = pen + face.get_kerning(previous, char, freetype.FT_KERNING_UNFITTED).x
        offsets.append(offset)
        pen = offset + glyph.advance.x
        previous = char
    return offsets, pen


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == 'metrics':
        for size in range(8, 25):
            face = sized(path, size)
            print('size', size, *descent_ascent(face))
            for code in list(range(32, 127)) + list(range(160, 256)):
                print('advance', size, code, load(face, chr(code)).advance.x)
    elif command == 'layout':
        face = sized(path, int(sys.argv[3]))
        print(pens(face, sys.argv[4])[1])
    elif command == 'render':
        size, text = int(sys.argv[3]), sys.argv[4]
        x, y, width, height = (int(v) for v in sys.argv[5:9])
        face = sized(path, size)
        descent = descent_ascent(face)[0]
        offsets, _ = pens(face, text)
        grey = [[255] * width for _ in range(height)]
        for char, offset in zip(text, offsets):
            glyph = load(face, char)
            outline = ctypes.byref(glyph._FT_GlyphSlot.contents.outline)
            freetype.raw.FT_Outline_Translate(outline, offset + x * 64, -descent + (height - y) * 64)
            glyph.render(freetype.FT_RENDER_MODE_NORMAL)
            bitmap = glyph.bitmap
            for row in range(bitmap.rows):
                ty = height - glyph.bitmap_top + row
                for column in range(bitmap.width):
                    tx = glyph.bitmap_left + column
                    a = bitmap.buffer[row * bitmap.pitch + column]
                    if a and 0 <= ty < height and 0 <= tx < width:
                        grey[ty][tx] = grey[ty][tx] * (255 - a) // 255
        for line in grey:
            print(*line)


if __name__ == '__main__':
    main()
