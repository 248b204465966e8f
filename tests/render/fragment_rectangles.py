#!/usr/bin/python3
"""Checks label fragments against shapely.

Reads lines "OVERLAP R1 R2" where OVERLAP is 1 when the code found the
fragments overlapping and each R is "ax ay bx by nx ny minx miny maxx maxy":
the fragment's centre line, its half-height vector n and its bounding box.
The rectangle is A + n, B + n, B - n, A - n (a line string when it has no
area). Two fragments overlap when their rectangles, each shrunk by one
pixel on every side, share an interior point. Prints one line per fault: an
overlap where the shrunk rectangles share no area, none where they share
more than a hundredth of a square pixel (in between rounding decides), or a
rectangle outside its box; nothing when all hold.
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
        shared = shapes[0].buffer(-1, join_style=2).intersection(shapes[1].buffer(-1, join_style=2)).area
        if overlap and shared == 0:
            print('line %d: overlap found but the shrunk rectangles share no area: %s' % (number, line.strip()))
        if not overlap and shared > 0.01:
            print('line %d: no overlap found but the shrunk rectangles share %g: %s' % (number, shared,
                                                                                    line.strip()))


if __name__ == '__main__':
    main()
