#!/usr/bin/python3
"""Writes the sample journey a user of the program folder can replay: the
sample atlas's fastest route from Vaduz to Malbun for a car, driven at
50 km/h with a fix a second, as an NMEA log.

usage: sample_journey.py SAMPLE_DIR OUT

The route is `ambrel-dev route plan` (AMBREL_DEV names the program), its
road geometry tools/fixtures/sample_drive.py, the sentences
tools/fixtures/mknmea.py `drive`. OUT is replaced only when complete.
"""
import os
import shutil
import subprocess
import sys
import tempfile

FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")
VADUZ = "47.1388533,9.5225550"
MALBUN = "47.1028914,9.6089375"
FASTEST = "1"


def route_items(sample):
    """The route's items as sample_drive.py reads them, one
    "MAP PARCEL EDGE DIRECTION LENGTH TIME" a line."""
    out = subprocess.run([os.environ["AMBREL_DEV"], "route", "plan", "--atlas", os.path.join(sample, "atlas.xml"),
                          "--style", os.path.join(sample, "style.xml"), "--type", FASTEST, "--items", VADUZ, MALBUN],
                         capture_output=True, text=True, check=True).stdout
    lines = []
    for line in out.splitlines():
        words = line.split()
        if words[:1] == ["item"]:
            key = words[3].split(":")
            lines.append("%s %s %s %s %s %s\n" % (key[0], key[1], key[2], key[3], words[4], words[5]))
    return "".join(lines)


def fixture(script, *args):
    subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, script)] + list(args), check=True)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    sample, out = argv[1:3]
    items = route_items(sample)
    if not items:
        sys.stderr.write("%s: no route from Vaduz to Malbun\n" % sample)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        items_path = os.path.join(work, "route.items")
        with open(items_path, "w") as f:
            f.write(items)
        path = os.path.join(work, "route.path")
        fixture("sample_drive.py", os.path.join(sample, "liechtenstein", "cat001.mef"), items_path, path)
        log = os.path.join(work, "journey.nmea")
        fixture("mknmea.py", "drive", log, "--path", path, "--speed", "50", "--every", "1", "--start",
                "2007-09-15T12:00:00")
        temporary = out + ".tmp"
        shutil.copyfile(log, temporary)
        os.replace(temporary, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
