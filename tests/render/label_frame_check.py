#!/usr/bin/python3
"""Checks the labels of a frame against its pictures with and without them.

  label_frame_check.py LABELS.json WITH.png WITHOUT.png [--once]

LABELS.json is `map-render --dump-labels` output. Prints one line per fault,
then "checked N fragments":
  - two fragments of different labels overlap by the collider's test (the
    ten segment tests, transcribed below) or their centre lines meet
    (shapely); rectangles that only share a strip or contain one another
    pass, as the collider lets them;
  - consecutive fragments of one label do not share their end points;
  - a fragment's bounding box leaves the frame;
  - a pixel differs between the pictures outside every placed rectangle
    grown by its height, or a label (other than only spaces) changes no
    pixel near it;
  - with --once, a street name (category 2) is placed more than once.
"""
import json
import sys
from collections import defaultdict

from PIL import Image, ImageChops
from shapely.geometry import LineString, Point, Polygon
from shapely.prepared import prep


def segments_cross(p1, p2, q1, q2):
    """Whether the integer segments p1-p2 and q1-q2 meet, ends included."""
    px, py = p2[0] - p1[0], p2[1] - p1[1]
    qx, qy = q2[0] - q1[0], q2[1] - q1[1]
    wx, wy = p1[0] - q1[0], p1[1] - q1[1]
    den = py * qx - qy * px
    t = wx * qy - wy * qx
    u = wx * py - wy * px
    if den > 0:
        return 0 <= t <= den and 0 <= u <= den
    if den < 0:
        return den <= t <= 0 and den <= u <= 0
    return t == 0 and (px == 0 or px <= wx <= 0 or 0 <= wx <= qx)


def add(p, n, sign):
    return (p[0] + sign * n[0], p[1] + sign * n[1])


def overlaps(f, g):
    """The collider's test of stored fragment f against new fragment g."""
    a, b, n = f['a'], f['b'], (f['half'][0], -f['half'][1])
    a2, b2, m = g['a'], g['b'], (g['half'][0], -g['half'][1])
    pairs = [
        (a, b, a2, b2),
        (add(a, n, -1), add(b, n, -1), add(a2, m, -1), add(b2, m, -1)),
        (add(a, n, -1), add(b, n, -1), add(a2, m, 1), add(b2, m, 1)),
        (add(a, n, 1), add(b, n, 1), add(a2, m, -1), add(b2, m, -1)),
        (add(a, n, 1), add(b, n, 1), add(a2, m, 1), add(b2, m, 1)),
        (add(a, n, 1), add(b, n, -1), add(a2, m, -1), add(b2, m, 1)),
        (add(a, n, -1), add(a, n, 1), a2, b2),
        (add(b, n, -1), add(b, n, 1), a2, b2),
        (a, b, add(a2, m, -1), add(a2, m, 1)),
        (a, b, add(b2, m, -1), add(b2, m, 1)),
    ]
    return any(segments_cross(*p) for p in pairs)


def box_of(f):
    hx, hy = abs(f['half'][0]), abs(f['half'][1])
    return (min(f['a'][0], f['b'][0]) - hx, min(f['a'][1], f['b'][1]) - hy,
            max(f['a'][0], f['b'][0]) + hx, max(f['a'][1], f['b'][1]) + hy)


def grown_rectangle(f):
    """The fragment's rectangle grown by its height on every side."""
    n = (f['half'][0], -f['half'][1])
    corners = [add(f['a'], n, 1), add(f['b'], n, 1), add(f['b'], n, -1), add(f['a'], n, -1)]
    polygon = Polygon(corners)
    shape = polygon if polygon.area > 0 else LineString([tuple(f['a']), tuple(f['b'])])
    return shape.buffer(max(f['height'], 1), join_style=2)


def main():
    labels_path, with_path, without_path = sys.argv[1:4]
    once = '--once' in sys.argv[4:]
    fragments = json.load(open(labels_path))['fragments']
    faults = []
    by_label = defaultdict(list)
    for f in fragments:
        by_label[f['label']].append(f)

    for i, f in enumerate(fragments):
        for g in fragments[i + 1:]:
            if f['label'] == g['label']:
                continue
            if overlaps(f, g) or overlaps(g, f):
                faults.append('labels %d and %d overlap: %s / %s' % (f['label'], g['label'], f['text'], g['text']))
            elif LineString([f['a'], f['b']]).intersects(LineString([g['a'], g['b']])):
                faults.append('centre lines of labels %d and %d meet' % (f['label'], g['label']))
    for label, pieces in by_label.items():
        for p, q in zip(pieces, pieces[1:]):
            if p['b'] != q['a']:
                faults.append('label %d: fragments %s and %s do not meet' % (label, p['b'], q['a']))

    with_image = Image.open(with_path).convert('RGB')
    without_image = Image.open(without_path).convert('RGB')
    width, height = with_image.size
    for f in fragments:
        x0, y0, x1, y1 = box_of(f)
        if x0 < 0 or y0 < 0 or x1 > width or y1 > height:
            faults.append('label %d: box %s leaves the frame' % (f['label'], (x0, y0, x1, y1)))

    grown = {label: [prep(grown_rectangle(f)) for f in pieces] for label, pieces in by_label.items()}
    changed = defaultdict(int)
    difference = ImageChops.difference(with_image, without_image).convert('L')
    pixels = difference.load()
    for y in range(height):
        for x in range(width):
            if pixels[x, y] == 0:
                continue
            centre = Point(x + 0.5, y + 0.5)
            owners = [label for label, shapes in grown.items() if any(s.contains(centre) for s in shapes)]
            if not owners:
                faults.append('pixel %d,%d changed outside every label' % (x, y))
            for label in owners:
                changed[label] += 1
    for label, pieces in by_label.items():
        text = ''.join(p['text'] for p in pieces)
        if text.strip() and changed[label] == 0:
            faults.append('label %d (%s) changed no pixel' % (label, text))

    if once:
        names = defaultdict(set)
        for f in fragments:
            if f['category'] == 2:
                names[''.join(p['text'] for p in by_label[f['label']])].add(f['label'])
        for name, placed in names.items():
            if len(placed) > 1:
                faults.append('%s placed %d times' % (name, len(placed)))

    for fault in faults[:50]:
        print(fault)
    print('checked %d fragments' % len(fragments))


if __name__ == '__main__':
    main()
