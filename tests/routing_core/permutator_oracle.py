"""Cheapest-insertion tours over straight-line distances, written from the
description of the waypoint-order permutator.

Input: one point set per line, "x0 y0 x1 y1 ..." (signed 32-bit values).
Output: one line per set, the tour from point 0 to point n-1 as indices.
"""
import math
import sys

MASK = 0xFFFFFFFF


def distance(a, b):
    dx = a[0] - b[0]
    dy = a[1] - b[1]
    return int(math.floor(math.sqrt(float(dx * dx + dy * dy)) + 0.5)) & MASK


def tour_of(points):
    n = len(points)
    d = [[distance(points[i], points[j]) for j in range(n)] for i in range(n)]
    first, last = 0, n - 1
    tour = [first, last]
    length = d[first][last]
    remaining = [k for k in range(n) if k not in (first, last)]
    while remaining:
        best = None  # (length, position in remaining, insert position)
        for r, k in enumerate(remaining):
            place = None
            for q in range(1, len(tour)):
                p, s = tour[q - 1], tour[q]
                new = (length - d[p][s] + d[p][k] + d[k][s]) & MASK
                if place is None or new < place[0]:
                    place = (new, q)
            if best is None or place[0] < best[0]:
                best = (place[0], r, place[1])
        tour.insert(best[2], remaining.pop(best[1]))
        length = best[0]
    return tour


for line in sys.stdin:
    values = [int(v) for v in line.split()]
    if not values:
        continue
    points = list(zip(values[0::2], values[1::2]))
    print(" ".join(str(i) for i in tour_of(points)))
