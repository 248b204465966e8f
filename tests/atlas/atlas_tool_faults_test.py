#!/usr/bin/python3
"""map-render and map-view refuse documents they cannot draw from: a style
"hello", a style that is another document, a style cut short, an atlas
"hello" each give exactly one line "<tool>: <file>: <fault>" (for XML the
reader's failure class), status 1 and no picture; the untouched sample
draws with status 0 and nothing on standard error. A line width of 10^9 in
a style copy reads as 256: one WRN naming the file, category and class, and
the picture equals the one drawn with 256."""
import os
import subprocess
import sys
import tempfile

import sample


def run(tool, style, atlas, out):
    if tool == "map-render":
        args = ["map-render", "--atlas", atlas, "--style", style, "--size", "200x120", "--out", out]
    else:
        args = ["map-view", "--atlas", atlas, "--style", style, "--settings",
                os.path.join(sample.SAMPLE, "settings_def.xml"), "--size", "200x120", "--out", out]
    return subprocess.run([sample.TOOL] + args, capture_output=True, text=True)


def widest_line(work, write):
    """The primary road's line width 10^9 against 256."""
    with open(sample.STYLE, "rb") as f:
        text = f.read()
    primary = b"<line_width>30</line_width>"
    if text.count(primary) != 1:
        return ["the style's primary road has no width 30"]
    pictures, errors = [], []
    for width in (b"1000000000", b"256"):
        style = write("width%s.xml" % width.decode(), text.replace(primary, b"<line_width>%s</line_width>" % width))
        pictures.append(os.path.join(work, "width%s.png" % width.decode()))
        done = subprocess.run([sample.TOOL, "map-render", "--atlas", sample.ATLAS, "--style", style, "--size",
                               "800x480", "--centre", "34282066,169701430", "--zoom", "4000", "--no-labels",
                               "--out", pictures[-1]], capture_output=True, text=True)
        errors.append(done.stderr.splitlines())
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


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        def write(name, data):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            return path
        with open(sample.STYLE, "rb") as f:
            cut = write("cut.xml", f.read()[:5000])
        hello = write("hello.xml", b"hello\n")
        wrong = write("wrong.xml", b'<?xml version="1.0"?><wrong/>\n')
        rows = [(hello, sample.ATLAS, hello, "no /grinder/ordered_categories/category"),
                (wrong, sample.ATLAS, wrong, "no /grinder/ordered_categories/category"),
                (cut, sample.ATLAS, cut, "ill-formed XML: "),
                (sample.STYLE, hello, hello, "no sheet")]
        out = os.path.join(work, "out.png")
        for tool in ("map-render", "map-view"):
            for style, atlas, named, fault in rows:
                done = run(tool, style, atlas, out)
                lines = done.stderr.splitlines()
                expected = "%s: %s: %s" % (tool, named, fault)
                if done.returncode != 1 or len(lines) != 1 or not lines[0].startswith(expected):
                    failures.append("%s %s: status %d, %r" % (tool, os.path.basename(named), done.returncode,
                                                              done.stderr))
                if os.path.exists(out):
                    failures.append("%s %s: a picture was written" % (tool, os.path.basename(named)))
                    os.remove(out)
        done = run("map-render", sample.STYLE, sample.ATLAS, out)
        if done.returncode != 0 or done.stderr:
            failures.append("the sample: status %d, %r" % (done.returncode, done.stderr))
        failures += widest_line(work, write)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
