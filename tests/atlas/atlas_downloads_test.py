#!/usr/bin/python3
"""The atlas compiler over extracts as they are downloaded, small fixtures
written here, judged by oracles over the fixtures (shapely for the towns):

- towns: two villages whose municipal boundaries (admin_level 8) lie in a
  country called "Vaterland": the search's City/Region lists the two towns,
  a street is filed under each town whose boundary holds a part of it (one
  crossing the border under both), and row 0 of every table is empty; a routing point on an unnamed
  way has no name, one on a named way its street's name and town.
- a bounding-box cut: ways run out of the file's <bounds> to nodes the file
  lacks, one way has no node in it, one crosses 180 degrees of longitude,
  15 road ends meet at one junction, and the main place lies outside the
  bounds. It compiles; report.txt counts the cut ways and the way without
  nodes and names the way across 180 degrees and the junction, which is
  split in two junctions of at most 14 edge ends, joined by a connector,
  so that a route leads from each way to the next through it; the start
  view lies inside the bounds.
- failures: a full disk (a tmpfs of 1 MB, where user namespaces allow one,
  with an atlas cache of its own) and a SIGTERM early, midway and late in a
  compile end in one line "FILE: fault" with status 1 and leave the earlier atlas as it was, with no
  hidden folder beside it (a compile that ends before the signal leaves the
  new atlas whole). A compile killed by SIGKILL leaves its hidden folder,
  which the next compile into the same folder removes, never that of a
  compile still running; an output folder that cannot be made is named
  with the operating system's reason; a words index that ambrel-dev fails
  to build ends the compile in the tool's error text and one line naming
  the indexer and its status.
"""
import json
import math
import os
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from shapely.geometry import LineString, Polygon

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
MS = 3600000


def compile_osm(path, out):
    return subprocess.run(["/usr/bin/python3", COMPILER, path, out], env=dict(os.environ, PYTHONHASHSEED="1"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def ms(point):
    return tuple(int(v * MS + 0.5) for v in point)


def metres(a, b):
    """Haversine metres between two (lon, lat) points in degrees."""
    lon1, lat1, lon2, lat2 = (math.radians(v) for v in (a[0], a[1], b[0], b[1]))
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * 6380935.276 * math.asin(math.sqrt(h))


# --- Towns -----------------------------------------------------------------------

LAT, LON = 48.0, 11.0
TOWNS = {"Oberdorf": (LON, LON + 0.05), "Unterdorf": (LON + 0.05, LON + 0.1)}  # west and east halves
# (way id, name, (lon, lat) of its nodes): streets in either town, one named
# alike in both, one across the border (filed in both), unnamed.
STREETS = [(500, "Lindenweg", [(0.01, 0.01), (0.02, 0.012), (0.03, 0.01)]),
           (501, "Lindenweg", [(0.07, 0.02), (0.08, 0.022), (0.09, 0.02)]),
           (502, "Bachgasse", [(0.015, 0.03), (0.02, 0.035), (0.025, 0.04)]),
           (503, "Kirchplatz", [(0.06, 0.03), (0.065, 0.032), (0.07, 0.035)]),
           (504, "Grenzweg", [(0.045, 0.04), (0.056, 0.041), (0.058, 0.042)]),
           (505, None, [(0.03, 0.02), (0.035, 0.025), (0.04, 0.02)])]


def towns_fixture():
    """The extract and {town: shapely polygon}."""
    x, shapes, node = sample.Extract(), {}, [100]

    def ring(way_id, box):
        west, south, east, north = box
        corners = [(west, south), (east, south), (east, north), (west, north)]
        refs = [x.node(node[0] + k, lon, lat) for k, (lon, lat) in enumerate(corners)]
        node[0] += len(corners)
        x.way(way_id, refs + refs[:1])
        return Polygon(corners)

    ring(20, (LON - 0.01, LAT - 0.01, LON + 0.11, LAT + 0.06))
    x.relation(10, [20], type="boundary", boundary="administrative", admin_level="2", name="Vaterland")
    for k, (town, (west, east)) in enumerate(sorted(TOWNS.items())):
        shapes[town] = ring(21 + k, (west, LAT, east, LAT + 0.05))
        x.relation(11 + k, [21 + k], type="boundary", boundary="administrative", admin_level="8", name=town)
        x.node(1 + k, (west + east) / 2, LAT + 0.045, place="village", name=town)
    for way_id, name, points in STREETS:
        refs = [x.node(way_id * 10 + k, LON + dx, LAT + dy) for k, (dx, dy) in enumerate(points)]
        x.way(way_id, refs, highway="residential", **({"name": name} if name else {}))
    return x, shapes


def rows(path):
    """The rows of a relation file (ttr-rows): lists of the columns as
    printed, texts in quotes."""
    return [line.partition(":\t")[2].split("\t") for line in sample.tool("ttr-rows", path).splitlines()]


def towns(work, failures):
    x, shapes = towns_fixture()
    out = os.path.join(work, "towns")
    done = compile_osm(x.write(out + ".osm.bz2"), out)
    if done.returncode != 0:
        failures.append("towns: exit %d, %s" % (done.returncode, done.stderr))
        return
    atlas = os.path.join(out, "atlas.xml")
    folder = next(s.findtext("data_path") for s in ET.parse(atlas).getroot().iter("sheet")
                  if s.findtext("id") == "switzerland_ta")
    listed = sample.tool("search", "list", "--atlas", atlas, "area", "switzerland_ta", "--page-size", "50", "")
    names = sorted(line.split("\t")[1] for line in listed.splitlines() if line.startswith("!area,"))
    if names != sorted(TOWNS):
        failures.append("towns: City/Region lists %s, expected %s" % (names, sorted(TOWNS)))
    expected = set()
    for _, name, points in STREETS:
        line = LineString([(LON + dx, LAT + dy) for dx, dy in points])
        if name:
            expected.update((name, t) for t, shape in shapes.items() if shape.intersection(line).length > 0)
    streets = rows(os.path.join(folder, "street.ttr"))
    got = {(row[0].strip("'"), row[3].strip("'")) for row in streets[1:]}
    if got != expected:
        failures.append("towns: streets filed as %s, expected %s" % (sorted(got), sorted(expected)))
    for table in ("area", "street", "city", "poi"):
        first = rows(os.path.join(folder, table + ".ttr"))[0]
        if any(c.startswith("'") and c != "''" for c in first):
            failures.append("towns: row 0 of %s is %s, not empty" % (table, first))
    unnamed, named = STREETS[5][2][1], STREETS[2][2][1]
    snapped = sample.tool("route", "snap", "--atlas", atlas, "--style", os.path.join(out, "style.xml"),
                          *["%d,%d" % ms((LON + dx, LAT + dy)) for dx, dy in (unnamed, named)])
    names = [line.split("\t")[:2] for line in snapped.splitlines()]
    if names != [["", ""], ["Bachgasse", "Oberdorf"]]:
        failures.append("towns: routing points named %s, expected none, then Bachgasse in Oberdorf" % names)


# --- A bounding-box cut ---------------------------------------------------------

BOX = (47.0, 9.0, 47.02, 9.03)  # minlat, minlon, maxlat, maxlon
HUB = (9.015, 47.01)


def cut_fixture():
    """The extract (nodes outside BOX are left out, as a download does, but
    the ways keep them) and the oracle's counts."""
    x = sample.Extract(BOX)
    outside = 900000  # ids of nodes that lie outside the box: not written

    def inside(lon, lat):
        return BOX[1] <= lon <= BOX[3] and BOX[0] <= lat <= BOX[2]

    def refs_of(way_id, points):
        refs = []
        for k, (lon, lat) in enumerate(points):
            i = way_id * 10 + k
            refs.append(x.node(i, lon, lat) if inside(lon, lat) else outside + i)
        return refs

    hub = x.node(1, *HUB)
    x.node(2, 9.1, 47.1, place="city", name="Weitweg")  # the main place, outside the bounds
    x.node(3, 9.005, 47.005, place="village", name="Drinnen")
    ways = {
        # Leaves the box eastwards, and one that enters it from the north.
        30: [(9.02, 47.015), (9.025, 47.015), (9.04, 47.015), (9.05, 47.015)],
        31: [(9.01, 47.05), (9.01, 47.03), (9.01, 47.018), (9.012, 47.016)],
        # Entirely outside.
        32: [(9.2, 47.2), (9.21, 47.2)],
    }
    for way_id, points in ways.items():
        x.way(way_id, refs_of(way_id, points), highway="residential", name="Weg %d" % way_id)
    # A wood cut by the box's south edge: no area any more, but no refusal.
    x.way(33, refs_of(33, [(9.001, 47.001), (9.002, 46.99), (9.003, 47.001), (9.001, 47.001)]), landuse="forest")
    x.way(34, [x.node(341, 179.9, 10.0), x.node(342, -179.9, 10.0)], highway="residential")
    # Fifteen residential ways ending at the hub.
    for k in range(15):
        end = x.node(400 + k, HUB[0] + 0.004 * (k % 5 - 2), HUB[1] + 0.003 * (k // 5 + 1))
        x.way(40 + k, [hub, end], highway="residential")
    cut = sum(1 for points in ways.values() if any(inside(*p) for p in points)) + 1  # and the wood
    lost = sum(1 for points in ways.values() if not any(inside(*p) for p in points))
    return x, cut, lost


def bounding_box(work, failures):
    x, cut, lost = cut_fixture()
    out = os.path.join(work, "cut")
    done = compile_osm(x.write(out + ".osm.bz2"), out)
    if done.returncode != 0:
        failures.append("cut: exit %d, %s" % (done.returncode, done.stderr))
        return
    with open(os.path.join(out, "report.txt")) as f:
        report = f.read().splitlines()
    for line in ["ways cut at the extract's edge: %d" % cut, "ways without a node in the extract, left out: %d" % lost,
                 "way 34 left out: it crosses 180 degrees of longitude",
                 "node 1: 15 road edge ends meet there, more than 14: split into 2 junctions"]:
        if line not in report:
            failures.append("cut: report.txt lacks %r" % line)
    with open(os.path.join(out, "graph.json")) as f:
        graph = json.load(f)
    near_hub = [j for j, p in enumerate(graph["junctions"]) if abs(p[0] - ms(HUB)[0]) <= 5 and p[1] == ms(HUB)[1]]
    ends = [sum((e["from"] == j) + (e["to"] == j) for e in graph["edges"]) for j in near_hub]
    # The fifteen ways and the connector's two ends, at most 14 a junction.
    if sum(ends) != 17 or max(ends) > 14:
        failures.append("cut: edge ends at the hub's junctions %s, expected 17 in all, at most 14 each" % ends)
    # Every way at the hub stays routable: from each way's far end to the
    # next way's, through the hub.
    spokes = [x.points[400 + k] for k in range(15)]
    pairs = [("%.7f,%.7f" % (a[1], a[0]), "%.7f,%.7f" % (b[1], b[0])) for a, b in zip(spokes, spokes[1:] + spokes[:1])]
    planned = sample.planned_metres(os.path.join(out, "atlas.xml"), os.path.join(out, "style.xml"), 0, pairs)
    for (a, b), got in zip(zip(spokes, spokes[1:] + spokes[:1]), planned):
        expected = metres(a, HUB) + metres(HUB, b)
        if got is None or abs(got - expected) > 3:
            failures.append("cut: the route %s -> %s through the hub: %s m, expected %.0f m" % (a, b, got, expected))
    with open(os.path.join(out, "settings_def.xml")) as f:
        text = f.read()
    start = tuple(int(text.split("<%s>" % k)[1].split("<")[0]) for k in ("x", "y"))
    west, south = ms((BOX[1], BOX[0]))
    east, north = ms((BOX[3], BOX[2]))
    if not (west <= start[0] <= east and south <= start[1] <= north):
        failures.append("cut: the start view %s lies outside the bounds" % (start,))


# --- Failures --------------------------------------------------------------------

def leftovers(parent, expected):
    names = sorted(os.listdir(parent))
    return [] if names == expected else names


def earlier_atlas(parent):
    out = os.path.join(parent, "atlas")
    os.makedirs(out)
    with open(os.path.join(out, "atlas.xml"), "w") as f:
        f.write("<map/>\n")
    return out


def full_disk(work, failures, source):
    parent = os.path.join(work, "full")
    os.makedirs(parent)
    script = ('mount -t tmpfs -o size=1m tmpfs "$1" && mkdir "$1/atlas" && echo "<map/>" > "$1/atlas/atlas.xml" '
              '&& /usr/bin/python3 "$2" "$3" "$1/atlas"; status=$?; ls -A "$1"; cat "$1/atlas/atlas.xml"; '
              'exit $status')
    probe = subprocess.run(["unshare", "-rm", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        print("full disk: skipped, no user namespace for a tmpfs here")
        return
    # A cache of its own: what programs write onto a full disk must not
    # reach the build's shared cache, whatever they write.
    env = dict(os.environ, PYTHONHASHSEED="1", AMBREL_ATLAS_CACHE=os.path.join(work, "full-cache"))
    done = subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", parent, COMPILER, source], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    lines = done.stderr.splitlines()
    # The line names the file that could not be written, one in OUT, and
    # the operating system's reason.
    if (done.returncode != 1 or len(lines) != 1 or not lines[0].startswith(os.path.join(parent, "atlas"))
            or not lines[0].endswith(": No space left on device")):
        failures.append("full disk: exit %d, %r" % (done.returncode, done.stderr))
    if done.stdout != "atlas\n<map/>\n":
        failures.append("full disk: the tmpfs holds %r afterwards" % done.stdout)


def interrupted(work, failures, source):
    """SIGTERM after a tenth, half and nine tenths of a whole compile's
    time, measured here."""
    began = time.monotonic()
    whole = compile_osm(source, os.path.join(work, "whole"))
    took = time.monotonic() - began
    if whole.returncode != 0:
        failures.append("interrupted: the whole compile failed: %s" % whole.stderr)
        return
    for k, share in enumerate((0.1, 0.5, 0.9)):
        parent = os.path.join(work, "term%d" % k)
        out = earlier_atlas(parent)
        run = subprocess.Popen(["/usr/bin/python3", COMPILER, source, out], env=dict(os.environ, PYTHONHASHSEED="1"),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(took * share)
        run.send_signal(signal.SIGTERM)
        _, err = run.communicate(timeout=600)
        # On a busy machine the signal may come before the interpreter has
        # set the compiler's handler: the default action ends it before it
        # wrote anything, which must leave the earlier atlas just as well.
        if run.returncode in (1, -signal.SIGTERM):
            if run.returncode == 1 and err != "%s: interrupted\n" % source:
                failures.append("SIGTERM at %d%%: %r" % (share * 100, err))
            with open(os.path.join(out, "atlas.xml")) as f:
                if f.read() != "<map/>\n":
                    failures.append("SIGTERM at %d%%: the earlier atlas changed" % (share * 100))
        elif run.returncode != 0 or not os.path.exists(os.path.join(out, "manifest.json")):
            failures.append("SIGTERM at %d%%: exit %d, %r" % (share * 100, run.returncode, err))
        if leftovers(parent, ["atlas"]):
            failures.append("SIGTERM at %d%%: left %s" % (share * 100, leftovers(parent, ["atlas"])))


def hidden(parent):
    return sorted(name for name in os.listdir(parent) if name.startswith("."))


def killed(work, failures, source):
    """A compile killed (SIGKILL) leaves its hidden work folder; the next
    compile into the same OUT removes it, but never the work folder of a
    compile still running (here one stopped by SIGSTOP), which then
    completes."""
    parent = os.path.join(work, "killed")
    out = earlier_atlas(parent)
    env = dict(os.environ, PYTHONHASHSEED="1")

    def started():
        """A compile into OUT and its hidden folder, once it has one."""
        before = set(hidden(parent))
        run = subprocess.Popen(["/usr/bin/python3", COMPILER, source, out], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 120
        while run.poll() is None and time.monotonic() < deadline:
            made = set(hidden(parent)) - before
            if made:
                return run, made.pop()
            time.sleep(0.01)
        return run, None

    run, left = started()
    run.kill()
    run.communicate()
    if left is None or hidden(parent) != [left]:
        failures.append("killed: hidden folders %s after SIGKILL (the compile ended %s)" % (
            hidden(parent), run.returncode))
    stopped, working = started()
    if working is None:
        failures.append("killed: the second compile made no hidden folder")
        stopped.kill()
        stopped.communicate()
        return
    stopped.send_signal(signal.SIGSTOP)
    again = compile_osm(source, out)
    if again.returncode != 0 or hidden(parent) != [working]:
        failures.append("killed: next compile exit %d %r, hidden folders %s, expected only %s" % (
            again.returncode, again.stderr, hidden(parent), working))
    stopped.send_signal(signal.SIGCONT)
    _, err = stopped.communicate(timeout=600)
    if stopped.returncode != 0 or hidden(parent) or not os.path.exists(os.path.join(out, "manifest.json")):
        failures.append("killed: the stopped compile ended %d %r, hidden folders %s" % (
            stopped.returncode, err, hidden(parent)))


def unmakeable(work, failures, source):
    """An OUT whose folder cannot be made is named with the reason."""
    blocker = os.path.join(work, "a-file")
    with open(blocker, "w") as f:
        f.write("x")
    for out, named, reason in ((os.path.join(blocker, "atlas"), blocker, "File exists"),
                               ("/proc/atlas", "/proc/atlas", "No such file or directory")):
        done = compile_osm(source, out)
        if done.returncode != 1 or done.stderr.splitlines() != ["%s: %s" % (named, reason)]:
            failures.append("%s: exit %d, %r" % (out, done.returncode, done.stderr))


INDEXER_STAND_IN = """#!/usr/bin/python3
import subprocess, sys
lines = sys.stdin.read().splitlines(True)
lines[1] = lines[1].replace("\\tNAME\\t", "\\tNO_SUCH_COLUMN\\t")
sys.exit(subprocess.run([%r] + sys.argv[1:], input="".join(lines).encode()).returncode)
"""


def failing_index(work, failures, source):
    """The words index of the second relation file fails (ambrel-dev asked
    for a column the file lacks, through a stand-in): the compile ends in
    the tool's error text and the line naming the indexer and that line's
    status, with status 1 and the earlier atlas as it was."""
    parent = os.path.join(work, "index")
    out = earlier_atlas(parent)
    indexer = os.path.join(work, "indexer")
    with open(indexer, "w") as f:
        f.write(INDEXER_STAND_IN % sample.TOOL)
    os.chmod(indexer, 0o755)
    done = subprocess.run(["/usr/bin/python3", COMPILER, source, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, env=dict(os.environ, PYTHONHASHSEED="1", AMBREL_DEV_TOOL=indexer))
    lines = done.stderr.splitlines()
    if (done.returncode != 1 or not lines or lines[-1] != "%s: indexer ended with status 1" % out
            or "NO_SUCH_COLUMN" not in done.stderr or any(line.startswith("end ") for line in lines)):
        failures.append("failing index: exit %d, %r" % (done.returncode, done.stderr))
    if leftovers(parent, ["atlas"]) or open(os.path.join(out, "atlas.xml")).read() != "<map/>\n":
        failures.append("failing index: left %s beside the earlier atlas or changed it" % leftovers(parent, ["atlas"]))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        towns(work, failures)
        bounding_box(work, failures)
        source = os.path.join(work, "towns.osm.bz2")
        full_disk(work, failures, source)
        killed(work, failures, source)
        unmakeable(work, failures, source)
        failing_index(work, failures, source)
        interrupted(work, failures, source)
    for f in failures:
        print(f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
