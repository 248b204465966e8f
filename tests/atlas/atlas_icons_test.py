#!/usr/bin/python3
"""The sample's icons: every icon file the styles name exists in both image
folders; each POI icon has transparent corners and at least two opaque
colours, and no two kinds' shapes (alpha above 127) have an intersection
over union above 0.9; third_party/map-symbols/ holds the CC0 text and a
README naming each of its symbols."""
import glob
import os
import sys
import xml.etree.ElementTree as ET

from PIL import Image

import sample

SYMBOLS = os.path.join(sample.SOURCE, "third_party", "map-symbols")


def shape(image):
    return {(x, y) for y in range(image.height) for x in range(image.width) if image.getpixel((x, y))[3] > 127}


def main():
    failures = []
    names = set()
    for style in (sample.STYLE, os.path.join(sample.SAMPLE, "style_night.xml")):
        names |= {e.text for e in ET.parse(style).getroot().iter("filename")}
    for folder in ("small", "large"):
        poi = os.path.join(sample.SAMPLE, "images", folder, "poi")
        for name in sorted(names):
            if not os.path.exists(os.path.join(poi, name)):
                failures.append("%s: no %s" % (folder, name))
        shapes = {}
        for path in sorted(glob.glob(os.path.join(poi, "c010_*.png"))):
            image = Image.open(path).convert("RGBA")
            w, h = image.size
            name = os.path.basename(path)
            if any(image.getpixel(corner)[3] != 0 for corner in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))):
                failures.append("%s %s: a corner is not transparent" % (folder, name))
            if len({p[:3] for p in image.getdata() if p[3] == 255}) < 2:
                failures.append("%s %s: fewer than two opaque colours" % (folder, name))
            shapes[name] = shape(image)
        if len(shapes) != 12:
            failures.append("%s: %d POI icons" % (folder, len(shapes)))
        kinds = sorted(shapes)
        for i, a in enumerate(kinds):
            for b in kinds[i + 1:]:
                union = len(shapes[a] | shapes[b])
                if union and len(shapes[a] & shapes[b]) / union > 0.9:
                    failures.append("%s: %s and %s have one shape" % (folder, a, b))
    with open(os.path.join(SYMBOLS, "COPYING")) as f:
        if "CC0 1.0 Universal" not in f.read():
            failures.append("map-symbols: COPYING is not the CC0 text")
    with open(os.path.join(SYMBOLS, "README.md")) as f:
        readme = f.read()
    for path in sorted(glob.glob(os.path.join(SYMBOLS, "*.svg"))):
        if os.path.basename(path) not in readme:
            failures.append("map-symbols: the README does not name %s" % os.path.basename(path))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
