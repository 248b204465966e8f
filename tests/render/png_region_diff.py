#!/usr/bin/python3
"""Counts the pixels that differ between two PNG pictures of one size inside
the box X0,Y0-X1,Y1 (inclusive), leaving out the rows SKIP0..SKIP1.

usage: png_region_diff.py A.png B.png X0 Y0 X1 Y1 [SKIP0 SKIP1]
prints: "compared N differ D"
"""
import sys

from PIL import Image


def main(argv):
    a = Image.open(argv[1]).convert("RGB")
    b = Image.open(argv[2]).convert("RGB")
    if a.size != b.size:
        print("sizes differ %s %s" % (a.size, b.size))
        return 1
    x0, y0, x1, y1 = (int(v) for v in argv[3:7])
    skip = range(int(argv[7]), int(argv[8]) + 1) if len(argv) > 8 else range(0)
    compared = differ = 0
    pa, pb = a.load(), b.load()
    for y in range(y0, y1 + 1):
        if y in skip:
            continue
        for x in range(x0, x1 + 1):
            compared += 1
            differ += pa[x, y] != pb[x, y]
    print("compared %d differ %d" % (compared, differ))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
