#!/usr/bin/python3
"""Checks label fragments against shapely, one-sidedly.

Reads lines "OVERLAP R1 R2" where OVERLAP is 1 when the code found the
fragments overlapping and each R is "ax ay bx by nx ny minx miny maxx maxy":
the fragment's centre line, its half-height vector n and its bounding box.
The rectangle is A + n, B + n, B - n, A - n (a line string when it has no
area). Prints one line per fault: an overlap where the closed rectangles do
not meet, or a rectangle outside its box; nothing when all hold.
"""
import sys

from shapely.geometry import LineString, Polygon, box


def rectangle(ax, ay, bx, by, nx, ny):
    corners = [(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]
    polygon = Polygon(corners)
    if polygon.area > 0:
        return polygon
    distinct = list(dict.fromkeys(corners))
    return LineString(distinct) if len(distinct) > 1 else LineString(distinct * 2)


def main():
    for number, line in enumerate(sys.stdin):
        values = [int(v) for v in line.split()]
        if not values:
            continue
        overlap, first, second = values[0], values[1:11], values[11:21]
        shapes = []
        for r in (first, second):
            shape = rectangle(*r[:6])
            if not box(*r[6:10]).covers(shape):
                print('line %d: rectangle %s outside its box' % (number, r))
            shapes.append(shape)
        if overlap and not shapes[0].intersects(shapes[1]):
            print('line %d: overlap found but the rectangles do not meet: %s' % (number, line.strip()))


if __name__ == '__main__':
    main()
