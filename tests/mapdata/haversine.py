"""Destination points at exact great-circle distances on the program's
sphere (R = 6380935.276 m). Each input line "x y metres bearing" (a point in
milliseconds of arc, x = longitude, the distance, the bearing in degrees
clockwise from north) gives "x y" of the destination, rounded to whole
milliseconds of arc, and the haversine distance from the start to that
rounded point."""
import math
import sys

R = 6380935.276
MAS = math.pi / 648000000.0


def destination(x, y, metres, bearing):
    lon1, lat1 = x * MAS, y * MAS
    d = metres / R
    th = math.radians(bearing)
    lat2 = math.asin(math.sin(lat1) * math.cos(d) + math.cos(lat1) * math.sin(d) * math.cos(th))
    lon2 = lon1 + math.atan2(math.sin(th) * math.sin(d) * math.cos(lat1),
                             math.cos(d) - math.sin(lat1) * math.sin(lat2))
    return round(lon2 / MAS), round(lat2 / MAS)


def haversine(ax, ay, bx, by):
    lon1, lat1, lon2, lat2 = ax * MAS, ay * MAS, bx * MAS, by * MAS
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * R * math.asin(math.sqrt(h))


for line in sys.stdin:
    if not line.strip():
        continue
    x, y, metres, bearing = line.split()
    x, y = int(x), int(y)
    dx, dy = destination(x, y, float(metres), float(bearing))
    print(dx, dy, repr(haversine(x, y, dx, dy)))
