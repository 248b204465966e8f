#!/usr/bin/python3
"""Reference of the sheet loader's view walk, on the decoded ground truth that
make_mef.py writes beside each sheet file (<name>.json).

Input (standard input): the path of SHEET.json, then one query a line, "LEVEL X1 Y1 X2 Y2" (map rectangle,
ms of arc). Output per query: "query LEVEL X1 Y1 X2 Y2", then one line per
delivered entity: "plot P entity E class C flags F points x,y ...".

The walk: from the root, the first plot on each path whose level is at most
the view's level and whose box meets the rectangle is decoded, its subtree
skipped; a plot missing the rectangle ends its subtree; plots without data
guide the descent. Of a decoded plot, each entity whose bounding box meets
the rectangle is delivered. Flags: a line's or area's stored flag bits times
two (0x08 for icons), plus 0x10 in plots at index >= (count - 1) // 2.
"""

import json
import sys


def meets(box, rect):
    return box[0] <= rect[2] and rect[0] <= box[2] and box[1] <= rect[3] and rect[1] <= box[3]


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return [min(xs), min(ys), max(xs), max(ys)]


def main():
    lines = sys.stdin.read().splitlines()
    sheet = json.load(open(lines[0]))
    kind = sheet["kind"]
    plots = sheet["plots"]
    minimum = {2: 1, 3: 2, 4: 4}[kind]
    for line in lines[1:]:
        if not line.strip():
            continue
        level, x1, y1, x2, y2 = (int(v) for v in line.split())
        rect = [min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)]
        print("query %d %d %d %d %d" % (level, x1, y1, x2, y2))
        out = []

        def decode(i):
            fine = 0x10 if i >= (len(plots) - 1) // 2 else 0
            for e, ent in enumerate(plots[i]["entities"]):
                pts = ent["points"]
                if len(pts) < minimum or not meets(bounds(pts), rect):
                    continue
                flags = (0x08 if kind == 2 else ent["flags"] * 2) | fine
                out.append("plot %d entity %d class %d flags %d points %s" % (
                    i, e, ent["class"], flags, " ".join("%d,%d" % (p[0], p[1]) for p in pts)))

        def walk(i):
            while i < len(plots) and meets(plots[i]["box"], rect):
                p = plots[i]
                has_data = "entities" in p
                plot_level = p["level"] if has_data else 15
                if plot_level > level:
                    walk(2 * i + 1)
                    i = 2 * i + 2
                    continue
                if has_data:
                    decode(i)
                return

        walk(0)
        print("\n".join(out)) if out else None


main()
