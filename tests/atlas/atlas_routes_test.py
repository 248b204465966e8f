#!/usr/bin/python3
"""Routes on the sample's road network between the junctions nearest the
places (python, great-circle), both directions on at the start:
  - ref_route.py over graph.json: types 0 and 1 give the same items node for
    node (pairs without a unique optimum are dropped); type 4 for
    Ruggell-Malbun gives type 1's items;
  - osm_graph.py: networkx's shortest path straight from the extract gives
    each type-0 total within 1 m per item, and python's figures of the
    table hold; networkx's fastest path (metres / speed) gives each type-1
    time within 0.5 %;
  - Routino (planetsplitter --prune-none, routino-router with neutral
    preferences, shortest): its length lies within the bound that its
    whole-metre segments on a smaller sphere allow."""
import bz2
import re
import shutil
import subprocess
import sys
import tempfile

import osm_graph
import road_net
import sample

PLACES = {"Vaduz": 6252, "Schaan": 17628, "Balzers": 8577, "Triesen": 14253, "Eschen": 23501, "Ruggell": 2679,
          "Malbun": 35587, "Planken": 175, "Schellenberg": 31818, "Nendeln": 22707, "Schaanwald": 23452}
# (from, to, python's type-0 cost in dm, item total in m)
PAIRS = [
    ("Vaduz", "Schaan", 35219, 3523), ("Schaan", "Vaduz", 35497, 3551), ("Vaduz", "Balzers", 93760, 9381),
    ("Triesen", "Eschen", 137947, 13800), ("Balzers", "Ruggell", 217489, 21755), ("Vaduz", "Malbun", 125415, 12542),
    ("Ruggell", "Malbun", 234695, 23472), ("Schaan", "Planken", 47541, 4757),
    ("Eschen", "Schellenberg", 38919, 3893), ("Nendeln", "Schaanwald", 33375, 3339),
]
ROUTINO = "/usr/share/routino/"
SPHERES = 6378137 / 6380935.276


def end_of(roads, osm_node):
    """(node, fraction): direction 0 of the lowest-numbered usable edge at
    the junction, fraction 0 at its first point, 1 at its last."""
    for i, e in enumerate(roads.edges):
        attr = roads.desc["edges"][i]["attr"]
        if attr >> 16 & 3 == 3 or attr >> 11 & 15 == 7:
            continue
        if osm_node in (e["osm"]["first_node"], e["osm"]["last_node"]):
            return 2 * i, 0 if e["osm"]["first_node"] == osm_node else 1
    raise AssertionError("no usable edge at node %d" % osm_node)


def coordinates(nodes):
    """{OSM node: (lat text, lon text)} as the extract writes them."""
    wanted = {str(n) for n in nodes}
    out = {}
    with bz2.open(sample.OSM, "rt", encoding="utf-8") as f:
        for line in f:
            if "<node" not in line:
                continue
            ident = re.search(r' id="(\d+)"', line)
            if ident and ident.group(1) in wanted:
                out[int(ident.group(1))] = (re.search(r' lat="([^"]+)"', line).group(1),
                                            re.search(r' lon="([^"]+)"', line).group(1))
    return out


def routes(roads, requests):
    """road_net.route's items for each (route type, start, start fraction,
    end, end fraction), both directions on at the start, all asked of one
    run of the tool."""
    lines = [road_net.route_words(roads, *request, True) for request in requests]
    return [road_net.route_items(roads, text) for text in sample.tools(*lines)]


class Routino:
    def __init__(self, work):
        self.dir = work
        subprocess.run(["planetsplitter", "--dir=" + work, "--prune-none", "--tagging=" + ROUTINO + "tagging.xml",
                        sample.OSM], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.args = ["routino-router", "--dir=" + work, "--profile=motorcar", "--profiles=" + ROUTINO + "profiles.xml",
                     "--translations=" + ROUTINO + "translations.xml", "--shortest", "--exact-nodes-only",
                     "--output-text-all", "--output-stdout", "--quiet"]
        self.args += ["--highway-%s=100" % h for h in ("motorway", "trunk", "primary", "secondary", "tertiary",
                                                        "unclassified", "residential", "service")]
        self.args += ["--property-%s=50" % p for p in ("paved", "multilane", "bridge", "tunnel", "footroute",
                                                       "bicycleroute")]

    def metres(self, a, b):
        """Routino's "Total Dist" of the last line, in metres."""
        done = subprocess.run(self.args + ["--lat1=" + a[0], "--lon1=" + a[1], "--lat2=" + b[0], "--lon2=" + b[1]],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
        return 1000 * float(done.stdout.decode().splitlines()[-1].split()[6])


def main():
    roads = road_net.Roads()
    reference = road_net.Reference(roads)
    oracle = osm_graph.CarGraph(sample.OSM)
    shortest = oracle.digraph(0)
    fastest = oracle.digraph(1)
    coords = coordinates(PLACES.values())
    failures = []
    work = tempfile.mkdtemp()
    try:
        routino = Routino(work)
        requests = [(route_type, *end_of(roads, PLACES[a]), *end_of(roads, PLACES[b])) for a, b, _, _ in PAIRS
                    for route_type in (0, 1) + ((4,) if (a, b) == ("Ruggell", "Malbun") else ())]
        routed = dict(zip(requests, routes(roads, requests)))
        for a, b, python_cost, python_total in PAIRS:
            name = "%s-%s" % (a, b)
            start, start_fraction = end_of(roads, PLACES[a])
            end, end_fraction = end_of(roads, PLACES[b])
            items = {}
            for route_type in (0, 1) + ((4,) if name == "Ruggell-Malbun" else ()):
                items[route_type] = routed[(route_type, start, start_fraction, end, end_fraction)]
                if route_type == 4:
                    if items[4] != items[1]:
                        failures.append("%s: type 4 gives other items than type 1" % name)
                    continue
                _, path, unique = reference.solve(route_type, start, start_fraction, True, end, end_fraction)
                if unique and [n for n, _, _ in items[route_type]] != path:
                    failures.append("%s type %d: nodes %s, ref_route.py %s" %
                                    (name, route_type, [n for n, _, _ in items[route_type]], path))
            seconds = sum(ms for _, _, ms in items[1]) / 1000
            _, path = oracle.shortest(str(PLACES[a]), str(PLACES[b]), 1, fastest)
            edges = [oracle.edges[ident] for ident, _ in path]
            oracle_seconds = sum(e["length"] / 10 * 3.6 / osm_graph.speed(e["fields"]) for e in edges)
            if seconds > oracle_seconds * 1.005:
                failures.append("%s: %.0f s, networkx's fastest %.0f s" % (name, seconds, oracle_seconds))
            total = sum(m for _, m, _ in items[0])
            cost, path = oracle.shortest(str(PLACES[a]), str(PLACES[b]), 0, shortest)
            oracle_total = sum(int(oracle.edges[ident]["length"] / 10 + 0.5) for ident, _ in path)
            if abs(total - oracle_total) > len(items[0]) or abs(cost - python_cost) > len(path):
                failures.append("%s: %d m, oracle %d m at %d dm" % (name, total, oracle_total, cost))
            if abs(total - python_total) > 1:
                failures.append("%s: %d m, python's %d m" % (name, total, python_total))
            segments = sum(oracle.edges[roads.ids[n >> 1]]["points"] - 1 for n, m, _ in items[0] if m)
            measured = routino.metres(coords[PLACES[a]], coords[PLACES[b]])
            print("%s: ours %d m (%d segments), Routino %d m" % (name, total, segments, measured))
            if not total * SPHERES - segments - 10 <= measured <= total + 10:
                failures.append("%s: Routino %d m outside the bound of our %d m" % (name, measured, total))
    finally:
        shutil.rmtree(work)
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
