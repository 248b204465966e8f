#!/usr/bin/python3
"""The sample's start view (Vaduz at zoom 4000, 800 x 480) does not pile its
icons up, by day and by night, judged by python over the frame's dumps
(`map-render --dump-geometry`: each icon's image, place and size as blitted;
`--dump-labels`: the placed labels' fragments) and the icon files:
  - no two icons overlap by more than a quarter of the smaller one's opaque
    pixels;
  - no opaque icon pixel lies inside a placed label's rectangle;
  - nor do the views of Schaan, the sample's densest streets, pile their
    icons up (no two overlap by more than a quarter) at zooms 1000 (the
    closest), 1500 and 3000; the street views (the first two) show POI
    icons, the wider one none;
  - every icon the night style names (also those the start view does not
    show) keeps with its own colour (its most frequent opaque colour) a
    contrast of at least 3:1 (WCAG 2 relative luminance) with the night
    style's background colour, on which it stands."""
import json
import os
import sys
import tempfile
import xml.etree.ElementTree as ET
from collections import Counter

from PIL import Image
from shapely.geometry import Point, Polygon
from shapely.prepared import prep

import sample

VADUZ = ["--centre", "34282066,169701430", "--zoom", "4000"]
SCHAAN = "34237123,169798823"
SCHAAN_ZOOMS = {"1000": True, "1500": True, "3000": False}  # zoom: whether it shows POI icons
POI_ICON = "c010_"  # the file names of the POIs' icons begin so
SIZE = (800, 480)


def frame(folder, style, view=VADUZ):
    """(icons, label fragments) of the view (the start view unless given)
    drawn with `style`."""
    geometry, labels = os.path.join(folder, "geometry.json"), os.path.join(folder, "labels.json")
    sample.tool("map-render", "--atlas", sample.ATLAS, "--style", style, "--size", "%dx%d" % SIZE, *view,
                "--dump-geometry", geometry, "--dump-labels", labels, "--out", os.path.join(folder, "frame.png"))
    with open(geometry) as f:
        icons = json.load(f)["icons"]
    with open(labels) as f:
        fragments = json.load(f)["fragments"]
    return icons, fragments


def icon_image(icon):
    """The icon's file of its drawn size from the atlas's image folders."""
    for root, _, files in os.walk(os.path.join(sample.SAMPLE, "images")):
        if icon["image"] in files:
            image = Image.open(os.path.join(root, icon["image"])).convert("RGBA")
            if image.size == (icon["width"], icon["height"]):
                return image
    raise AssertionError("no file %s of %dx%d" % (icon["image"], icon["width"], icon["height"]))


def opaque_pixels(icon):
    image = icon_image(icon)
    return {(icon["x"] + i % image.width, icon["y"] + i // image.width)
            for i, p in enumerate(image.getdata()) if p[3] > 0}


def rectangle(fragment):
    """The fragment's rectangle as dumped: a-b moved by +-(halfX, -halfY)."""
    n = (fragment["half"][0], -fragment["half"][1])
    a, b = fragment["a"], fragment["b"]
    return prep(Polygon([(a[0] + n[0], a[1] + n[1]), (b[0] + n[0], b[1] + n[1]), (b[0] - n[0], b[1] - n[1]),
                         (a[0] - n[0], a[1] - n[1])]))


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def piled_faults(name, icons, masks):
    """The pairs of icons (their opaque pixels `masks`) that overlap by more
    than a quarter of the smaller one."""
    piled = ["%s at %d,%d and %s at %d,%d" % (icons[i]["image"], icons[i]["x"], icons[i]["y"],
                                              icons[j]["image"], icons[j]["x"], icons[j]["y"])
             for i in range(len(icons)) for j in range(i + 1, len(icons))
             if len(masks[i] & masks[j]) * 4 > min(len(masks[i]), len(masks[j]))]
    if not piled:
        return []
    return ["%s: %d pairs of the %d icons overlap by more than a quarter: %s" % (name, len(piled), len(icons),
                                                                                   "; ".join(piled[:8]))]


def clutter_faults(name, icons, fragments):
    masks = [opaque_pixels(icon) for icon in icons]
    failures = piled_faults(name, icons, masks)
    rectangles = [(fragment, rectangle(fragment)) for fragment in fragments]
    covered = sorted({"".join(f["text"] for f in fragments if f["label"] == fragment["label"])
                      for fragment, area in rectangles for mask in masks
                      if any(area.contains(Point(x + 0.5, y + 0.5)) for x, y in mask)})
    if covered:
        failures.append("%s: icons over %d of the placed labels: %s" % (name, len(covered), covered[:8]))
    return failures


def night_faults():
    """Every icon the night style names, in the size the start view draws
    (the large one), against the night page."""
    night = ET.parse(os.path.join(sample.SAMPLE, "style_night.xml")).getroot()
    background = night.findtext("grinder/grinder_main/background/color")
    ground = tuple(int(background[k:k + 2], 16) for k in (0, 2, 4))
    failures = []
    for name in sorted({e.text for e in night.iter("filename")}):
        image = Image.open(os.path.join(sample.SAMPLE, "images", "large", "poi", name)).convert("RGBA")
        colours = Counter(p[:3] for p in image.getdata() if p[3] == 255)
        own = colours.most_common(1)[0][0]
        ratio = contrast(own, ground)
        if ratio < 3:
            failures.append("night: %s, colour %s on %s: contrast %.1f:1" % (name, own, background, ratio))
    return failures


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        icons, fragments = frame(folder, sample.STYLE)
        if not icons:
            failures.append("day: the start view draws no icon")
        failures += clutter_faults("day", icons, fragments)
        icons, fragments = frame(folder, os.path.join(sample.SAMPLE, "style_night.xml"))
        failures += clutter_faults("night", icons, fragments)
        for zoom, pois in SCHAAN_ZOOMS.items():
            name = "Schaan at %s" % zoom
            icons, _ = frame(folder, sample.STYLE, ["--centre", SCHAAN, "--zoom", zoom])
            if any(icon["image"].startswith(POI_ICON) for icon in icons) != pois:
                failures.append("%s: POI icons %s" % (name, "missing" if pois else "shown"))
            failures += piled_faults(name, icons, [opaque_pixels(icon) for icon in icons])
    failures += night_faults()
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
