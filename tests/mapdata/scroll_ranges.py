"""Scroll ranges of a rotated view by shapely: the line through the centre
along (cos a, -sin a) (first axis) and along (sin a, cos a) (second axis) is
intersected with the boundary box; the parameters of the two ends of the
intersection, rounded by floor(t + 0.5), are the range. Input lines
"minX minY maxX maxY cx cy angle"; output lines "min1 max1 min2 max2"."""
import math
import sys

from shapely.geometry import LineString, box

FAR = 1e10


def stretch(b, cx, cy, ux, uy):
    line = LineString([(cx - FAR * ux, cy - FAR * uy), (cx + FAR * ux, cy + FAR * uy)])
    part = b.intersection(line)
    ts = sorted((px - cx) * ux + (py - cy) * uy for px, py in part.coords)
    return math.floor(ts[0] + 0.5), math.floor(ts[-1] + 0.5)


for line in sys.stdin:
    if not line.strip():
        continue
    f = line.split()
    minx, miny, maxx, maxy, cx, cy = (int(v) for v in f[:6])
    a = float(f[6])
    b = box(minx, miny, maxx, maxy)
    first = stretch(b, cx, cy, math.cos(a), -math.sin(a))
    second = stretch(b, cx, cy, math.sin(a), math.cos(a))
    print(first[0], first[1], second[0], second[1])
