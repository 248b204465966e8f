#!/usr/bin/python3
"""Posted limits on one road class, the sets of three countries (US 25-60
mph, UK 20-70 mph, EU 30-110 km/h) together, more than the class's
categories hold, beside an untagged road of the class:

- every road's stored speed (graph.json's speed table at its category) is
  within 10 % of its posted limit, one posted above the untagged speed is
  never stored below it, and report.txt names each merged speed;
- between pairs of junctions joined by two roads of other limits and
  lengths, whose times at the posted limits differ by more than 20 %, the
  fastest route (`route plan --type 1`) takes the road networkx's shortest
  path by time at the posted limits takes."""
import json
import math
import os
import subprocess
import sys
import tempfile

import networkx

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
KMH_PER_MPH = 1.609344
UNTAGGED = 80  # a secondary road without maxspeed
RADIUS = 6380935.276
SETS = {"US": ["%d mph" % v for v in range(25, 65, 5)],
        "UK": ["%d mph" % v for v in range(20, 80, 10)],
        "EU": [str(v) for v in (30, 50, 60, 70, 80, 90, 100, 110)]}
GAP = 3000.0  # metres between a pair's junctions
STUB = 200.0  # the residential road leading to each junction


def kmh(limit):
    number, _, unit = limit.partition(" ")
    return int(number) * (KMH_PER_MPH if unit == "mph" else 1)


def metres(a, b):
    """Haversine distance of two (lon, lat) points in degrees."""
    lon1, lat1, lon2, lat2 = (math.radians(v) for v in (a[0], a[1], b[0], b[1]))
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * RADIUS * math.asin(math.sqrt(h))


class Fixture:
    """One extract of the three sets: per set a row of pairs along its own
    latitude, each pair two junctions GAP apart joined by two secondary
    roads bowed north and south to the lengths that give their times."""

    def __init__(self):
        self.x = sample.Extract()
        self.ids = iter(range(1, 10 ** 6))
        self.ways = {}  # way id -> (maxspeed, [(lon, lat)])
        self.pairs = []  # (set, from "lat,lon", to "lat,lon", {way id: seconds}, networkx graph)

    def node(self, lon, lat):
        return self.x.node(next(self.ids), lon, lat)

    def way(self, refs, **tags):
        way_id = self.x.way(next(self.ids), refs, highway=tags.pop("highway", "secondary"), **tags)
        self.ways[way_id] = (tags.get("maxspeed"), [self.x.points[r] for r in refs])
        return way_id

    def pair(self, name, lon, lat, slow, fast, slow_wins):
        """Two roads from (lon, lat) east: `slow` and `fast` limits, the
        slow one GAP x 1.05 long, the fast one long enough to take 25 %
        less time or 30 % more."""
        per_degree = 111195.0 * math.cos(math.radians(lat))
        a, b = self.node(lon, lat), self.node(lon + GAP / per_degree, lat)
        lengths = {slow: GAP * 1.05}
        lengths[fast] = lengths[slow] / kmh(slow) * kmh(fast) * (1.3 if slow_wins else 0.75)
        graph, roads = networkx.Graph(), {}
        for side, limit in ((1, slow), (-1, fast)):
            half = max(lengths[limit], GAP * 1.01) / 2
            bow = side * math.sqrt(half ** 2 - (GAP / 2) ** 2) / 111195.0
            apex = self.node(lon + GAP / 2 / per_degree, lat + bow)
            way_id = self.way([a, apex, b], maxspeed=limit)
            points = self.ways[way_id][1]
            roads[way_id] = sum(metres(p, q) for p, q in zip(points, points[1:])) / (kmh(limit) / 3.6)
            # Each road through a node of its own: the path names the road.
            graph.add_edge("a", way_id, weight=roads[way_id] / 2)
            graph.add_edge(way_id, "b", weight=roads[way_id] / 2)
        start = self.node(lon - STUB / per_degree, lat)
        end = self.node(lon + (GAP + STUB) / per_degree, lat)
        self.way([start, a], highway="residential")
        self.way([b, end], highway="residential")
        self.pairs.append((name, "%.7f,%.7f" % (lat, lon - STUB * 0.9 / per_degree),
                           "%.7f,%.7f" % (lat, lon + (GAP + STUB * 0.9) / per_degree), roads, graph))


def build():
    f = Fixture()
    for row, (name, limits) in enumerate(sorted(SETS.items())):
        lat = 45.0 + 0.2 * row
        lon = 5.0
        f.way([f.node(4.9, lat), f.node(4.95, lat)])  # the class's untagged road
        pairs = [(s, t) for i, s in enumerate(limits) for t in limits[i + 2:]]
        for k, (slow, fast) in enumerate(pairs):
            f.pair(name, lon, lat, slow, fast, k % 2 == 0)
            lon += (GAP + 3 * STUB) / (111195.0 * math.cos(math.radians(lat)))
    return f


def stored_speeds(out):
    """{way id: stored km/h} of every road edge (graph.json's speed table at
    the edge's category, class and urban bit)."""
    with open(os.path.join(out, "graph.json")) as f:
        graph = json.load(f)
    with open(os.path.join(out, "manifest.json")) as f:
        roads = [e for e in json.load(f)["entities"] if e["category"] == 1]
    roads.sort(key=lambda e: (e["plot"], e["entity"]))
    speeds = {}
    for entity, edge in zip(roads, graph["edges"]):
        attr = edge["attr"]
        speeds[entity["osm"]["id"]] = graph["speeds"][(attr >> 8 & 7) | (attr >> 11 & 15) << 3 | (attr >> 15 & 1) << 7]
    return speeds


def main():
    failures = []
    f = build()
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "speeds")
        done = subprocess.run(["/usr/bin/python3", COMPILER, f.x.write(os.path.join(work, "speeds.osm.bz2")), out],
                              capture_output=True, text=True, env=dict(os.environ, PYTHONHASHSEED="1"))
        if done.returncode != 0:
            print("FAIL compile: exit %d, %s" % (done.returncode, done.stderr))
            return 1
        speeds = stored_speeds(out)
        with open(os.path.join(out, "report.txt")) as r:
            merged = [line for line in r.read().splitlines() if line.startswith("speed merged: ")]
        worst = 0.0
        for way_id, (limit, _) in sorted(f.ways.items()):
            if limit is None:
                continue
            posted = kmh(limit)
            error = abs(speeds[way_id] - posted) / posted
            worst = max(worst, error)
            if error > 0.10:
                failures.append("way %d posted %s stored at %d km/h" % (way_id, limit, speeds[way_id]))
            if posted > UNTAGGED and speeds[way_id] < UNTAGGED:
                failures.append("way %d posted %s stored below the untagged %d km/h" % (way_id, limit, UNTAGGED))
            rounded = math.floor(posted + 0.5)
            if speeds[way_id] != rounded and not any(" %d km/h stored as %d km/h" % (rounded, speeds[way_id]) in m
                                                     for m in merged):
                failures.append("report.txt does not name %s stored as %d km/h: %s" % (limit, speeds[way_id],
                                                                                        merged))
        print("largest error of a stored limit: %.1f %%; merged: %s" % (100 * worst, merged))
        if not merged:
            failures.append("no limit merged: the fixture does not test merging")
        style, atlas = os.path.join(out, "style.xml"), os.path.join(out, "atlas.xml")
        lines = [["route", "plan", "--atlas", atlas, "--style", style, "--type", "1", "--items", start, end]
                 for _, start, end, _, _ in f.pairs]
        manifest = {}
        with open(os.path.join(out, "manifest.json")) as m:
            for e in json.load(m)["entities"]:
                if e["category"] == 1:
                    manifest["78:%d:%d" % (e["plot"], e["entity"])] = e["osm"]["id"]
        for (name, start, end, roads, graph), answer in zip(f.pairs, sample.batch(*lines)):
            code, text, error = answer
            taken = {manifest.get(line.split()[3].rsplit(":", 1)[0]) for line in text.splitlines()
                     if line.startswith("item ")} & set(roads)
            expected = {networkx.shortest_path(graph, "a", "b", weight="weight")[1]}
            if code != 0 or taken != expected:
                failures.append("%s %s -> %s: the route takes %s, networkx's fastest %s (%s s at the limits): %s" % (
                    name, start, end, sorted(taken), sorted(expected),
                    {w: round(s) for w, s in roads.items()}, error.strip()[-200:]))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
