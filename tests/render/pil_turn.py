# A turned copy through PIL. Input: "W H TW TH CX CY C S" (C and S the turn's
# cosine and sine in 1/64), then the source's words (hexadecimal 0xRRGGBB,
# row by row). Prints for every target pixel whose four bilinear neighbours
# all lie inside the source "x y RRGGBB" of PIL's affine BILINEAR transform
# of the source into a TW x TH image, the source centred on (CX, CY) and
# turned clockwise.
import sys

from PIL import Image

f = sys.stdin.read().split()
w, h, tw, th, cx, cy, c, s = map(int, f[:8])
words = [int(v, 16) for v in f[8:8 + w * h]]
src = Image.new("RGB", (w, h))
src.putdata([((v >> 16) & 255, (v >> 8) & 255, v & 255) for v in words])
C, S = c / 64.0, s / 64.0
matrix = (C, S, w / 2 + 0.5 - C * (cx + 0.5) - S * (cy + 0.5),
          -S, C, h / 2 + 0.5 + S * (cx + 0.5) - C * (cy + 0.5))
out = src.transform((tw, th), Image.AFFINE, matrix, resample=Image.BILINEAR)
px = out.load()
for y in range(th):
    for x in range(tw):
        u = matrix[0] * (x + 0.5) + matrix[1] * (y + 0.5) + matrix[2] - 0.5
        v = matrix[3] * (x + 0.5) + matrix[4] * (y + 0.5) + matrix[5] - 0.5
        if 0 <= u <= w - 1 and 0 <= v <= h - 1:
            r, g, b = px[x, y]
            print("%d %d %02X%02X%02X" % (x, y, r, g, b))
