#!/usr/bin/python3
"""The atlas compiler over extracts of other places, small fixtures written
here with the speeds and classes OpenStreetMap's car rules give them:

- a chain of ways, one per standard car road class and link, some with a
  maxspeed in km/h or mph or one that is no speed, beside every railway
  line kind, a city, a town, a postcode 10115 and tag values the compiler
  has no category for. Each way is an entity of its class in `map load`,
  drawn in its class's colour at its middle, and the shortest route along
  the chain drives each road at its speed; report.txt names every dropped
  value with its count; the atlas is captioned after the city and starts
  there; the postcode and the city are listed by the search.
- an extract without a named road (nor a place): `route plan` between two
  coordinates finds its route; the atlas is captioned after the file.
- an extract 600 km wide (a motorway with side roads) compiles within
  2 GB (/usr/bin/time's maximum resident set) and routes from end to end
  over the motorway's length.
"""
import json
import math
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from PIL import Image

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
MAP = "78"
LAT, LON, STEP = 50.0, 10.0, 0.014  # the chain runs east along 50 N, a way per STEP degrees
RADIUS = 6380935.276

# (highway, extra tags, drawn class of category 1, km/h)
CHAIN = [("motorway", {}, 8, 120), ("motorway_link", {}, 8, 60), ("trunk", {}, 7, 100), ("trunk_link", {}, 7, 60),
         ("primary", {}, 6, 80), ("primary_link", {}, 6, 80), ("secondary", {}, 5, 80),
         ("secondary_link", {}, 5, 80), ("tertiary", {}, 4, 70), ("tertiary_link", {}, 4, 70),
         ("unclassified", {}, 3, 60), ("road", {}, 3, 60), ("residential", {"name": "Hauptstrasse"}, 2, 30),
         ("residential", {"maxspeed": "25 mph"}, 2, 40), ("living_street", {}, 1, 30), ("service", {}, 0, 20),
         ("secondary", {"maxspeed": "60 km/h"}, 5, 60), ("primary", {"maxspeed": "100"}, 6, 100),
         ("unclassified", {"maxspeed": "signals"}, 3, 60)]
# (railway, drawn class of category 3)
RAILS = [("rail", 0), ("narrow_gauge", 1), ("light_rail", 2), ("subway", 3), ("tram", 4), ("monorail", 5),
         ("funicular", 6)]
DROPPED = ["dropped highway=proposed: 1 way", "dropped maxspeed=signals: 1 road way",
           "dropped place=country: 1 node", "dropped railway=abandoned: 2 ways"]


def ms(degrees):
    return math.floor(degrees * 3600000 + 0.5)


def metres(a, b):
    """Haversine distance of two (lon, lat) points in degrees."""
    lon1, lat1, lon2, lat2 = (math.radians(v) for v in (a[0], a[1], b[0], b[1]))
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * RADIUS * math.asin(math.sqrt(h))


def every_class():
    """The chain (way 100 + k from node 1000 + 2k over 1001 + 2k), the
    railways (way 200 + k along 50.01 N) and the places and dropped values;
    answers the extract and {way id: (its nodes, what it stands for)}."""
    x, ways = sample.Extract(), {}
    for k, (highway, extra, cls, speed) in enumerate(CHAIN):
        refs = [x.node(1000 + 2 * k + j, LON + STEP * (k + j / 2), LAT) for j in (0, 1, 2)]
        x.way(100 + k, refs, highway=highway, **extra)
        ways[100 + k] = (refs, (1, cls, speed))
    for k, (railway, cls) in enumerate(RAILS):
        refs = [x.node(3000 + 3 * k + j, LON + STEP * (k + j / 2), LAT + 0.01) for j in (0, 1, 2)]
        x.way(200 + k, refs, railway=railway)
        ways[200 + k] = (refs, (3, cls, None))
    x.node(1, LON + 0.05, LAT + 0.02, place="city", name="Grossstadt", population="1200000")
    x.node(2, LON + 0.10, LAT + 0.02, place="town", name="Kleinstadt")
    x.node(3, LON, LAT + 0.03, place="country", name="Land")
    x.node(4, LON + STEP * 12.5, LAT + 0.0005, addr_postcode="D-10115", addr_street="Hauptstrasse",
           addr_housenumber="1")
    refs = [x.node(5000 + j, LON + 0.01 * j, LAT - 0.01) for j in range(2)]
    x.way(300, refs, highway="proposed")
    x.way(303, [], addr_postcode="10117")  # a way without nodes has no place to put it
    for j in range(2):
        refs = [x.node(5100 + 2 * j + i, LON + 0.01 * i, LAT - 0.02 - 0.01 * j) for i in range(2)]
        x.way(301 + j, refs, railway="abandoned")
    return x, ways


def compile_osm(path, out):
    env = dict(os.environ, PYTHONHASHSEED="1")
    return subprocess.run(["/usr/bin/time", "-f", "maxrss %M", "/usr/bin/python3", COMPILER, path, out], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def style_fills(style):
    """{(category, class): fill colour (r, g, b)} of the main line drawers."""
    out = {}
    for category in ET.parse(style).getroot().iter("category"):
        for model in category.iter("model"):
            fill = model.findtext("drawer/line_drawer/fill_color")
            if fill:
                out[(int(category.findtext("num_id")), int(model.findtext("index")))] = tuple(
                    int(fill[i:i + 2], 16) for i in (0, 2, 4))
    return out


def check_every_class(work, failures):
    x, ways = every_class()
    out = os.path.join(work, "classes")
    done = compile_osm(x.write(os.path.join(work, "classes.osm.bz2")), out)
    if done.returncode != 0:
        failures.append("every class: exit %d, %s" % (done.returncode, done.stderr))
        return
    atlas, style = os.path.join(out, "atlas.xml"), os.path.join(out, "style.xml")
    with open(os.path.join(out, "report.txt")) as f:
        report = f.read().splitlines()
    if sorted(line for line in report if line.startswith("dropped ")) != DROPPED:
        failures.append("report: dropped lines %s" % [line for line in report if line.startswith("dropped ")])

    # In the atlas: each way one entity of its category and class, along its points.
    xs = [ms(p[0]) for p in x.points.values()]
    ys = [ms(p[1]) for p in x.points.values()]
    # The loads, the pictures and the searches in one run of the tool.
    loads = [["map", "load", "--atlas", atlas, "--style", style, "--rect",
              "%d,%d,%d,%d" % (min(xs) - 1000, min(ys) - 1000, max(xs) + 1000, max(ys) + 1000), "--zoom", "4000",
              "--cat", category] for category in ("1", "3", "21")]
    pictures = []
    for way_id, (refs, _) in sorted(ways.items()):
        middle = x.points[refs[1]]
        pictures.append(["map-render", "--atlas", atlas, "--style", style, "--size", "41x41", "--centre",
                         "%d,%d" % (ms(middle[0]), ms(middle[1])), "--zoom", "2000", "--no-labels", "--out",
                         os.path.join(work, "way%d.png" % way_id)])
    searches = (("pcd", "10", "10115"), ("city", "Gross", "Grossstadt"))
    outputs = sample.tools(*loads, *pictures,
                           *[["search", "list", "--atlas", atlas, table, "switzerland_ta", text]
                             for table, text, _ in searches])
    loaded = []
    for out in outputs[:len(loads)]:
        loaded += sample.parse_entities(out)
    by_points = {(ids[0], tuple(points)): (ids, cls) for ids, cls, _, points in loaded}
    keys = {}
    for way_id, (refs, (category, cls, _)) in sorted(ways.items()):
        points = tuple((ms(x.points[r][0]), ms(x.points[r][1])) for r in refs)
        found = by_points.get((category, points))
        if found is None or found[1] != cls:
            failures.append("way %d: loaded as %s, expected category %d class %d" % (way_id, found, category, cls))
        else:
            keys[(found[0][2], found[0][3])] = way_id
    city = [(cls, points) for (category, _, _, _), cls, _, points in loaded if category == 21]
    if (4, [(ms(x.points[1][0]), ms(x.points[1][1]))]) not in city:
        failures.append("the city: places loaded %s" % city)

    # Drawn: the class's fill at the way's middle.
    fills = style_fills(style)
    for way_id, (refs, (category, cls, _)) in sorted(ways.items()):
        png = os.path.join(work, "way%d.png" % way_id)
        picture = Image.open(png).convert("RGB")
        near = {picture.getpixel((20 + dx, 20 + dy)) for dx in range(-2, 3) for dy in range(-2, 3)}
        if fills.get((category, cls)) not in near:
            failures.append("way %d: %s not drawn at its middle (%s)" % (way_id, fills.get((category, cls)), near))

    # Routed at its speed: the chain from its first way's start to its last way's end.
    ends = {w: k for k, w in keys.items()}
    first, last = ends.get(100), ends.get(100 + len(CHAIN) - 1)
    if first is None or last is None:
        return
    route = sample.tool("route", "compute", "--atlas", atlas, "--type", "0", "--vehicle", "0",
                        "%s:%d:%d:0@0" % ((MAP,) + first), "%s:%d:%d:0@1" % ((MAP,) + last))
    driven = {}
    for line in route.splitlines():
        _, plot, entity, _, length, time = (int(v) for v in line.split())
        driven[keys.get((plot, entity))] = (length, time)
    if sorted(driven, key=str) != [100 + k for k in range(len(CHAIN))]:
        failures.append("route: ways %s, expected the chain" % sorted(driven, key=str))
    for k, (highway, extra, _, speed) in enumerate(CHAIN):
        length, time = driven.get(100 + k, (0, 0))
        refs = ways[100 + k][0]
        expected = metres(x.points[refs[0]], x.points[refs[1]]) + metres(x.points[refs[1]], x.points[refs[2]])
        got = length * 3600.0 / time if time else 0
        if abs(length - expected) > 0.005 * expected or abs(got - speed) > 0.005 * speed:
            failures.append("%s %s: %d m at %.1f km/h, expected %.0f m at %d" % (highway, extra, length, got,
                                                                               expected, speed))

    # Caption, start view and search.
    caption = [s.findtext("caption") for s in ET.parse(atlas).getroot().iter("sheet")
               if s.findtext("id") == "switzerland_ta"]
    app = ET.parse(os.path.join(out, "settings_def.xml")).getroot().find("APP")
    start = (int(app.findtext("x")), int(app.findtext("y")))
    if caption != ["Grossstadt"] or start != (ms(x.points[1][0]), ms(x.points[1][1])):
        failures.append("caption %s and start %s: expected the city's" % (caption, start))
    for (table, text, name), out in zip(searches, outputs[len(loads) + len(pictures):]):
        rows = [line.split("\t")[1] for line in out.splitlines() if "\t" in line]
        if rows != [name]:
            failures.append("search %s %r: %s" % (table, text, rows))


def check_unnamed(work, failures):
    """Two unnamed residential ways meeting at a corner: a route between
    their far ends."""
    x = sample.Extract()
    x.node(1, 9.50, 47.10)
    x.node(2, 9.51, 47.10)
    x.node(3, 9.51, 47.11)
    x.way(10, [1, 2], highway="residential")
    x.way(11, [2, 3], highway="residential")
    out = os.path.join(work, "unnamed")
    done = compile_osm(x.write(os.path.join(work, "unnamed.osm.bz2")), out)
    if done.returncode != 0:
        failures.append("unnamed: exit %d, %s" % (done.returncode, done.stderr))
        return
    plan = subprocess.run([sample.TOOL, "route", "plan", "--atlas", os.path.join(out, "atlas.xml"), "--style",
                           os.path.join(out, "style.xml"), "47.1000,9.5010", "47.1090,9.5100"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if plan.returncode != 0 or "ERR " in plan.stderr or "\nroute " not in plan.stdout:
        failures.append("unnamed: route plan exit %d, %r %r" % (plan.returncode, plan.stdout, plan.stderr))
    caption = [s.findtext("caption") for s in ET.parse(os.path.join(out, "atlas.xml")).getroot().iter("sheet")
               if s.findtext("id") == "switzerland_ta"]
    if caption != ["unnamed"]:
        failures.append("unnamed: caption %s, not the file's name" % caption)


def check_wide(work, failures):
    """A motorway from 5.5 E to 14.5 E along 50.7 N (635 km) crossed at
    10 E by a primary road from 48 N to 53.4 N (600 km), a
    node every 1 km or so, with a secondary road and a village every 21 km
    along the first."""
    x = sample.Extract()
    steps, west, east, south, north = 600, 5.5, 14.5, 48.0, 53.4
    chain = [x.node(1 + i, west + (east - west) * i / steps, 50.7) for i in range(steps + 1)]
    x.way(1, chain, highway="motorway")
    across = [chain[i] if i == steps // 2 else x.node(30000 + i, 10.0, south + (north - south) * i / steps)
              for i in range(steps + 1)]
    x.way(2, across, highway="primary")
    for k in range(0, steps + 1, 20):
        lon = west + (east - west) * k / steps
        x.way(3 + k, [chain[k]] + [x.node(10000 + 100 * k + j, lon, 50.7 + 0.01 * j) for j in range(1, 11)],
              highway="secondary", name="S%d" % k)
        x.node(20000 + k, lon + 0.001, 50.8, place="village", name="V%d" % k)
    out = os.path.join(work, "wide")
    done = compile_osm(x.write(os.path.join(work, "wide.osm.bz2")), out)
    rss = [int(line.split()[1]) for line in done.stderr.splitlines() if line.startswith("maxrss ")]
    if done.returncode != 0 or rss[-1:] == [] or rss[-1] > 2 * 1024 * 1024:
        failures.append("600 km: exit %d, max RSS %s KB, %s" % (done.returncode, rss, done.stderr))
        return
    wide = metres(x.points[chain[0]], x.points[chain[-1]])
    if wide < 600000:
        failures.append("600 km: the extract is only %.0f m wide" % wide)
    with open(os.path.join(out, "manifest.json")) as f:
        entities = json.load(f)["entities"]
    motorway = sorted((e for e in entities if e["category"] == 1 and e["osm"]["id"] == 1),
                      key=lambda e: x.points[e["osm"]["first_node"]][0])
    first, last = motorway[0], motorway[-1]
    route = sample.tool("route", "compute", "--atlas", os.path.join(out, "atlas.xml"), "--type", "0", "--vehicle",
                        "0", "%s:%d:%d:0@0" % (MAP, first["plot"], first["entity"]),
                        "%s:%d:%d:0@1" % (MAP, last["plot"], last["entity"]))
    length = sum(int(line.split()[4]) for line in route.splitlines())
    expected = sum(metres(x.points[a], x.points[b]) for a, b in zip(chain, chain[1:]))
    if abs(length - expected) > 0.005 * expected:
        failures.append("600 km: the route is %d m, the motorway %.0f m" % (length, expected))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        check_wide(work, failures)
        check_every_class(work, failures)
        check_unnamed(work, failures)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
