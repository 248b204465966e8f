"""What the sample atlas's tests share: where the atlas, its extract and the
tool are, and how to run the tool and read the manifest."""
import json
import math
import os
import subprocess

SAMPLE = os.environ["AMBREL_SAMPLE_DIR"]
OSM = os.environ["AMBREL_SAMPLE_OSM"]
TOOL = os.environ["AMBREL_DEV_TOOL"]
SOURCE = os.environ["AMBREL_SOURCE_DIR"]
ATLAS = os.path.join(SAMPLE, "atlas.xml")
STYLE = os.path.join(SAMPLE, "style.xml")
SHEET = 78
MAS = 4.84813681109536e-9  # radians per millisecond of arc


def tool(*args):
    """The tool's standard output; fails the test on a non-zero exit."""
    done = subprocess.run([TOOL] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert done.returncode == 0, "%s: %s" % (" ".join(args), done.stderr.decode())
    return done.stdout.decode("utf-8")


def miller(point):
    """The map plane's Miller projection of a point in ms of arc."""
    lon, lat = point[0] * MAS, point[1] * MAS
    return (math.floor(lon * 6380935.276 + 0.5),
            math.floor(math.log(math.tan(0.4 * lat + 0.78539816339745)) * 7976169.095 + 0.5))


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
