#!/usr/bin/python3
"""The sample atlas's documents: xmllint accepts them; the style shows a main
drawer for every (category, class) the atlas holds, street-name and
road-number drawers for every road class and label drawers for every place
and POI class, an icon drawer for the speed cameras; the atlas lists the
12 sheet files; the notice is there."""
import os
import re
import subprocess
import sys

import sample

MAIN_KIND = {1: "line", 2: "line", 3: "line", 4: "line", 5: "line", 10: "icon", 11: "area", 12: "area", 13: "area",
             14: "area", 21: "icon", 999: "icon"}


def main():
    failures = []
    for name in ("atlas.xml", "style.xml", "dbs_config.xml"):
        done = subprocess.run(["xmllint", "--noout", os.path.join(sample.SAMPLE, name)], stderr=subprocess.PIPE)
        if done.returncode != 0:
            failures.append("xmllint refuses %s: %s" % (name, done.stderr.decode()))
    drawers = set()
    for line in sample.tool("style", "dump", sample.STYLE, sample.ATLAS).splitlines()[1:]:
        m = re.match(r"(\d+) class (\d+) (\w+) (\w+) ", line)
        if m:
            drawers.add((int(m.group(1)), int(m.group(2)), m.group(3), m.group(4)))
    used = {(e["category"], e["class"]) for e in sample.manifest()["entities"]} | {(999, 0)}
    wanted = set()
    for category, cls in used:
        wanted.add((category, cls, MAIN_KIND[category], "main"))
        if category == 1:
            wanted |= {(1, cls, "text", "streetname"), (1, cls, "text", "roadnumber")}
        if category in (10, 21):
            wanted.add((category, cls, "text", "horizontaltext"))
    for missing in sorted(wanted - drawers):
        failures.append("style: no drawer %s" % (missing,))
    files = sample.tool("atlas", sample.ATLAS, "--maps", "allmaps", "files", "1").splitlines()
    names = sorted(os.path.basename(line.split()[-1]) for line in files)
    if names != ["cat%03d.mef" % c for c in (1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 21, 999)]:
        failures.append("atlas files: %s" % names)
    with open(os.path.join(sample.SAMPLE, "README.txt")) as f:
        if "OpenStreetMap contributors, Open Database License 1.0" not in f.read():
            failures.append("README.txt lacks the licence notice")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
