#!/usr/bin/python3
"""Roads stand out from what they cross. Frames without labels at Vaduz
4000, Schaan 2000, Triesenberg 7000 and Malbun 16000, day and night: per
road class at least 95 % of python's centre-line pixels (the census's
edges, python's own projection) have, within max(1, w/2) pixels (w the
class's width at the zoom), a pixel that is neither the style's page nor
one of its area fills. Junctions: over the day style reduced to its roads
at Vaduz 4000, at most 0.5 % of the primary, secondary and tertiary
centre-line pixels show the fill of a less important road class (a more
important road is drawn over a lesser one where they meet, by design)."""
import os
import sys
import tempfile
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw

import osm_census
import sample

NIGHT = os.path.join(sample.SAMPLE, "style_night.xml")
FRAMES = [("34282066,169701430", "4000"), ("34237123,169798823", "2000"), ("34356119,169627025", "7000"),
          ("34590221,169570056", "16000")]
SIZE = (800, 480)
MAIN_ROADS = (4, 5, 6)


def render(style, frames):
    """Draws each (centre, zoom, picture) in one run of the tool; answers
    each frame's centre and scale."""
    texts = sample.tools(*[["map-render", "--atlas", sample.ATLAS, "--style", style, "--size", "%dx%d" % SIZE,
                            "--centre", centre, "--zoom", zoom, "--no-labels", "--out", out]
                           for centre, zoom, out in frames])
    values = [dict(line.split(" ", 1) for line in text.splitlines()) for text in texts]
    return [(tuple(int(v) for v in frame["centre"].split(",")), int(frame["scale"])) for frame in values]


def centre_lines(census, centre, scale):
    """{class: set of python's centre-line pixels inside the frame}."""
    c = sample.miller(centre)
    k = scale / 1000.0

    def screen(point):
        p = sample.miller(point)
        return SIZE[0] // 2 + (p[0] - c[0]) / k, SIZE[1] // 2 - (p[1] - c[1]) / k
    out = {}
    for (category, cls), edges in census.items():
        if category != 1:
            continue
        image = Image.new("1", SIZE)
        draw = ImageDraw.Draw(image)
        for _, points in edges:
            draw.line([screen(p) for p in points], fill=1, width=1)
        data = image.load()
        out[cls] = {(x, y) for y in range(SIZE[1]) for x in range(SIZE[0]) if data[x, y]}
    return out


def seen(style, census, work, failures):
    root = ET.parse(style).getroot()
    plain = {int(root.findtext("grinder/grinder_main/background/color"), 16)}
    plain |= {int(s.findtext("fill_color"), 16) for s in root.iter("area_drawer")}
    drawers = sample.reduced_style(os.path.join(work, "roads.xml"), style)
    pngs = [os.path.join(work, "frame%d.png" % k) for k in range(len(FRAMES))]
    drawn = render(style, [(centre, zoom, png) for (centre, zoom), png in zip(FRAMES, pngs)])
    for (centre, zoom), png, (at, scale) in zip(FRAMES, pngs, drawn):
        pixels = Image.open(png).convert("RGB").load()
        for cls, line in sorted(centre_lines(census, at, scale).items()):
            _, _, base, minimum, shrinking = drawers[cls]
            reach = max(1, sample.shrunk(scale, base, minimum, shrinking) // 2)
            near = 0
            for x, y in line:
                near += any((pixels[i, j][0] << 16 | pixels[i, j][1] << 8 | pixels[i, j][2]) not in plain
                            for i in range(max(x - reach, 0), min(x + reach + 1, SIZE[0]))
                            for j in range(max(y - reach, 0), min(y + reach + 1, SIZE[1])))
            if line and near < 0.95 * len(line):
                failures.append("%s at %s zoom %s: class %d seen at %d of %d centre-line pixels" % (
                    os.path.basename(style), centre, zoom, cls, near, len(line)))


def junctions(census, work, failures):
    style = os.path.join(work, "roads.xml")
    drawers = sample.reduced_style(style)
    png = os.path.join(work, "roads.png")
    [(at, scale)] = render(style, [(*FRAMES[0], png)])
    pixels = Image.open(png).convert("RGB").load()
    lines = centre_lines(census, at, scale)
    for cls in MAIN_ROADS:
        own = {drawers[cls][0], drawers[cls][1]}
        others = {fill for k, (fill, _, _, _, _) in drawers.items() if k < cls} - own
        notches = sum(1 for x, y in lines[cls] if (pixels[x, y][0] << 16 | pixels[x, y][1] << 8 | pixels[x, y][2])
                      in others)
        if notches > 0.005 * len(lines[cls]):
            failures.append("junctions: class %d shows other fills at %d of %d centre-line pixels" % (
                cls, notches, len(lines[cls])))


def main():
    failures = []
    census = osm_census.census(sample.OSM)
    with tempfile.TemporaryDirectory() as work:
        for style in (sample.STYLE, NIGHT):
            seen(style, census, work, failures)
        junctions(census, work, failures)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
