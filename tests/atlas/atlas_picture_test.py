#!/usr/bin/python3
"""The Vaduz picture: `make run`'s command writes vaduz.png (pngcheck accepts
it, 800 x 480), and the whole country at scale 66,000 is kept beside it for
people. Then, over a copy of style.xml reduced to category 1's main drawers
(on the shipped background), python draws
the census's road edges from the extract with its own Miller projection and
screen mapping at the centre and scale the tool prints, widths by the
drawers' size shrinking: at least 95 % of python's centre-line pixels must
have a road colour within 1 pixel in the PNG, and at least 95 % of the PNG's
road-coloured pixels must lie inside python's roads drawn 2 pixels wider."""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

import osm_census
import sample

VADUZ = "34282066,169701430"
# The middle of the country (about 9.5535 E, 47.159 N).
COUNTRY = "34392600,169772400"
WIDTH, HEIGHT = 800, 480
PICTURES = os.environ["AMBREL_PICTURE_DIR"]


def render(style, out, *extra):
    """Runs map-render; answers the printed centre and scale."""
    text = sample.tool("map-render", "--atlas", sample.ATLAS, "--style", style, "--size", "%dx%d" % (WIDTH, HEIGHT),
                       *extra, "--out", out)
    values = dict(line.split(" ", 1) for line in text.splitlines())
    return tuple(int(v) for v in values["centre"].split(",")), int(values["scale"])


def main():
    failures = []
    os.makedirs(PICTURES, exist_ok=True)
    vaduz = os.path.join(PICTURES, "vaduz.png")
    render(sample.STYLE, vaduz, "--centre", VADUZ, "--zoom", "4000")
    if subprocess.run(["pngcheck", "-q", vaduz]).returncode != 0:
        failures.append("pngcheck refuses vaduz.png")
    size = subprocess.run(["identify", "-format", "%wx%h", vaduz], stdout=subprocess.PIPE).stdout.decode()
    if size != "%dx%d" % (WIDTH, HEIGHT):
        failures.append("vaduz.png is %s" % size)
    render(sample.STYLE, os.path.join(PICTURES, "liechtenstein.png"), "--centre", COUNTRY, "--zoom", "66000")

    with tempfile.TemporaryDirectory() as folder:
        style = os.path.join(folder, "roads.xml")
        drawers = sample.reduced_style(style)
        png = os.path.join(folder, "roads.png")
        centre, scale = render(style, png, "--centre", VADUZ, "--zoom", "4000")
        frame = Image.open(png).convert("RGB")
    pixels = frame.load()

    c = sample.miller(centre)
    k = scale / 1000.0

    def screen(point):
        p = sample.miller(point)
        return (WIDTH // 2 + (p[0] - c[0]) / k, HEIGHT // 2 - (p[1] - c[1]) / k)

    centre_lines = Image.new("1", (WIDTH, HEIGHT))
    wide = Image.new("1", (WIDTH, HEIGHT))
    draw_centre, draw_wide = ImageDraw.Draw(centre_lines), ImageDraw.Draw(wide)
    colours = set()
    for (category, cls), edges in osm_census.census(sample.OSM).items():
        if category != 1 or cls not in drawers:
            continue
        fill, frame_colour, base, minimum, shrinking = drawers[cls]
        colours |= {fill, frame_colour}
        width = sample.shrunk(scale, base, minimum, shrinking) + 2
        for _, points in edges:
            line = [screen(p) for p in points]
            draw_centre.line(line, fill=1, width=1)
            draw_wide.line(line, fill=1, width=width)
            for x, y in line:
                draw_wide.ellipse([x - width / 2, y - width / 2, x + width / 2, y + width / 2], fill=1)

    def colour(x, y):
        r, g, b = pixels[x, y]
        return r << 16 | g << 8 | b

    centre_px = centre_lines.load()
    wide_px = wide.load()
    on_line = near = 0
    road_px = inside = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if centre_px[x, y]:
                on_line += 1
                near += any(colour(i, j) in colours for i in range(max(x - 1, 0), min(x + 2, WIDTH))
                            for j in range(max(y - 1, 0), min(y + 2, HEIGHT)))
            if colour(x, y) in colours:
                road_px += 1
                inside += bool(wide_px[x, y])
    print("centre-line pixels %d, with a road colour within 1 pixel %d" % (on_line, near))
    print("road-coloured pixels %d, inside the wider roads %d" % (road_px, inside))
    if on_line < 1000 or near < 0.95 * on_line:
        failures.append("python's roads are not drawn where they should be")
    if road_px < 1000 or inside < 0.95 * road_px:
        failures.append("road colours where python has no road")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
