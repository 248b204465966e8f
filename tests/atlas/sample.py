"""What the sample atlas's tests share: where the atlas, its extract and the
tool are, how to run the tool and read the manifest, and small extracts
written for the compiler."""
import bz2
import json
import math
import os
import re
import subprocess
import tempfile
import xml.etree.ElementTree as ET

SAMPLE = os.environ["AMBREL_SAMPLE_DIR"]
OSM = os.environ["AMBREL_SAMPLE_OSM"]
TOOL = os.environ["AMBREL_DEV_TOOL"]
SOURCE = os.environ["AMBREL_SOURCE_DIR"]
ATLAS = os.path.join(SAMPLE, "atlas.xml")
STYLE = os.path.join(SAMPLE, "style.xml")
SHEET = 78
MAS = 4.84813681109536e-9  # radians per millisecond of arc


def report(failures):
    """Prints each failure and their count; the test's exit status."""
    for line in failures:
        print(line)
    print("%d failures" % len(failures))
    return 1 if failures else 0


def tool(*args):
    """The tool's standard output; fails the test on a non-zero exit."""
    done = subprocess.run([TOOL] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert done.returncode == 0, "%s: %s" % (" ".join(args), done.stderr.decode())
    return done.stdout.decode("utf-8")


def batch(*lines):
    """[(exit code, standard output, standard error)] of each command line (a
    list of words), all run by one process of the tool."""
    escape = str.maketrans({"\\": "\\\\", "\t": "\\t", "\n": "\\n"})
    text = "".join("\t".join(word.translate(escape) for word in words) + "\n" for words in lines)
    done = subprocess.run([TOOL, "batch", "-"], input=text.encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    outputs, errors = answers(done.stdout.decode("utf-8")), answers(done.stderr.decode("utf-8", "replace"))
    assert len(outputs) == len(lines) == len(errors), "batch of %d lines: %s" % (len(lines), done.stderr.decode())
    return [(code, out, error) for (code, out), (_, error) in zip(outputs, errors)]


def tools(*lines):
    """The tool's standard output for each command line (a list of words),
    all run by one process of the tool; fails the test, naming the line and
    its error text, on the first line that exits non-zero."""
    return [output(words, answer) for words, answer in zip(lines, batch(*lines))]


def output(words, answer):
    """The standard output of a batch's answer to the command line `words`;
    fails the test, naming the line and its error text, when it exited
    non-zero."""
    code, out, error = answer
    assert code == 0, "%s: %s" % (" ".join(words), error)
    return out


def answers(text):
    """[(code, text)] of a batch's stream: each line's text is followed by
    a line "end CODE"."""
    out = []
    start = 0
    for end in re.finditer(r"^end (-?\d+)\n", text, re.MULTILINE):
        out.append((int(end.group(1)), text[start:end.start()]))
        start = end.end()
    return out


def miller(point):
    """The map plane's Miller projection of a point in ms of arc."""
    lon, lat = point[0] * MAS, point[1] * MAS
    return (math.floor(lon * 6380935.276 + 0.5),
            math.floor(math.log(math.tan(0.4 * lat + 0.78539816339745)) * 7976169.095 + 0.5))


def planned_metres(atlas, style, route_type, pairs):
    """`route plan`'s metres of the route between each (from, to) pair of
    places ("LAT,LON"), None where it plans none; fails the test when the
    tool answers fewer routes."""
    with tempfile.TemporaryDirectory() as work:
        listed = os.path.join(work, "pairs")
        with open(listed, "w") as f:
            f.write("".join("%s %s\n" % pair for pair in pairs))
        run = subprocess.run([TOOL, "route", "plan", "--atlas", atlas, "--style", style, "--type", str(route_type),
                              "--pairs", listed], capture_output=True, text=True)
    outputs = run.stdout.split("end\n")[:len(pairs)]
    assert len(outputs) == len(pairs), "route plan: %d routes for %d pairs: %s" % (len(outputs), len(pairs),
                                                                                  run.stderr)
    found = [re.search(r"^route (\d+) m", out, re.M) for out in outputs]
    return [int(f.group(1)) if f else None for f in found]


def degrees(point):
    """"LAT,LON" of a point in ms of arc (x, y)."""
    return "%.7f,%.7f" % (point[1] / 3600000.0, point[0] / 3600000.0)


def manifest():
    with open(os.path.join(SAMPLE, "manifest.json")) as f:
        return json.load(f)


def osm_id(entity):
    """The census's id text of a manifest entity."""
    osm = entity["osm"]
    if entity["category"] == 1:
        return "way:%d:%d:%d" % (osm["id"], osm["first_node"], osm["last_node"])
    return "%s:%d" % (osm["kind"], osm["id"])


def parse_entities(text):
    """`map load` lines: [((category, sheet, plot, entity), class, flags, points)]."""
    out = []
    for line in text.splitlines():
        if not line.startswith("id "):
            continue
        words = line.split()
        ids = tuple(int(w) for w in words[1:5])
        points = [tuple(int(v) for v in p.split(",")) for p in words[words.index("points") + 1:]]
        out.append((ids, int(words[6]), int(words[8], 16), points))
    return out


def reduced_style(path, source=STYLE):
    """A copy of the style `source` at `path` with category 1's main drawers
    only (and the page as it was); answers
    {class: (fill, frame, width at zoom 1000, width minimum, shrinking)}."""
    root = ET.parse(source).getroot()
    grinder = root.find("grinder")
    ordered = grinder.find("ordered_categories")
    drawers = {}
    for category in list(ordered):
        if category.findtext("num_id") != "1":
            ordered.remove(category)
            continue
        for model in category.findall("model"):
            for drawer in model.findall("drawer"):
                if drawer.findtext("purpose", "main") != "main":
                    model.remove(drawer)
                    continue
                step = drawer.find("line_drawer")
                drawers[int(model.findtext("index"))] = (
                    int(step.findtext("fill_color"), 16), int(step.findtext("frame_color"), 16),
                    int(step.findtext("line_width")), int(step.findtext("line_width_min", "1")),
                    int(step.findtext("size_shrinking", "50")))
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)
    return drawers


def shrunk(zoom, base, minimum, shrinking):
    """A drawer's width at the zoom, as the renderer shrinks it."""
    size = math.floor(base * ((100 - shrinking) * 0.01) ** ((math.log(zoom) - math.log(1000)) / math.log(2)) + 0.5)
    return max(minimum, size)


class Extract:
    """An OSM document under construction, within the file's <bounds>
    (south, west, north, east in degrees) when given; node positions in
    degrees. A tag key "addr_..." is written "addr:..."."""

    def __init__(self, bounds=None):
        self.parts, self.points = [], {}
        if bounds is not None:
            self.parts.append('<bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>' % bounds)

    def node(self, i, lon, lat, **tags):
        self.points[i] = (lon, lat)
        self.parts.append('<node id="%d" lat="%.7f" lon="%.7f">%s</node>' % (i, lat, lon, self.tags(tags)))
        return i

    def way(self, i, refs, **tags):
        self.parts.append('<way id="%d">%s%s</way>' % (i, "".join('<nd ref="%d"/>' % r for r in refs),
                                                       self.tags(tags)))
        return i

    def relation(self, i, ways, **tags):
        """A relation of the ways `ways`, each in the role "outer"."""
        self.parts.append('<relation id="%d">%s%s</relation>' % (
            i, "".join('<member type="way" ref="%d" role="outer"/>' % w for w in ways), self.tags(tags)))

    @staticmethod
    def tags(tags):
        return "".join('<tag k="%s" v="%s"/>' % (k.replace("_", ":") if k.startswith("addr_") else k, v)
                       for k, v in sorted(tags.items()))

    def write(self, path):
        text = '<?xml version="1.0"?><osm version="0.6">%s</osm>' % "".join(self.parts)
        with open(path, "wb") as f:
            f.write(bz2.compress(text.encode()))
        return path
