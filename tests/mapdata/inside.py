#!/usr/bin/python3
"""Reference of the finder's area-containing-an-entity search on make_map.py's
map: for every icon of the icon category (in every plot), the first area of
the area category, in delivery order of a load at scale 0 (detail level 0)
of the map square of half side 1000 around the icon's point, whose polygon
contains the point (shapely Polygon.contains).

Input: "map MAP.expected.json ICON_CATEGORY AREA_CATEGORY". Output: one line
per icon, "C/S/P/E AREA", AREA the area's "C/S/P/E" or "none". Needs walk.py
on the module path.
"""

import json
import sys

from shapely.geometry import Point, Polygon

import walk


def main():
    _, path, icon_category, area_category = sys.stdin.read().split()
    expected = json.load(open(path))
    sources = walk.sources(expected)
    for cat, sheet, decoded in sources:
        if cat != int(icon_category):
            continue
        for i, plot in enumerate(decoded["plots"]):
            for e, icon in enumerate(plot.get("entities", [])):
                x, y = icon["points"][0]
                square = [x - 1000, y - 1000, x + 1000, y + 1000]
                found = "none"
                for acat, asheet, adecoded in sources:
                    if acat != int(area_category) or found != "none":
                        continue
                    for plot_index, ae, _, _, pts in walk.walk(adecoded, 0, square):
                        if Polygon(pts).contains(Point(x, y)):
                            found = "%d/%d/%d/%d" % (acat, asheet, plot_index, ae)
                            break
                print("%d/%d/%d/%d %s" % (cat, sheet, i, e, found))


main()
