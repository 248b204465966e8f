#!/usr/bin/python3
"""The sample's day and night styles: the atlas names style.xml for the day
keys and style_night.xml for the night ones; the two documents are equal once
every colour is removed; the day page is not white and the night page dark
(relative luminance <= 0.03); roads have their frames at every zoom and no
road fill or frame is the page or an area fill; every text drawer centres its
line and has an outline halo of at least one pixel whose fill colour has a
WCAG 2 contrast ratio of at least 4.5 with its text colour."""
import os
import sys
import xml.etree.ElementTree as ET

import sample

NIGHT = os.path.join(sample.SAMPLE, "style_night.xml")


def luminance(colour):
    """WCAG 2 relative luminance of "RRGGBB"."""
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(int(colour[i:i + 2], 16)) for i in (0, 2, 4))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def without_colours(root):
    """The document's text with every colour value emptied."""
    for e in root.iter():
        if e.tag.endswith("color"):
            e.text = ""
    return ET.tostring(root)


def check_style(name, root, failures):
    background = root.findtext("grinder/grinder_main/background/color", "FFFFFF")
    areas = {step.findtext("fill_color") for step in root.iter("area_drawer")}
    for category in root.iter("category"):
        if category.findtext("num_id") == "1":
            if category.findtext("effect/frame_zoom") != "maximum":
                failures.append("%s: roads without frames" % name)
            for step in category.iter("line_drawer"):
                for key in ("fill_color", "frame_color"):
                    if step.findtext(key) in areas | {background}:
                        failures.append("%s: road %s %s is the page or an area" % (name, key, step.findtext(key)))
    for step in root.iter("text_drawer"):
        fill, text = step.findtext("fill_color"), step.findtext("text_color")
        if (step.findtext("vertical_align") != "middle" or step.findtext("surround") != "outline"
                or int(step.findtext("font_outline", "0")) < 64):
            failures.append("%s: text drawer without a centred line and a halo" % name)
        elif contrast(fill, text) < 4.5:
            failures.append("%s: text %s on %s has contrast %.2f" % (name, text, fill, contrast(fill, text)))
    return background


def main():
    failures = []
    atlas = ET.parse(sample.ATLAS).getroot()
    for key, path in (("mpv_map", sample.STYLE), ("mpv_map_vga", sample.STYLE), ("mpv_map_nm", NIGHT),
                      ("mpv_map_nm_vga", NIGHT)):
        if atlas.findtext("app/" + key) != path:
            failures.append("%s names %s" % (key, atlas.findtext("app/" + key)))
    day, night = ET.parse(sample.STYLE).getroot(), ET.parse(NIGHT).getroot()
    page = check_style("day", day, failures)
    if page == "FFFFFF":
        failures.append("day: the page is white")
    page = check_style("night", night, failures)
    if luminance(page) > 0.03:
        failures.append("night: the page %s has luminance %.3f" % (page, luminance(page)))
    if without_colours(day) != without_colours(night):
        failures.append("the styles differ beyond their colours")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
