#!/usr/bin/python3
"""Extracts without municipal boundaries, as a bounding-box download gives
them, the oracle plain distances over the fixture:

- places: two villages inside the file's bounds, a hamlet between them
  and the main city outside: City/Region lists the two villages, every
  street row is filed under the village nearest its edge's middle point,
  never under the city outside. An address whose street ("Grenz-Weg") is
  spelt otherwise than a road 60 m away in the other village's area joins
  that road: the search walk finds its number there, within 5 m of its
  point; one whose street no road bears is left out, and report.txt counts
  both joins and names the one left out.
- no place at all: the one area is the atlas's caption (--name), not the
  file's name."""
import math
import os
import subprocess
import sys
import tempfile

import atlas_search_walk_test as walks
import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
LAT = 47.0
BOUNDS = (46.99, 8.99, 47.02, 9.03)  # minlat, minlon, maxlat, maxlon
VILLAGES = {"Westdorf": (9.000, LAT), "Ostdorf": (9.020, LAT)}
# (name, points as (lon, lat)); none meets another.
STREETS = [("Kirchgasse", [(8.998, 47.002), (9.000, 47.003), (9.002, 47.004)]),
           ("Bachweg", [(9.003, 46.998), (9.005, 46.997), (9.007, 46.996)]),
           ("Grenzweg", [(9.006, 47.006), (9.011, 47.006), (9.016, 47.006)]),
           ("Seestrasse", [(9.018, 46.995), (9.021, 46.994), (9.024, 46.993)]),
           ("Hauptstrasse", [(9.0005, 47.012), (9.0008, 47.013), (9.001, 47.014)]),
           ("Hauptstrasse", [(9.019, 47.012), (9.019, 47.013), (9.019, 47.014)])]
GRENZ_ADDRESS = (9.006, 47.0065)  # 56 m north of the Grenzweg's west end, nearer Westdorf


def metres(a, b):
    east = math.cos(math.radians(LAT)) * 111195.0
    return math.hypot((a[0] - b[0]) * east, (a[1] - b[1]) * 111195.0)


def fixture(places):
    x = sample.Extract(bounds=BOUNDS)
    ids = iter(range(1, 1000))
    if places:
        for name, (lon, lat) in VILLAGES.items():
            x.node(next(ids), lon, lat, place="village", name=name)
        x.node(next(ids), 9.010, 46.999, place="hamlet", name="Weiler")
        x.node(next(ids), 9.2, LAT, place="city", name="Grossstadt", population="50000")  # outside the bounds
    for name, points in STREETS:
        refs = [x.node(next(ids), lon, lat) for lon, lat in points]
        x.way(next(ids), refs, highway="residential", name=name)
    x.node(next(ids), *GRENZ_ADDRESS, addr_street="Grenz-Weg", addr_housenumber="7")
    x.node(next(ids), 9.025, 47.018, addr_street="Fernweg", addr_housenumber="1")
    return x


def compiled(work, name, places, *options):
    out = os.path.join(work, name)
    done = subprocess.run(["/usr/bin/python3", COMPILER, *options,
                           fixture(places).write(os.path.join(work, name + ".osm.bz2")), out],
                          capture_output=True, text=True, env=dict(os.environ, PYTHONHASHSEED="1"))
    assert done.returncode == 0, "%s: exit %d, %s" % (name, done.returncode, done.stderr)
    with open(os.path.join(out, "report.txt"), encoding="utf-8") as f:
        return out, f.read().splitlines()


def rows(path):
    return [line.partition(":\t")[2].split("\t") for line in sample.tool("ttr-rows", path).splitlines()]


def data_folder(out):
    return next(os.path.join(out, name) for name in os.listdir(out) if os.path.exists(os.path.join(out, name,
                                                                                                  "street.ttr")))


def areas_and_streets(out):
    folder = data_folder(out)
    areas = sorted(row[0].strip("'") for row in rows(os.path.join(folder, "area.ttr"))[1:])
    streets = sorted((row[0].strip("'"), row[3].strip("'")) for row in rows(os.path.join(folder, "street.ttr"))[1:])
    return areas, streets


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        os.environ["XDG_CONFIG_HOME"] = work
        out, report = compiled(work, "villages", True)
        areas, streets = areas_and_streets(out)
        expected = sorted({(name, min(VILLAGES, key=lambda v: metres(VILLAGES[v], points[len(points) // 2])))
                           for name, points in STREETS})
        if areas != sorted(VILLAGES) or streets != expected:
            failures.append("villages: areas %s, streets %s; expected %s, %s" % (areas, streets, sorted(VILLAGES),
                                                                                  expected))
        joins = [line for line in report if line.startswith("addresses joined")]
        if joins != ["addresses joined to their street: 0 by name, 0 normalised in their municipality, "
                     "1 normalised within 100 m; 1 left out"]:
            failures.append("villages: report counts %s" % joins)
        left = [line for line in report if line.startswith("address left out")]
        if len(left) != 1 or '"Fernweg" 1' not in left[0]:
            failures.append("villages: report lists as left out %s" % left)
        atlas = os.path.join(out, "atlas.xml")
        steps = ["event:8", "type:Ostdorf", "pick:Ostdorf", "type:Grenzweg", "pick:Grenzweg", "type:7"]
        pages = walks.walked(sample.tool("search", "walk", "--atlas", atlas, "--style", os.path.join(out, "style.xml"),
                                         *steps))
        keys = [key for key, text in pages[-1]["rows"] if text == "7"]
        if len(keys) != 1:
            failures.append("villages: Grenzweg, Ostdorf lists %s for 7" % pages[-1]["rows"])
        else:
            chosen = walks.walked(sample.tool("search", "walk", "--atlas", atlas, "--style",
                                              os.path.join(out, "style.xml"), *steps, "choose:" + keys[0]))
            built = [page for page in chosen if page["built"] is not None]
            at = (round(GRENZ_ADDRESS[0] * 3600000), round(GRENZ_ADDRESS[1] * 3600000))
            if len(built) != 1 or walks.distance_m(built[0]["position"], at) > 5:
                failures.append("villages: Grenzweg 7 chosen at %s, its point %s" % (
                    [page.get("position") for page in built], at))

        out, report = compiled(work, "noplaces", False, "--name", "Testland")
        areas, streets = areas_and_streets(out)
        if areas != ["Testland"] or {area for _, area in streets} != {"Testland"}:
            failures.append("no places: areas %s, streets %s" % (areas, streets))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
