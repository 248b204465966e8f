#!/usr/bin/python3
"""Reference junction angles for random junctions near 50 N.

Usage: junction_angles.py COUNT SEED

Prints one line per junction:
  in x y x y ... | out x y x y ... | b25 b0 b25 b0 | angle
with the points in milliseconds of arc, the bearings (radians, repr) of the
incoming road backwards from its last point and of the outgoing road forwards
from its first point, over 25 m and to the first distinct vertex, and the
junction angle in whole degrees.

Each polyline is projected on its own: x = lon * R * cos(lat0), y = lat * R
(radians; lat0 the polyline's first latitude in degrees, written with six
decimals as the plane's text recipe holds it), each coordinate rounded by
floor(v + 0.5). Segments measure isqrt(dx^2 + dy^2) whole metres; the 25 m
target is interpolated on the segment that reaches it and truncated toward
zero. Junctions whose angle comes within a degree of 160, 200 or a sector
boundary, and sharp turns (sectors 1 and 7), are left out.
"""
import math
import random
import sys

R = 6380935.276
MAS_PER_DEGREE = 3600000.0
DEGREES = 57.29577951308232
# Sector boundaries and the two ends of the connector range, in degrees.
BOUNDARIES = (45, 140, 155, 160, 200, 205, 220, 315)


def project(points):
    lat0 = float("%f" % (points[0][1] / MAS_PER_DEGREE))
    k = math.cos(math.radians(lat0)) * R
    out = []
    for lon, lat in points:
        x = math.radians(lon / MAS_PER_DEGREE) * k
        y = math.radians(lat / MAS_PER_DEGREE) * R
        out.append((math.floor(x + 0.5), math.floor(y + 0.5)))
    return out


def bearing(points, index, forward, distance):
    p = project(points)
    step = 1 if forward else -1
    end = len(p) - 1 if forward else 0
    target = p[index]
    walked = 0
    c = index + step
    while True:
        a, b = p[c - step], p[c]
        length = math.isqrt((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2)
        if distance and walked + length >= distance:
            f = (distance - walked) / length
            target = (int(a[0] + f * (b[0] - a[0])), int(a[1] + f * (b[1] - a[1])))
            break
        walked += length
        target = b
        if (distance == 0 and walked > 0) or c == end:
            break
        c += step
    v = p[index]
    return math.atan2(target[0] - v[0], target[1] - v[1])


def mean(a, b):
    m = (a + b) / 2
    return m + math.pi if abs(a - b) > math.pi else m


def degrees(radians):
    """(whole degrees folded into 0..359, the unrounded value folded the same way)."""
    raw = radians * DEGREES
    return math.floor(raw + 0.5) % 360, raw % 360


def near_boundary(value):
    return any(abs(value - b) < 1 or abs(value - b - 360) < 1 or abs(value - b + 360) < 1 for b in BOUNDARIES)


def junction(incoming, outgoing):
    """(b25 in, b0 in, b25 out, b0 out, angle or None when left out)."""
    last = len(incoming) - 1
    bi25, bi0 = bearing(incoming, last, False, 25), bearing(incoming, last, False, 0)
    bo25, bo0 = bearing(outgoing, 0, True, 25), bearing(outgoing, 0, True, 0)
    back, out = mean(bi25, bi0), mean(bo25, bo0)
    d = back - out
    angle, raw = degrees(d)
    suspicious = near_boundary(raw)
    a, b = project([incoming[-1], outgoing[0]])
    if 160 <= angle <= 200 and a != b:
        connector = math.atan2(b[0] - a[0], b[1] - a[1])
        angle, raw = degrees(mean(back - connector, d))
        suspicious = suspicious or near_boundary(raw)
    if suspicious or angle < 45 or angle >= 315:
        angle = None
    return bi25, bi0, bo25, bo0, angle


def offset(point, east, north):
    lat = math.radians(point[1] / MAS_PER_DEGREE)
    dy = north / R * math.degrees(1) * MAS_PER_DEGREE
    dx = east / (R * math.cos(lat)) * math.degrees(1) * MAS_PER_DEGREE
    return (point[0] + round(dx), point[1] + round(dy))


def walk(rng, start, heading, count):
    """`count` further points from `start`, wandering around `heading` (degrees)."""
    points = [start]
    for _ in range(count):
        if rng.random() < 0.1:
            points.append(points[-1])  # a repeated point
            continue
        heading += rng.uniform(-40, 40)
        length = rng.choice([rng.uniform(1, 10), rng.uniform(5, 30), rng.uniform(20, 80)])
        h = math.radians(heading)
        points.append(offset(points[-1], length * math.sin(h), length * math.cos(h)))
    return points


def random_junction(rng):
    j = (round(rng.uniform(5, 15) * MAS_PER_DEGREE), round(rng.uniform(49.5, 50.5) * MAS_PER_DEGREE))
    arrival = rng.uniform(0, 360)
    incoming = list(reversed(walk(rng, j, arrival + 180, rng.randint(1, 4))))
    start = j
    if rng.random() < 0.3:
        h = math.radians(rng.uniform(0, 360))
        gap = rng.uniform(0.5, 20)
        start = offset(j, gap * math.sin(h), gap * math.cos(h))
    outgoing = walk(rng, start, arrival + rng.uniform(-130, 130), rng.randint(1, 4))
    if len(set(incoming)) < 2 or len(set(outgoing)) < 2:
        return None
    return incoming, outgoing


def flat(points):
    return " ".join("%d %d" % p for p in points)


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    written = 0
    while written < count:
        made = random_junction(rng)
        if made is None:
            continue
        incoming, outgoing = made
        bi25, bi0, bo25, bo0, angle = junction(incoming, outgoing)
        if angle is None:
            continue
        print("in %s | out %s | %r %r %r %r | %d" % (flat(incoming), flat(outgoing), bi25, bi0, bo25, bo0, angle))
        written += 1


if __name__ == "__main__":
    main()
