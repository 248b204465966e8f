# Reads a frame of `ambrel-dev map-render --paint` with PIL and lists every
# pixel outside the scene's label and icon boxes whose colour is not one the
# style allows: the background, the line classes' fill, frame and stamp
# colours, the areas' colours mixed over the background at the category's
# opacity (translucent sheets, the highest class on top), the arrow's colour
# and its half-dark rim, and in the tilted view the horizon band blended over
# all of these. Where the scene lists "empty" rectangles (nothing drawn
# there), only the background is allowed.
#   paint_png_check.py FRAME.png SCENE.json STYLE.xml flat|tilted
# Prints "checked N" and a line "bad x y RRGGBB" per offending pixel (at most
# 20), and "forbidden RRGGBB" when a colour of a class that must not draw
# shows up.
import json
import sys
import xml.etree.ElementTree as ET

from PIL import Image

GREY = 0x808080


def channels(c):
    return [(c >> s) & 0xFF for s in (16, 8, 0)]


def scaled(c, a):
    r, g, b = (v * a // 255 for v in channels(c))
    return r << 16 | g << 8 | b


def add_scaled(below, colour, a):
    blue = (colour + (below & 0xFF) * a // 255) & 0xFF
    green = (colour + (below & 0xFF00) * a // 255) & 0xFF00
    red = (colour + (below & 0xFF0000) * a // 255) & 0xFF0000
    return red | green | blue


def blend(p, c, a):
    return sum(((x * (255 - a) + y * a) // 255) << s for x, y, s in zip(channels(p), channels(c), (16, 8, 0)))


def hexcolour(element, name, default):
    text = element.findtext(name)
    return int(text, 16) if text and len(text) == 6 else default


frame_path, scene_path, style_path, view = sys.argv[1:5]
scene = json.load(open(scene_path))
style = ET.parse(style_path).getroot()
background = hexcolour(style.find("grinder/grinder_main/background"), "color", 0xFFFFFF)
horizon = hexcolour(style.find("grinder/grinder_main/background"), "horizon", 0)

allowed = {background}
forbidden = set()
for cat in style.iter("category"):
    effect = cat.find("effect")
    opacity = int(effect.findtext("opacity", "255")) if effect is not None else 255
    drawers = []
    for model in cat.iter("model"):
        step = model.find("drawer/line_drawer")
        if step is None:
            step = model.find("drawer/area_drawer")
        if step is None:
            continue
        colours = (hexcolour(step, "fill_color", 0xFFFFFF), hexcolour(step, "frame_color", 0),
                   hexcolour(step, "style_color", GREY))
        if step.findtext("line_width") == "0":
            forbidden.add(colours[0])
            continue
        drawers.append((int(model.findtext("index")), colours))
    if opacity >= 255:
        for _, colours in drawers:
            allowed.update(colours)
        continue
    # Every set of overlapping classes, composed over the background.
    drawers.sort()
    for mask in range(1, 1 << len(drawers)):
        layers = [drawers[i][1] for i in range(len(drawers)) if mask & (1 << i)][::-1]
        weights, rest = [], 255 - opacity
        for j in range(len(layers)):
            weights.append(opacity if j == 0 else (weights[-1] * (255 - opacity) + 127) // 255)
            if j > 0:
                rest -= weights[-1]
        for part in range(3):
            sheet = sum(scaled(layer[part], w) for layer, w in zip(layers, weights))
            allowed.add(add_scaled(background, sheet, rest))
for arrow in scene.get("arrows", []):
    colour = int(arrow["colour"], 16)
    allowed.update({colour, scaled(colour, 128)})

image = Image.open(frame_path).convert("RGB")
w, h = image.size
pixels = image.load()
n, m = h // 32, h // 12
rows = {}
if view == "tilted":
    for y in range(n):
        rows[y] = {horizon}
    for j in range(max(m - n, 0)):
        a = (m - n - j) * 255 // (m - n)
        rows[n + j] = {blend(p, horizon, a) for p in allowed}


def boxed(x, y):
    return any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in scene.get("boxes", []))


def emptied(x, y):
    return any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in scene.get("empty", []))


bad = checked = 0
for y in range(h):
    legal = rows.get(y, allowed)
    for x in range(w):
        r, g, b = pixels[x, y]
        c = r << 16 | g << 8 | b
        if c in forbidden:
            print("forbidden %06X" % c)
        if boxed(x, y):
            continue
        checked += 1
        if c not in ({background} if emptied(x, y) and y not in rows else legal):
            bad += 1
            if bad <= 20:
                print("bad %d %d %06X" % (x, y, c))
print("checked %d" % checked)
