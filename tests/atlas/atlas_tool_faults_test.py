#!/usr/bin/python3
"""map-render and map-view refuse documents they cannot draw from: a style
"hello", a style that is another document, a style cut short, an atlas
"hello" each give exactly one line "<tool>: <file>: <fault>" (for XML the
reader's failure class and the line where it met it), status 1 and no
picture; the untouched sample
draws with status 0 and nothing on standard error. A line width of 10^9 in
a style copy reads as 256: one WRN naming the file, category and class, and
the picture equals the one drawn with 256. A post office icon of 4096 x
4096 red pixels in a copy of the sample is refused with one WRN naming it
and draws no red; one of 512 x 512 is drawn. An atlas without "font_path"
draws its map, unlabelled, with one WRN for each face it lacks. A copy of
the sample whose data folder is renamed, whose roads' block file is deleted
or whose block file is cut inside its plot table draws with status 3 and
one WRN naming the folder or the file, from both tools."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import types
import zlib

from PIL import Image

import osm_census
import sample


def drawing(tool, style, atlas, out):
    """The tool's command line drawing the atlas in the style."""
    if tool == "map-render":
        return ["map-render", "--atlas", atlas, "--style", style, "--size", "200x120", "--out", out]
    return ["map-view", "--atlas", atlas, "--style", style, "--settings",
            os.path.join(sample.SAMPLE, "settings_def.xml"), "--size", "200x120", "--out", out]


def runs(*lines):
    """Each command line's returncode and stderr, all run by one process of
    the tool."""
    return [types.SimpleNamespace(returncode=code, stderr=error) for code, _, error in sample.batch(*lines)]


def widest_line(work, write):
    """The primary road's line width 10^9 against 256: the command lines
    drawing them, and the function giving the faults of what they did."""
    with open(sample.STYLE, "rb") as f:
        text = f.read()
    primary = b"<line_width>30</line_width>"
    if text.count(primary) != 1:
        return [], lambda _: ["the style's primary road has no width 30"]
    pictures, lines = [], []
    for width in (b"1000000000", b"256"):
        style = write("width%s.xml" % width.decode(), text.replace(primary, b"<line_width>%s</line_width>" % width))
        pictures.append(os.path.join(work, "width%s.png" % width.decode()))
        lines.append(["map-render", "--atlas", sample.ATLAS, "--style", style, "--size", "800x480", "--centre",
                      "34282066,169701430", "--zoom", "4000", "--no-labels", "--out", pictures[-1]])
    return lines, lambda done: widest_line_faults(pictures, [d.stderr.splitlines() for d in done])


def widest_line_faults(pictures, errors):
    failures = []
    wrn = errors[0]
    if (len(wrn) != 1 or not wrn[0].startswith("WRN ")
            or "width1000000000.xml: category 1 class 6: line width 1000000000 read as 256" not in wrn[0]):
        failures.append("width 10^9: %s" % wrn)
    if errors[1]:
        failures.append("width 256: %s" % errors[1])
    compared = subprocess.run(["compare", "-metric", "AE", pictures[0], pictures[1], "null:"],
                              capture_output=True, text=True)
    if compared.stderr.split()[:1] != ["0"]:
        failures.append("width 10^9 draws otherwise than 256: %s" % compared.stderr)
    return failures


def red_png(side):
    """A PNG of side x side opaque red pixels, written with zlib."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = (b"\0" + b"\xff\x00\x00\xff" * side) * side
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def without_data(copy, atlas):
    """Incomplete map data in the copy: its data folder renamed, the roads'
    block file deleted (the street table refers to category 1) and a block
    file cut inside its plot table. Each row: status 3, the picture written
    and exactly one WRN naming the folder or the file, from both tools."""
    folder = os.path.join(copy, "liechtenstein")
    roads, areas = os.path.join(folder, "cat001.mef"), os.path.join(folder, "cat013.mef")
    with open(areas, "rb") as f:
        whole_areas = f.read()

    def rename():
        os.rename(folder, folder + ".gone")
        return lambda: os.rename(folder + ".gone", folder)

    def delete():
        # Kept outside the folder: any name with ".mef" in it is a block file.
        away = os.path.join(copy, "cat001.away")
        os.rename(roads, away)
        return lambda: os.rename(away, roads)

    def cut():
        with open(areas, "wb") as f:
            f.write(whole_areas[:5000])

        def restore():
            with open(areas, "wb") as f:
                f.write(whole_areas)
        return restore
    rows = [(rename, folder + "/: data folder missing"),
            (delete, roads + ": category 1: block file missing"),
            (cut, areas + ": category 13: the plot table is cut short")]
    failures = []
    for damage, named in rows:
        restore = damage()
        tools = ("map-render", "map-view")
        outs = [os.path.join(copy, "nodata-%s.png" % tool) for tool in tools]
        for out in outs:
            if os.path.exists(out):
                os.remove(out)
        answers = runs(*[drawing(tool, os.path.join(copy, "style.xml"), atlas, out) for tool, out in zip(tools, outs)])
        for tool, out, done in zip(tools, outs, answers):
            lines = done.stderr.splitlines()
            if (done.returncode != 3 or not os.path.exists(out) or len(lines) != 1
                    or not lines[0].startswith("WRN ") or named not in lines[0]):
                failures.append("%s, %s: status %d, %r" % (tool, named, done.returncode, done.stderr))
        restore()
    return failures


def huge_icon(work):
    copy = os.path.join(work, "copy")
    shutil.copytree(sample.SAMPLE, copy)
    atlas = os.path.join(copy, "atlas.xml")
    with open(sample.ATLAS) as f:
        text = f.read().replace(sample.SAMPLE, copy)
    with open(atlas, "w") as f:
        f.write(text)
    failures = without_data(copy, atlas)
    office = [e for e in sample.manifest()["entities"]
              if e["category"] == 10 and e["class"] == 8 and e["osm"]["kind"] == "node"][0]
    centre = "%d,%d" % osm_census.read(sample.OSM)[0][str(office["osm"]["id"])]
    icon = os.path.join(copy, "images", "small", "poi", "c010_08.png")
    # Drawn at a street's view: the sample style shows points of interest below zoom 2000.
    for side, refused in ((4096, True), (512, False)):
        with open(icon, "wb") as f:
            f.write(red_png(side))
        out = os.path.join(work, "icon%d.png" % side)
        done = subprocess.run([sample.TOOL, "map-render", "--atlas", atlas, "--style", os.path.join(copy, "style.xml"),
                               "--size", "400x240", "--centre", centre, "--zoom", "1500", "--no-labels", "--out", out],
                              capture_output=True, text=True)
        lines = done.stderr.splitlines()
        warned = len(lines) == 1 and lines[0].startswith("WRN ") and icon in lines[0]
        red = (255, 0, 0) in set(Image.open(out).convert("RGB").getdata()) if done.returncode == 0 else None
        if done.returncode != 0 or warned != refused or (not refused and lines) or red == refused:
            failures.append("icon %d x %d: status %d, red drawn %s, %r" % (side, side, done.returncode, red,
                                                                            done.stderr))
    return failures


def without_fonts(work, write):
    """The command line drawing an atlas without "font_path", and the
    function giving the faults of what it did."""
    with open(sample.ATLAS) as f:
        text = f.read()
    start, end = text.index("<font_path>"), text.index("</font_path>") + len("</font_path>")
    atlas = write("nofont.xml", (text[:start] + text[end:]).encode())
    out = os.path.join(work, "nofont.png")
    return ["map-render", "--atlas", atlas, "--style", sample.STYLE, "--size", "800x480", "--centre",
            "34282066,169701430", "--zoom", "4000", "--out", out], lambda done: without_fonts_faults(done, out)


def without_fonts_faults(done, out):
    lines = done.stderr.splitlines()
    faces = sorted(line.split("can't retrieve font ")[-1] for line in lines)
    if done.returncode != 0 or not os.path.exists(out) or not all(line.startswith("WRN ") for line in lines) \
            or faces != ["DejaVu Sans, Book.", "Tahoma, Regular."]:
        return ["without font_path: status %d, %r" % (done.returncode, done.stderr)]
    return []


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        def write(name, data):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            return path
        with open(sample.STYLE, "rb") as f:
            cut_text = f.read()[:5000]
        cut = write("cut.xml", cut_text)
        # The parser meets the cut at the end of the text.
        cut_line = " at line %d" % (cut_text.count(b"\n") + 1)
        hello = write("hello.xml", b"hello\n")
        wrong = write("wrong.xml", b'<?xml version="1.0"?><wrong/>\n')
        rows = [(hello, sample.ATLAS, hello, "no /grinder/ordered_categories/category", ""),
                (wrong, sample.ATLAS, wrong, "no /grinder/ordered_categories/category", ""),
                (cut, sample.ATLAS, cut, "ill-formed XML: ", cut_line),
                (sample.STYLE, hello, hello, "no sheet", "")]
        # The refusals, the untouched sample, the widths and the atlas without
        # fonts in one run of the tool, each picture a file of its own.
        refusals = [(tool, row, os.path.join(work, "out%d.png" % k))
                    for k, (tool, row) in enumerate((tool, row) for tool in ("map-render", "map-view") for row in rows)]
        plain = os.path.join(work, "sample.png")
        width_lines, width_faults = widest_line(work, write)
        font_line, font_faults = without_fonts(work, write)
        answers = runs(*[drawing(tool, style, atlas, out) for tool, (style, atlas, _, _, _), out in refusals],
                       drawing("map-render", sample.STYLE, sample.ATLAS, plain), *width_lines, font_line)
        for (tool, (style, atlas, named, fault, ending), out), done in zip(refusals, answers):
            lines = done.stderr.splitlines()
            expected = "%s: %s: %s" % (tool, named, fault)
            if (done.returncode != 1 or len(lines) != 1 or not lines[0].startswith(expected)
                    or not lines[0].endswith(ending)):
                failures.append("%s %s: status %d, %r" % (tool, os.path.basename(named), done.returncode,
                                                          done.stderr))
            if os.path.exists(out):
                failures.append("%s %s: a picture was written" % (tool, os.path.basename(named)))
        done = answers[len(refusals)]
        if done.returncode != 0 or done.stderr:
            failures.append("the sample: status %d, %r" % (done.returncode, done.stderr))
        failures += width_faults(answers[len(refusals) + 1:len(refusals) + 1 + len(width_lines)])
        failures += huge_icon(work)
        failures += font_faults(answers[-1])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
