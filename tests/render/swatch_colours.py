#!/usr/bin/python3
"""Checks the colours of `ambrel-dev style swatches` against the style
document, independently of the renderer's code.

usage: swatch_colours.py STYLE PNG ZOOM

The picture holds one 64 x 32 swatch per main drawer with a step at the
zoom: a row per category in document order (the atlas's imports follow and
are not looked at), a column per main drawer in (class, kind) order. For
every line and area swatch the colours ImageMagick finds must come from the
set allowed by the layer renderer's colour tables: the background, and for
each category the fill, frame (only below the frame zoom) and style colours
of its classes, at the category's opacity mixed over the background (all
combinations of covering layers for areas). Text and icon swatches are
skipped. Prints the stray colours and exits 1 when there are any, or when a
swatch is bare background.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

SWATCH_W, SWATCH_H = 64, 32
KINDS = {'text': 1, 'icon': 2, 'line': 3, 'area': 4}
PURPOSES = {'main': 1, 'streetname': 2, 'housenumber': 3, 'roadnumber': 4, 'horizontaltext': 5}
STEP_ELEMENT = {'text': 'text_drawer', 'icon': 'icon_drawer', 'line': 'line_drawer', 'area': 'area_drawer'}
MAXIMUM = 2147483647
WHITE, BLACK, GREY = 0xFFFFFF, 0x000000, 0x808080


def text_of(element, name):
    child = element.find(name) if element is not None else None
    return (child.text or '').strip() if child is not None else ''


def zoom(text, absent):
    if text == '':
        return absent
    if text == 'maximum':
        return MAXIMUM
    if text == 'minimum':
        return 0
    return int(float(text) * 1000 + 0.5)


def colour(text, default):
    if len(text) != 6:
        return default
    try:
        return int(text, 16)
    except ValueError:
        return default


def scaled(c, a):
    return sum(((c >> s & 0xFF) * a // 255) << s for s in (16, 8, 0))


def add(c, d):
    return (c + d) & 0xFFFFFF


def add_scaled(c, target, a):
    blue = (c + (target & 0xFF) * a // 255) & 0xFF
    green = (c + (target & 0xFF00) * a // 255) & 0xFF00
    red = (c + (target & 0xFF0000) * a // 255) & 0xFF0000
    return red | green | blue


def selected_step(drawer, kind, z):
    """The step element selected at zoom z: steps in order, the ladder ending
    at the first step whose zoom_min is -1."""
    for step in drawer.findall(STEP_ELEMENT[kind])[:5]:
        low = zoom(text_of(step, 'zoom_min'), 0)
        if low == -1:
            return None
        if low <= z < zoom(text_of(step, 'zoom_max'), MAXIMUM):
            return step
    return None


def category_drawers(category, z):
    """(class, kind, purpose, step) of every drawer with a step at z."""
    found = []
    for model in category.findall('model'):
        cls = int(text_of(model, 'index'))
        for drawer in model.findall('drawer'):
            kind = text_of(drawer, 'drawer_type').lower()
            if kind not in KINDS:
                continue
            purpose = PURPOSES.get(text_of(drawer, 'purpose').lower(), 1)
            found.append((cls, KINDS[kind], purpose, kind, selected_step(drawer, kind, z)))
    found.sort(key=lambda d: d[:3])
    return found


def allowed_colours(category, drawers, z, background):
    effect = category.find('effect')
    opacity = int(text_of(effect, 'opacity') or 255)
    outlines = z < zoom(text_of(effect, 'frame_zoom'), 0)
    triples = {}
    for cls, _, purpose, kind, step in drawers:
        if kind in ('line', 'area') and purpose == 1 and step is not None:
            triples[cls] = (colour(text_of(step, 'fill_color'), WHITE), colour(text_of(step, 'frame_color'), BLACK),
                            colour(text_of(step, 'style_color'), GREY))
    allowed = {background}
    if not triples:
        return allowed
    n = max(triples) + 1
    layers = [triples.get(k, (0, 0, 0)) for k in range(n)]
    area = any(d[3] == 'area' for d in drawers)
    if opacity == 255:
        for k, (fill, frame, style) in enumerate(layers):
            allowed |= {fill, style} | ({frame} if outlines else set())
        return allowed
    if not area:
        for k, (fill, frame, style) in enumerate(layers):
            mixed = [add_scaled(scaled(c, opacity), background, 255 - opacity) for c in (fill, frame, style)]
            allowed |= {mixed[0], mixed[2]} | ({mixed[1]} if outlines else set())
        return allowed
    # Mask mode: each covering layer a sheet of the opacity, the highest on top.
    weights, rests = [opacity], [255 - opacity]
    for _ in range(1, n):
        weights.append((weights[-1] * (255 - opacity) + 127) // 255)
        rests.append(rests[-1] - weights[-1])
    for i in range(1, 1 << n):
        sums = [0, 0, 0]
        j = 0
        for k in reversed(range(n)):
            if i >> k & 1:
                sums = [add(s, scaled(c, weights[j])) for s, c in zip(sums, layers[k])]
                j += 1
        mixed = [add_scaled(s, background, rests[j - 1]) for s in sums]
        allowed |= {mixed[0], mixed[2]} | ({mixed[1]} if outlines else set())
    return allowed


def swatch_colours(png, column, row):
    crop = '%dx%d+%d+%d' % (SWATCH_W, SWATCH_H, column * SWATCH_W, row * SWATCH_H)
    out = subprocess.run(['convert', png, '-crop', crop, '+repage', '-format', '%c', 'histogram:info:-'],
                         check=True, capture_output=True, text=True).stdout
    return {int(line.split('#')[1][:6], 16) for line in out.splitlines() if '#' in line}


def main():
    style, png, z = sys.argv[1], sys.argv[2], int(sys.argv[3])
    root = ET.parse(style).getroot().find('grinder')
    background = colour(text_of(root.find('grinder_main/background'), 'color'), WHITE)
    rows, seen = [], {}
    for category in root.findall('ordered_categories/category'):
        num_id = text_of(category, 'num_id')
        if num_id in seen:
            rows[seen[num_id]] = category
            continue
        seen[num_id] = len(rows)
        rows.append(category)
    faults, checked = [], 0
    for row, category in enumerate(rows):
        drawers = category_drawers(category, z)
        allowed = allowed_colours(category, drawers, z, background)
        main_drawers = [d for d in drawers if d[2] == 1 and d[4] is not None]
        for column, (_, _, _, kind, _) in enumerate(main_drawers):
            if kind not in ('line', 'area'):
                continue
            found = swatch_colours(png, column, row)
            checked += 1
            stray = sorted(found - allowed)
            if stray:
                faults.append('row %d column %d: stray %s' % (row, column, ' '.join('#%06X' % c for c in stray)))
            if not found - {background}:
                faults.append('row %d column %d: nothing painted' % (row, column))
    for fault in faults:
        print(fault)
    print('%d swatches checked' % checked)
    return 1 if faults or checked == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
