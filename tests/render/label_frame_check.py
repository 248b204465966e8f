#!/usr/bin/python3
"""Checks the labels of a frame against its pictures with and without them.

  label_frame_check.py LABELS.json WITH.png WITHOUT.png [--once]

LABELS.json is `map-render --dump-labels` output. Prints one line per fault,
then "checked N fragments":
  - two fragments of different labels overlap: their rectangles, each
    shrunk by one pixel on every side, share more than half a square pixel
    (shapely); rectangles that share a one-pixel strip pass;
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


def add(p, n, sign):
    return (p[0] + sign * n[0], p[1] + sign * n[1])


def rectangle(f):
    """The fragment's rectangle A +- n, B +- n as dumped (a line when flat)."""
    n = (f['half'][0], -f['half'][1])
    polygon = Polygon([add(f['a'], n, 1), add(f['b'], n, 1), add(f['b'], n, -1), add(f['a'], n, -1)])
    return polygon if polygon.area > 0 else LineString([tuple(f['a']), tuple(f['b'])])


def overlap_faults(fragments, width, height):
    """Fragments of different labels whose rectangles, each shrunk by one
    pixel, share more than half a square pixel; boxes leaving the frame."""
    faults = []
    inner = [rectangle(f).buffer(-1, join_style=2) for f in fragments]
    for i, f in enumerate(fragments):
        for j in range(i + 1, len(fragments)):
            g = fragments[j]
            if f['label'] != g['label'] and inner[i].intersection(inner[j]).area > 0.5:
                faults.append('labels %d and %d overlap: %s / %s' % (f['label'], g['label'], f['text'], g['text']))
    for f in fragments:
        x0, y0, x1, y1 = box_of(f)
        if x0 < 0 or y0 < 0 or x1 > width or y1 > height:
            faults.append('label %d: box %s leaves the frame' % (f['label'], (x0, y0, x1, y1)))
    return faults


def box_of(f):
    hx, hy = abs(f['half'][0]), abs(f['half'][1])
    return (min(f['a'][0], f['b'][0]) - hx, min(f['a'][1], f['b'][1]) - hy,
            max(f['a'][0], f['b'][0]) + hx, max(f['a'][1], f['b'][1]) + hy)


def grown_rectangle(f):
    """The fragment's rectangle grown by its height on every side."""
    return rectangle(f).buffer(max(f['height'], 1), join_style=2)


def main():
    labels_path, with_path, without_path = sys.argv[1:4]
    once = '--once' in sys.argv[4:]
    fragments = json.load(open(labels_path))['fragments']
    faults = []
    by_label = defaultdict(list)
    for f in fragments:
        by_label[f['label']].append(f)

    for label, pieces in by_label.items():
        for p, q in zip(pieces, pieces[1:]):
            if p['b'] != q['a']:
                faults.append('label %d: fragments %s and %s do not meet' % (label, p['b'], q['a']))

    with_image = Image.open(with_path).convert('RGB')
    without_image = Image.open(without_path).convert('RGB')
    width, height = with_image.size
    faults += overlap_faults(fragments, width, height)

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
