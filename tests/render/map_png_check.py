# Checks a frame of the sample map (tools/fixtures/make_map.py) drawn by
# `ambrel-dev map-render` against map data's own load of the same view
# (`ambrel-dev map load --rect BOUNDS --zoom SCALE`): with every styled class
# in colours of its own, each pixel must be the background, the fill of a
# delivered line class, the fill or frame of a delivered area class, or a
# colour of the built-in icon image; no colour of a styled class that was not
# delivered may show; line, area and icon colours must all show.
#   map_png_check.py FRAME.png STYLE.xml LOAD.txt
# Prints "checked N", a line "bad x y RRGGBB" per offending pixel (at most
# 20), "forbidden RRGGBB" for colours of classes not delivered and
# "missing lines|areas|icons" for a kind that does not show.
import sys
import xml.etree.ElementTree as ET

from PIL import Image

LINES, AREAS, ICONS = 1, 3, 10
# The built-in 8 x 8 image's colours.
BUILT_IN = {0xCE5810, 0xF07226, 0xF6AF84, 0xF49C66, 0xE86312, 0xD65B10}

frame_path, style_path, load_path = sys.argv[1:4]
style = ET.parse(style_path).getroot()
background = 0xFFFFFF
colours = {}  # (category, class) -> colours of its main drawer
for cat in style.iter("category"):
    cid = int(cat.findtext("num_id"))
    for model in cat.iter("model"):
        step = model.find("drawer/line_drawer")
        if step is None:
            step = model.find("drawer/area_drawer")
        if step is None:
            continue
        found = {int(step.findtext(n), 16) for n in ("fill_color", "frame_color") if step.findtext(n)}
        colours[(cid, int(model.findtext("index")))] = found

delivered = set()
for line in open(load_path):
    words = line.split()
    if words and words[0] == "id":
        delivered.add((int(words[1]), int(words[words.index("class") + 1])))

allowed = {background} | BUILT_IN
kinds = {LINES: set(), AREAS: set(), ICONS: set(BUILT_IN)}
for key, found in colours.items():
    if key in delivered:
        allowed |= found
        kinds[key[0]] |= found
forbidden = set().union(*(found for key, found in colours.items() if key not in delivered)) - allowed

image = Image.open(frame_path).convert("RGB")
w, h = image.size
pixels = image.load()
seen = set()
bad = 0
for y in range(h):
    for x in range(w):
        r, g, b = pixels[x, y]
        c = r << 16 | g << 8 | b
        seen.add(c)
        if c not in allowed:
            bad += 1
            if bad <= 20:
                print("bad %d %d %06X" % (x, y, c))
for c in sorted(seen & forbidden):
    print("forbidden %06X" % c)
for name, kind in (("lines", LINES), ("areas", AREAS), ("icons", ICONS)):
    if not seen & kinds[kind]:
        print("missing " + name)
print("checked %d" % (w * h))
