#!/usr/bin/python3
"""Reference of the nearest-icon search: projects the icons and the query
point with cs2cs (equidistant cylindrical on the finder's sphere, true scale
at the search centre's latitude) and measures the floor of the length with
shapely.

Input: "query X Y N LAT6 [MAX]" (ms of arc; LAT6 the centre's latitude as
"%f" writes it; MAX the maximum distance, 0 or absent: none), then the
candidates: "icon ID X Y" lines, and/or "map MAP.expected.json CATEGORY",
which adds every icon of that category that a load at scale 0 (detail level
0) delivers, in delivery order, with ids "C/S/P/E" (make_map.py's map; the
walk is walk.py's, which must be on the module path).
Output: the N nearest within MAX, nearest first (equal distances in input
order), "ID DISTANCE" per line.
"""

import json
import math
import subprocess
import sys

from shapely.geometry import Point

lines = sys.stdin.read().split("\n")
q = lines[0].split()
qx, qy, n, lat = int(q[1]), int(q[2]), int(q[3]), q[4]
maximum = int(q[5]) if len(q) > 5 else 0
icons = []
for line in lines[1:]:
    words = line.split()
    if words and words[0] == "icon":
        icons.append((words[1], int(words[2]), int(words[3])))
    elif words and words[0] == "map":
        import walk
        category = int(words[2])
        everything = [-2**31, -2**31, 2**31 - 1, 2**31 - 1]
        for cat, sheet, decoded in walk.sources(json.load(open(words[1]))):
            if cat != category:
                continue
            for plot, e, _, _, pts in walk.walk(decoded, 0, everything):
                icons.append(("%d/%d/%d/%d" % (cat, sheet, plot, e), pts[0][0], pts[0][1]))
pts = [(qx, qy)] + [(x, y) for _, x, y in icons]
text = "".join("%.9f %.9f\n" % (x / 3600000.0, y / 3600000.0) for x, y in pts)
out = subprocess.run(["cs2cs", "-f", "%.6f", "+proj=longlat", "+R=6380935.276", "+to", "+proj=eqc",
                      "+lat_ts=" + lat, "+R=6380935.276"], input=text, capture_output=True, text=True,
                     check=True).stdout.split("\n")
proj = [tuple(round(float(v)) for v in l.split()[:2]) for l in out if l.strip()]
ref = Point(proj[0])
found = [(math.floor(ref.distance(Point(p))), i) for i, p in enumerate(proj[1:])]
found = [f for f in found if maximum == 0 or f[0] <= maximum]
found.sort(key=lambda t: t[0])
for d, i in found[:n]:
    print(icons[i][0], d)
