#!/usr/bin/python3
"""Reference of the sheet loader's view walk, on the decoded ground truth that
make_mef.py writes beside each sheet file (<name>.json) and make_map.py
writes for a whole map (map.expected.json).

The walk: from the root, the first plot on each path whose level is at most
the view's level and whose box meets the rectangle is decoded, its subtree
skipped; a plot missing the rectangle ends its subtree; plots without data
guide the descent. Of a decoded plot, each entity whose bounding box meets
the rectangle is delivered (lines need 2 points, areas 4 with the closing
one). Flags: a line's or area's stored flag bits times two (0x08 for
icons), plus 0x10 in plots at index >= (count - 1) // 2.

Sheet mode, input (standard input): the path of SHEET.json, then one query a
line, "LEVEL X1 Y1 X2 Y2" (map rectangle, ms of arc). Output per query:
"query LEVEL X1 Y1 X2 Y2", then one line per delivered entity: "plot P
entity E class C flags F points x,y ...".

Map mode, input: "map MAP.expected.json", then one query a line, "ZOOM X1 Y1
X2 Y2 CATEGORY" (0: every category). Output per query: "query ZOOM X1 Y1 X2
Y2 CATEGORY", then what `ambrel-dev map load` prints: the sheet files sorted
by category, then sheet map id; for each whose category passes the filter
and is in the style, "begin", its entities at the category's level for the
zoom, "end". Entity lines: "id C S P E class K flags 0xFF points x,y ...".
"""

import json
import sys


def meets(box, rect):
    return box[0] <= rect[2] and rect[0] <= box[2] and box[1] <= rect[3] and rect[1] <= box[3]


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return [min(xs), min(ys), max(xs), max(ys)]


def ordered(x1, y1, x2, y2):
    return [min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)]


def walk(sheet, level, rect):
    """The entities the loader delivers: (plot, entity, class, flags, points)."""
    kind = sheet["kind"]
    plots = sheet["plots"]
    minimum = {2: 1, 3: 2, 4: 4}[kind]
    out = []

    def decode(i):
        fine = 0x10 if i >= (len(plots) - 1) // 2 else 0
        for e, ent in enumerate(plots[i]["entities"]):
            pts = ent["points"]
            if len(pts) < minimum or not meets(bounds(pts), rect):
                continue
            flags = (0x08 if kind == 2 else ent["flags"] * 2) | fine
            out.append((i, e, ent["class"], flags, pts))

    def down(i):
        while i < len(plots) and meets(plots[i]["box"], rect):
            p = plots[i]
            has_data = "entities" in p
            plot_level = p["level"] if has_data else 15
            if plot_level > level:
                down(2 * i + 1)
                i = 2 * i + 2
                continue
            if has_data:
                decode(i)
            return

    down(0)
    return out


def points_text(pts):
    return " ".join("%d,%d" % (p[0], p[1]) for p in pts)


def thresholds(zooms):
    """The style's "zooms" text as the category set stores it."""
    values = [int(float(v) * 1000 + 0.5) for v in zooms.split(",")] if zooms else []
    values = values[:8]
    return values + [-1] * (8 - len(values))


def level_for(zooms, zoom):
    """The first threshold >= zoom, compared as unsigned 32-bit numbers."""
    for i, t in enumerate(thresholds(zooms)):
        if (zoom & 0xFFFFFFFF) <= (t & 0xFFFFFFFF):
            return i
    return 8


def sources(expected):
    """(category, map id, decoded file) of every sheet file, sorted."""
    out = []
    for sheet in expected["sheets"]:
        for name, decoded in sheet["files"].items():
            out.append((int(name[3:6]), sheet["map_id"], decoded))
    out.sort(key=lambda s: (s[0], s[1]))
    return out


def map_query(expected, zoom, rect, category):
    styles = {c["num_id"]: c for c in expected["categories"]}
    lines = []
    for cat, sheet, decoded in sources(expected):
        if (category != 0 and cat != category) or cat not in styles:
            continue
        lines.append("begin")
        for plot, e, cls, flags, pts in walk(decoded, level_for(styles[cat].get("zooms", ""), zoom), rect):
            lines.append("id %d %d %d %d class %d flags 0x%02X points %s" % (cat, sheet, plot, e, cls, flags,
                                                                            points_text(pts)))
        lines.append("end")
    return lines


def main():
    lines = sys.stdin.read().splitlines()
    if lines[0].startswith("map "):
        expected = json.load(open(lines[0][4:]))
        for line in lines[1:]:
            if not line.strip():
                continue
            zoom, x1, y1, x2, y2, category = (int(v) for v in line.split())
            print("query %d %d %d %d %d %d" % (zoom, x1, y1, x2, y2, category))
            for out in map_query(expected, zoom, ordered(x1, y1, x2, y2), category):
                print(out)
        return
    sheet = json.load(open(lines[0]))
    for line in lines[1:]:
        if not line.strip():
            continue
        level, x1, y1, x2, y2 = (int(v) for v in line.split())
        print("query %d %d %d %d %d" % (level, x1, y1, x2, y2))
        for plot, e, cls, flags, pts in walk(sheet, level, ordered(x1, y1, x2, y2)):
            print("plot %d entity %d class %d flags %d points %s" % (plot, e, cls, flags, points_text(pts)))


if __name__ == "__main__":
    main()
