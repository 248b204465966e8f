#!/usr/bin/python3
"""The sample's speed cameras: `mef dump` of "cat999.mef" shows one icon per
highway=speed_camera node (ordinals by node id) at the node's point, and an
"EXTRA" block whose u32 at offset 6 equals the camera table's instance stamp
(ttrdump.py); `ttr-rows` of the table gives each camera's id, the bearing
of its enforcement relation (from -> to, python) and its speed."""
import json
import math
import os
import re
import struct
import subprocess
import sys

import osm_census
import sample

MEF = os.path.join(sample.SAMPLE, "liechtenstein", "cat999.mef")
TABLE = os.path.join(sample.SAMPLE, "europe", "speed_cameras.ttr")
# (node, id, angle, speed): relations 24, 24, 25, 25, 55 (no "to" node), 54, 54
EXPECTED = [(11093, 0, 209, 50), (11094, 1, 209, 50), (11095, 2, 65, 50), (11096, 3, 65, 50),
            (24064, 4, 65535, 50), (24109, 5, 64, 50), (24132, 6, 64, 50)]


def bearings(nodes, relations):
    """{device node: (angle, speed)} of the enforcement relations, in
    degrees over local flat metres (east scaled by the cosine of the mean
    latitude)."""
    out = {}
    for members, tags in relations.values():
        if tags.get("type") != "enforcement":
            continue
        roles = {role: ref for kind, ref, role in members if kind == "node"}
        angle = 65535
        if "from" in roles and "to" in roles:
            (x0, y0), (x1, y1) = nodes[roles["from"]], nodes[roles["to"]]
            dx = (x1 - x0) * math.cos(math.radians((y0 + y1) / 7200000.0))
            angle = int(math.floor(math.degrees(math.atan2(dx, y1 - y0)) + 0.5)) % 360
        for kind, ref, role in members:
            if kind == "node" and role == "device":
                out[int(ref)] = (angle, int(tags.get("maxspeed", "0")))
    return out


def main():
    nodes, node_tags, _, relations = osm_census.read(sample.OSM)
    cameras = sorted(int(n) for n, tags in node_tags.items() if tags.get("highway") == "speed_camera")
    details = bearings(nodes, relations)
    failures = []
    expected = [(n, i) + details.get(n, (65535, 0)) for i, n in enumerate(cameras)]
    if expected != EXPECTED:
        failures.append("python's cameras %s, expected %s" % (expected, EXPECTED))
    dump = sample.tool("mef", "dump", MEF)
    points = [tuple(map(int, p.split(","))) for p in re.findall(r"entity \d+ class 0 flags 0 points (\S+)", dump)]
    if points != [nodes[str(n)] for n in cameras]:
        failures.append("cat999.mef icons %s" % points)
    offset = int(re.search(r"member EXTRA (\d+)", dump).group(1))
    with open(MEF, "rb") as f:
        block = f.read()[offset:offset + 30]
    count, length, stamp = struct.unpack_from("<HH", block) + struct.unpack_from("<I", block, 6)
    done = subprocess.run(["/usr/bin/python3", os.path.join(sample.SOURCE, "tools", "fixtures", "ttrdump.py"), TABLE],
                          stdout=subprocess.PIPE, check=True)
    table = json.loads(done.stdout)
    if (count, length, len(block)) != (1, 26, 30) or stamp != table["magic_instance"]:
        failures.append("EXTRA block %d %d stamp %d, table stamp %d" % (count, length, stamp, table["magic_instance"]))
    columns = [(c["name"], c["type"]) for c in table["columns"]]
    if columns != [("id", 6), ("angle", 8), ("speed", 10)]:
        failures.append("camera table columns %s" % columns)
    rows = [tuple(int(v) for v in line.split()[1:]) for line in sample.tool("ttr-rows", TABLE).splitlines()]
    if rows != [e[1:] for e in expected]:
        failures.append("ttr-rows %s, python %s" % (rows, [e[1:] for e in expected]))
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
