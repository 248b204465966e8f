#!/usr/bin/python3
"""Routes keep to the rules of the road, on small extracts compiled by
build_atlas.py and planned by `route plan`, against networkx over the same
ways with the rules written here (the barriers and access keys those of the
census, osm_census.py):

- a ladder of two streets joined by rungs: a bollard, a cycle barrier and a
  private gate on rung nodes, and rungs tagged vehicle=no and
  motor_vehicle=no, close theirs; the control rung (a lift gate without
  access tags, a bollard open to motor vehicles) stays open; report.txt
  counts the three barriers;
- a motorway with untagged links and oneway=no, a local road and a
  junction=circular ring: links and the ring are driven only their way, a
  oneway=reversible short cut never;
- corridors of posted speeds (130 km/h beside an untagged motorway and a
  trunk, 35 mph, 20 mph): the fastest route is networkx's fastest at the
  posted limits (untagged: motorway 120, trunk 100, tertiary 70,
  residential 30 km/h).

Every route's length equals networkx's within 0.5 %, and a route networkx
finds is never refused. Points lie on junction nodes too, where one-way
roads meet."""
import bz2
import math
import os
import subprocess
import sys
import tempfile

import networkx

import osm_census
import osm_graph
import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
CLOSED_ACCESS = ("no", "agricultural", "forestry")
UNPOSTED = {"motorway": 120, "motorway_link": 60, "trunk": 100, "tertiary": 70, "residential": 30}


def ways_directions(tags):
    """The directions a car may drive a way: +1 along its nodes, -1 against."""
    oneway = tags.get("oneway")
    if osm_census.car_access(tags) in CLOSED_ACCESS or oneway == "reversible":
        return []
    if oneway == "no":
        return [1, -1]
    if oneway == "-1":
        return [-1]
    if (oneway in ("yes", "true", "1") or tags.get("junction") in ("roundabout", "circular")
            or tags["highway"] in ("motorway", "motorway_link")):
        return [1]
    return [1, -1]


def posted_kmh(tags):
    words = tags.get("maxspeed", "").split()
    if words:
        return int(words[0]) * (1.609344 if words[1:] == ["mph"] else 1)
    return UNPOSTED[tags["highway"]]


class Fixture:
    """An extract: nodes {id: (lat, lon, tags)} and ways [(id, refs, tags)]."""

    def __init__(self):
        self.nodes, self.ways = {}, []

    def node(self, ident, lat, lon, **tags):
        self.nodes[ident] = (lat, lon, tags)
        return ident

    def way(self, ident, refs, **tags):
        self.ways.append((ident, refs, tags))

    def mas(self, n):
        lat, lon, _ = self.nodes[n]
        return lon * 3600000, lat * 3600000

    def text(self):
        def tags(kv):
            return "".join('<tag k="%s" v="%s"/>' % item for item in sorted(kv.items()))
        nodes = "".join('<node id="%d" lat="%.7f" lon="%.7f">%s</node>' % (n, lat, lon, tags(t))
                        for n, (lat, lon, t) in sorted(self.nodes.items()))
        ways = "".join('<way id="%d">%s%s</way>' % (w, "".join('<nd ref="%d"/>' % r for r in refs), tags(t))
                       for w, refs, t in self.ways)
        return '<?xml version="1.0"?><osm version="0.6">%s%s</osm>' % (nodes, ways)

    def oracle(self, fastest, directed=True):
        """networkx over the ways a car may drive: metres, or seconds at the
        posted limits; a closed barrier node is a dead end of each road."""
        graph = networkx.DiGraph()
        for w, refs, tags in self.ways:
            for i, (a, b) in enumerate(zip(refs, refs[1:])):
                metres = osm_graph.metres(self.mas(a), self.mas(b))
                weight = metres / (posted_kmh(tags) / 3.6) if fastest else metres
                ends = [(n, w, i) if osm_census.closed_to_cars(self.nodes[n][2]) else n for n in (a, b)]
                for sense in (ways_directions(tags) if directed else [1, -1]):
                    u, v = ends if sense == 1 else ends[::-1]
                    graph.add_edge(u, v, weight=weight, metres=metres)
        return graph

    def place(self, n):
        lat, lon, _ = self.nodes[n]
        return "%.7f,%.7f" % (lat, lon)


def best(graph, a, b):
    """(weight, metres) of networkx's best path, or None."""
    try:
        path = networkx.dijkstra_path(graph, a, b)
    except (networkx.NetworkXNoPath, networkx.NodeNotFound):
        return None
    steps = list(zip(path, path[1:]))
    return (sum(graph[u][v]["weight"] for u, v in steps), sum(graph[u][v]["metres"] for u, v in steps))


def compile_and_plan(work, name, fixture, route_type, pairs):
    """(report lines, [metres or None per pair]) of the compiled extract."""
    osm = os.path.join(work, name + ".osm.bz2")
    with open(osm, "wb") as f:
        f.write(bz2.compress(fixture.text().encode()))
    atlas = os.path.join(work, name)
    done = subprocess.run(["/usr/bin/python3", COMPILER, osm, atlas], capture_output=True, text=True)
    assert done.returncode == 0, "compiling %s: %s" % (name, done.stderr)
    with open(os.path.join(atlas, "report.txt")) as f:
        report = f.read().splitlines()
    return report, sample.planned_metres(os.path.join(atlas, "atlas.xml"), os.path.join(atlas, "style.xml"),
                                         route_type, [(fixture.place(a), fixture.place(b)) for a, b in pairs])


def compare(name, fixture, graph, pairs, lengths, failures):
    for (a, b), got in zip(pairs, lengths):
        expected = best(graph, a, b)
        if expected is None and got is None:
            continue
        if expected is None or got is None or abs(got - expected[1]) > 0.005 * expected[1] + 1:
            failures.append("%s: %d to %d: %s m, networkx %s m" % (name, a, b, got,
                                                                  expected and round(expected[1])))


def ladder():
    """Rails 0 (south) and 1 (north) joined by six rungs of a middle node each
    (rung 5 of two)."""
    f = Fixture()
    for k in range(6):
        f.node(100 + k, 47.100, 9.500 + 0.004 * k)
        f.node(200 + k, 47.102, 9.500 + 0.004 * k)
    middles = [dict(barrier="bollard"), dict(barrier="cycle_barrier"), {}, {}, dict(barrier="gate", access="private")]
    for k, tags in enumerate(middles):
        f.node(300 + k, 47.101, 9.500 + 0.004 * k, **tags)
    f.node(305, 47.1007, 9.520, barrier="lift_gate")
    f.node(306, 47.1013, 9.520, barrier="bollard", motor_vehicle="yes")
    f.way(1, list(range(100, 106)), highway="residential")
    f.way(2, list(range(200, 206)), highway="residential")
    rung_tags = [{}, {}, dict(vehicle="no"), dict(motor_vehicle="no"), {}]
    for k, tags in enumerate(rung_tags):
        f.way(10 + k, [100 + k, 300 + k, 200 + k], highway="residential", **tags)
    f.way(15, [105, 305, 306, 205], highway="residential")
    return f, [(100 + k, 200 + k) for k in range(5)] + [(200 + k, 100 + k) for k in range(5)]


def motorway():
    """A motorway west to east (untagged, then oneway=no for its last
    stretch), links on and off it without oneway tags, a local road beside
    it, a circular ring south of the road and a reversible short cut."""
    f = Fixture()
    for k in range(5):
        f.node(10 + k, 47.110, 9.50 + 0.02 * k)  # motorway
        f.node(20 + k, 47.105, 9.50 + 0.02 * k + 0.005)  # local road
    f.way(1, [10, 11, 12, 13], highway="motorway")
    f.way(2, [13, 14], highway="motorway", oneway="no")
    f.way(3, [20, 21, 22, 23, 24], highway="primary")
    f.way(4, [20, 10], highway="motorway_link")  # on
    f.way(5, [11, 21], highway="motorway_link")  # off
    f.way(6, [22, 12], highway="motorway_link")  # on
    f.way(7, [13, 23], highway="motorway_link")  # off
    # The ring, anticlockwise seen from above: east, north, west, south.
    centre = (47.098, 9.545)
    for k, (dlat, dlon) in enumerate([(0, 0.003), (0.002, 0), (0, -0.003), (-0.002, 0)]):
        f.node(30 + k, centre[0] + dlat, centre[1] + dlon)
    f.way(8, [30, 31, 32, 33, 30], highway="tertiary", junction="circular")
    f.node(40, 47.090, 9.545)
    f.way(9, [31, 22], highway="tertiary")  # north spoke to the road
    f.way(10, [33, 40], highway="tertiary")  # south spoke to a hamlet
    f.node(41, 47.090, 9.565)
    f.way(11, [40, 41, 24], highway="residential", oneway="reversible")
    f.way(12, [32, 21], highway="tertiary")  # west spoke
    ends = [10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 40]
    return f, [(a, b) for a in ends for b in ends if a != b]


def corridor(f, ident, a, b, metres, **tags):
    """A way from node a to node b bent through one node so that it is
    `metres` long."""
    (lat_a, lon_a, _), (lat_b, lon_b, _) = f.nodes[a], f.nodes[b]
    half = osm_graph.metres(f.mas(a), f.mas(b)) / 2
    rise = math.sqrt(max(0.0, (metres / 2) ** 2 - half ** 2)) / 111195.0
    f.node(ident, (lat_a + lat_b) / 2 + rise, (lon_a + lon_b) / 2)
    f.way(ident, [a, ident, b], **tags)


def speeds():
    """Pairs of corridors between two hubs, each pair's fastest one at the
    posted limits slower at a speed stored too high or too low: 130 km/h
    (not 100), 35 mph (56 km/h, not 80), 20 mph (32 km/h, not 50). The
    routes run between the ends of stubs off the hubs."""
    f = Fixture()
    rows = [[dict(highway="motorway", oneway="no", maxspeed="130"), dict(highway="motorway", oneway="no"),
             dict(highway="trunk")],
            [dict(highway="tertiary", maxspeed="35 mph"), dict(highway="tertiary")],
            [dict(highway="residential", maxspeed="20 mph"), dict(highway="residential")]]
    stretch = [(0.1, [1.06, 1.01, 1.003]), (0.01, [1.3, 1.43]), (0.005, [1.3, 1.17])]
    pairs = []
    for row, (tags, (width, bends)) in enumerate(zip(rows, stretch)):
        lat, ident = 47.1 - 0.05 * row, 100 * (row + 1)
        a, b = f.node(ident, lat, 9.5 - 0.001), f.node(ident + 1, lat, 9.5 + width + 0.001)
        hub_a, hub_b = f.node(ident + 2, lat, 9.5), f.node(ident + 3, lat, 9.5 + width)
        f.way(ident + 4, [a, hub_a], highway="tertiary")
        f.way(ident + 5, [hub_b, b], highway="tertiary")
        straight = osm_graph.metres(f.mas(hub_a), f.mas(hub_b))
        for k, (kv, bend) in enumerate(zip(tags, bends)):
            corridor(f, ident + 10 + k, hub_a, hub_b, straight * bend, **kv)
        pairs += [(a, b), (b, a)]
    return f, pairs


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        f, pairs = ladder()
        report, lengths = compile_and_plan(work, "ladder", f, 0, pairs)
        compare("ladder", f, f.oracle(False), pairs, lengths, failures)
        if "barriers closed to cars: 3 on roads" not in report:
            failures.append("ladder: report.txt lacks the barrier count: %s" % [l for l in report if "barrier" in l])

        f, pairs = motorway()
        graph = f.oracle(False)
        _, lengths = compile_and_plan(work, "motorway", f, 0, pairs)
        compare("motorway", f, graph, pairs, lengths, failures)
        # The fixture means something: without directions some routes differ.
        loose = f.oracle(False, directed=False)
        if all(best(graph, a, b) == best(loose, a, b) for a, b in pairs):
            failures.append("motorway: no route depends on the directions")

        f, pairs = speeds()
        graph = f.oracle(True)
        _, lengths = compile_and_plan(work, "speeds", f, 1, pairs)
        compare("speeds", f, graph, pairs, lengths, failures)
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
