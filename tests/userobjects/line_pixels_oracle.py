#!/usr/bin/python3
"""Where the blue pixels of a drawn map frame lie against a polyline, read
with PIL.

  line_pixels_oracle.py FRAME.png X,Y X,Y ...

Prints "blue=N far=F gaps=G": N pixels are blue (blue channel at least 200,
red and green at most 80), F of them lie farther than 4 px from the polyline,
and G of the points sampled every pixel along the polyline (3 px from its
ends kept clear) have no blue pixel within 2 px.
"""
import math
import sys

from PIL import Image


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def main():
    image = Image.open(sys.argv[1]).convert("RGB")
    points = [tuple(float(v) for v in word.split(",")) for word in sys.argv[2:]]
    width, height = image.size
    pixels = image.load()
    blue = set()
    for y in range(height):
        for x in range(width):
            r, g, b = pixels[x, y]
            if b >= 200 and r <= 80 and g <= 80:
                blue.add((x, y))
    far = 0
    for x, y in blue:
        # Pixel centres.
        d = min(segment_distance(x + 0.5, y + 0.5, *points[i], *points[i + 1]) for i in range(len(points) - 1))
        if d > 4.0:
            far += 1
    gaps = 0
    total = sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1))
    walked = 0.0
    for i in range(len(points) - 1):
        (ax, ay), (bx, by) = points[i], points[i + 1]
        length = math.dist(points[i], points[i + 1])
        steps = int(length)
        for s in range(steps + 1):
            along = walked + s
            if along < 3 or along > total - 3:
                continue
            t = 0 if length == 0 else s / length
            cx, cy = ax + t * (bx - ax), ay + t * (by - ay)
            near = any((int(cx) + dx, int(cy) + dy) in blue for dx in range(-2, 3) for dy in range(-2, 3))
            if not near:
                gaps += 1
        walked += length
    print("blue=%d far=%d gaps=%d" % (len(blue), far, gaps))


main()
