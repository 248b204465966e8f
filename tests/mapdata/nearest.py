#!/usr/bin/python3
"""Reference of the nearest-icon search: projects the icons and the query
point with cs2cs (equidistant cylindrical on the finder's sphere, true scale
at the search centre's latitude) and measures floor(length).

Input: "query X Y N LAT6" (ms of arc; LAT6 the centre's latitude as "%f"
writes it), then "icon ENTITY X Y" lines. Output: the N nearest, nearest
first (equal distances in input order), "ENTITY DISTANCE" per line.
"""

import math
import subprocess
import sys

lines = sys.stdin.read().split("\n")
q = lines[0].split()
qx, qy, n, lat = int(q[1]), int(q[2]), int(q[3]), q[4]
icons = [l.split()[1:] for l in lines[1:] if l.startswith("icon")]
pts = [(qx, qy)] + [(int(x), int(y)) for _, x, y in icons]
text = "".join("%.9f %.9f\n" % (x / 3600000.0, y / 3600000.0) for x, y in pts)
out = subprocess.run(["cs2cs", "-f", "%.6f", "+proj=longlat", "+R=6380935.276", "+to", "+proj=eqc",
                      "+lat_ts=" + lat, "+R=6380935.276"], input=text, capture_output=True, text=True,
                     check=True).stdout.split("\n")
proj = [tuple(round(float(v)) for v in l.split()[:2]) for l in out if l.strip()]
ref = proj[0]
found = [(math.floor(math.hypot(p[0] - ref[0], p[1] - ref[1])), i) for i, p in enumerate(proj[1:])]
found.sort(key=lambda t: t[0])
for d, i in found[:n]:
    print(icons[i][0], d)
