# Polygons against Cairo. Input "generate N SEED W H": prints N random convex
# polygons, one per line "x y x y ...". Otherwise the first line is "W H" and
# then pairs of lines follow: a polygon and the renderer's mask of it ('1' per
# filled pixel, row by row). Cairo fills each polygon without anti-aliasing,
# even-odd, moved down by half a pixel (the renderer samples a row at its
# upper boundary, Cairo at pixel centres). Prints "filled F differing D" and a
# line "far x y" for every differing pixel whose sample point (x + 0.5, y) is
# more than 0.01 pixel from the polygon's outline.
import math
import random
import sys

import cairo


def hull(points):
    points = sorted(set(points))
    if len(points) < 3:
        return points

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def distance_to_segment(px, py, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((px - a[0]) * dx + (py - a[1]) * dy) / length2))
    return math.hypot(px - a[0] - t * dx, py - a[1] - t * dy)


lines = sys.stdin.read().split("\n")
head = lines[0].split()
if head[0] == "generate":
    count, seed, w, h = map(int, head[1:])
    rng = random.Random(seed)
    made = 0
    while made < count:
        n = rng.randint(3, 8)
        poly = hull([(rng.randint(-6, w + 6), rng.randint(-6, h + 6)) for _ in range(n)])
        if len(poly) < 3:
            continue
        print(" ".join("%d %d" % p for p in poly))
        made += 1
    sys.exit(0)

w, h = map(int, head)
filled = differing = 0
for i in range(1, len(lines) - 1, 2):
    if not lines[i].strip():
        break
    v = list(map(int, lines[i].split()))
    poly = list(zip(v[0::2], v[1::2]))
    mask = lines[i + 1].strip()
    surface = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.move_to(poly[0][0], poly[0][1] + 0.5)
    for x, y in poly[1:]:
        ctx.line_to(x, y + 0.5)
    ctx.close_path()
    ctx.fill()
    surface.flush()
    data = surface.get_data()
    stride = surface.get_stride()
    for y in range(h):
        for x in range(w):
            theirs = data[y * stride + x] != 0
            ours = mask[y * w + x] == "1"
            filled += theirs
            if theirs != ours:
                differing += 1
                d = min(distance_to_segment(x + 0.5, y, poly[k], poly[(k + 1) % len(poly)]) for k in range(len(poly)))
                if d > 0.01:
                    print("far %d %d polygon %d ours %d" % (x, y, i // 2, ours))
print("filled %d differing %d" % (filled, differing))
