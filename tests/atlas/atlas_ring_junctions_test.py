#!/usr/bin/python3
"""A ring of eight nodes with four arms, compiled once tagged
junction=roundabout and once junction=circular: from the south arm to the
east, north and west arms the route's guidance is "roundabout exit 1", 2
and 3 in both (counted counter-clockwise, the ring's direction), and the
two atlases give the same guidance texts."""
import math
import os
import subprocess
import sys
import tempfile

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
LON, LAT = 10.0, 50.0
RING_M, ARM_M = 30.0, 300.0
METRES_PER_DEGREE = 111195.0


def offset(metres_east, metres_north):
    return (LON + metres_east / (METRES_PER_DEGREE * math.cos(math.radians(LAT))),
            LAT + metres_north / METRES_PER_DEGREE)


# The arms by compass bearing, and the exits that the south arm counts to
# them driving counter-clockwise.
ARMS = {"south": 180, "east": 90, "north": 0, "west": 270}
EXITS = {"east": 1, "north": 2, "west": 3}


def ring_extract(junction):
    x = sample.Extract()
    ring = []
    for k in range(8):  # counter-clockwise from the south
        angle = math.radians(180 + 45 * k)  # compass bearing, clockwise from north
        bearing = -angle
        ring.append(x.node(1 + k, *offset(RING_M * math.sin(bearing), RING_M * math.cos(bearing))))
    x.way(100, ring + [ring[0]], highway="tertiary", junction=junction)
    for k, (name, degrees) in enumerate(ARMS.items()):
        b = math.radians(degrees)
        far = x.node(20 + k, *offset(ARM_M * math.sin(b), ARM_M * math.cos(b)))
        on_ring = ring[[0, 2, 4, 6][k]]  # south, east, north, west of the ring
        x.way(200 + k, [far, on_ring], highway="tertiary", name="%s road" % name)
    return x


def arm_end(name, metres=ARM_M - 20):
    b = math.radians(ARMS[name])
    lon, lat = offset(metres * math.sin(b), metres * math.cos(b))
    return "%.7f,%.7f" % (lat, lon)


def main():
    failures = []
    texts = {}
    with tempfile.TemporaryDirectory() as work:
        for junction in ("roundabout", "circular"):
            out = os.path.join(work, junction)
            done = subprocess.run(["/usr/bin/python3", COMPILER, ring_extract(junction).write(
                os.path.join(work, junction + ".osm.bz2")), out], capture_output=True, text=True,
                env=dict(os.environ, PYTHONHASHSEED="1"))
            if done.returncode != 0:
                failures.append("%s: exit %d, %s" % (junction, done.returncode, done.stderr))
                continue
            atlas, style = os.path.join(out, "atlas.xml"), os.path.join(out, "style.xml")
            lines = [["route", "plan", "--atlas", atlas, "--style", style, arm_end("south"), arm_end(arm)]
                     for arm in EXITS]
            for (arm, exit_number), (code, text, error) in zip(EXITS.items(), sample.batch(*lines)):
                said = [line for line in text.splitlines() if "roundabout" in line]
                texts[(junction, arm)] = text.splitlines()
                if code != 0 or len(said) != 1 or not said[0].endswith("roundabout exit %d" % exit_number):
                    failures.append("%s to the %s arm: exit %d, %s %s" % (junction, arm, code, said, error))
    for arm in EXITS:
        if texts.get(("roundabout", arm)) != texts.get(("circular", arm)):
            failures.append("to the %s arm the two rings route otherwise:\n%s\n%s" % (
                arm, texts.get(("roundabout", arm)), texts.get(("circular", arm))))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
