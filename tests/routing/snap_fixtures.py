#!/usr/bin/python3
"""Routes and GPS fixes for the snapping tests, laid out in metres east and
north of a point near 50 degrees north and printed in milliseconds of arc.

Usage: snap_fixtures.py SCENARIO

Prints one line per route item, "item <edge> <length> <x y>...", then one
line per fix, "fix <longitude> <latitude> <metres> <other>", where <metres>
is the fix's distance to the place it should snap to in whole metres,
measured on the program's sphere in the plane flattened at the fix's
latitude, and <other> its distance to a nearer place it must not snap to
(-1 when there is none).

Scenarios:
  hairpin   out 300 m east in three 100 m items, 20 m north, back west in
            three 100 m items; fixes at 50 m on the way out, then 11.8 m north
            of the way out (8.2 m south of the way back) at 120 m and at
            220 m
  bend      the hairpin's route; fixes at 50 m on the way out, then 40 m
            north of the way out at 130 m (20 m north of the way back)
  straight  ten 500 m items east; fixes 2 m north at 10 m and 5 m north at
            4200 m
  offsets   two 200 m items east; fixes north of 100 m by 22, 19.8 and
            26.8 m
  west      one 200 m item running west; a fix 3 m south of its middle
"""
import math
import sys

RADIUS = 6380935.276
MAS_PER_RADIAN = 180 * 3600000 / math.pi
BASE_X = 34200000  # 9.5 degrees east
BASE_Y = 180000000  # 50 degrees north


def to_mas(east, north):
    y = BASE_Y + north / RADIUS * MAS_PER_RADIAN
    k = math.cos(math.radians(y / 3600000)) * RADIUS
    return round(BASE_X + east / k * MAS_PER_RADIAN), round(y)


def segment_distance(fix, a, b):
    """Whole metres from fix to the segment a-b (all in ms of arc) as the
    program measures them: the nearest point in ms of arc, rounded, then both
    points in the plane flattened at fix's latitude, rounded to whole metres,
    and the length between them truncated."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = 0 if dx == dy == 0 else max(0.0, min(1.0, ((fix[0] - a[0]) * dx + (fix[1] - a[1]) * dy) / (dx * dx + dy * dy)))
    nearest = (math.floor(a[0] + t * dx + 0.5), math.floor(a[1] + t * dy + 0.5))
    k = math.cos(math.radians(fix[1] / 3600000)) * RADIUS

    def plane(p):
        return (math.floor(p[0] / MAS_PER_RADIAN * k + 0.5), math.floor(p[1] / MAS_PER_RADIAN * RADIUS + 0.5))

    (fx, fy), (nx, ny) = plane(fix), plane(nearest)
    return math.floor(math.hypot(nx - fx, ny - fy))


def emit(items, fixes):
    for edge, (length, points) in enumerate(items):
        coords = " ".join("%d %d" % to_mas(e, n) for e, n in points)
        print("item %d %d %s" % (edge, length, coords))
    for (east, north), (a, b), *other in fixes:
        fix = to_mas(east, north)
        near = segment_distance(fix, to_mas(*a), to_mas(*b))
        far = segment_distance(fix, to_mas(*other[0][0]), to_mas(*other[0][1])) if other else -1
        print("fix %d %d %d %d" % (fix[0], fix[1], near, far))


def straight_items(count, length, north=0):
    return [(length, [(i * length, north), ((i + 1) * length, north)]) for i in range(count)]


def main():
    scenario = sys.argv[1]
    out = straight_items(3, 100)
    turn = [(20, [(300, 0), (300, 20)])]
    back = [(100, [(300 - i * 100, 20), (200 - i * 100, 20)]) for i in range(3)]
    if scenario == "hairpin":
        emit(out + turn + back, [((50, 0), ((0, 0), (100, 0))),
                                 ((120, 11.8), ((100, 0), (200, 0)), ((200, 20), (100, 20))),
                                 ((220, 11.8), ((200, 0), (300, 0)), ((300, 20), (200, 20)))])
    elif scenario == "bend":
        emit(out + turn + back, [((50, 0), ((0, 0), (100, 0))),
                                 ((130, 40), ((100, 0), (200, 0)), ((200, 20), (100, 20)))])
    elif scenario == "straight":
        emit(straight_items(10, 500), [((10, 2.5), ((0, 0), (500, 0))), ((4200, 5.5), ((4000, 0), (4500, 0)))])
    elif scenario == "offsets":
        line = ((0, 0), (200, 0))
        emit(straight_items(2, 200), [((100, 22), line), ((100, 19.8), line), ((100, 26.8), line)])
    elif scenario == "west":
        emit([(200, [(200, 0), (0, 0)])], [((100, -3.5), ((200, 0), (0, 0)))])
    else:
        sys.exit("unknown scenario " + scenario)


if __name__ == "__main__":
    main()
