#!/usr/bin/python3
"""Routes never drive a road closed to cars, on a small extract compiled by
build_atlas.py: a 5 x 5 grid of open streets (about 220 m apart) crossed by
a diagonal chain of closed roads (access=no, motor_vehicle=no and
access=agricultural, each a short cut) that meets the grid at three
junctions.

From each junction, and from 4 m along each closed road off it, to every
grid corner and back, and between the junctions both ways, `route plan`
(types 0 and 1) snaps its points onto open roads and uses no closed edge;
the type-0 length is networkx's shortest path between the snapped points
over the same ways with the closed ones removed, within 0.5 %, and type 1
is never shorter."""
import bz2
import json
import os
import re
import subprocess
import sys
import tempfile

import networkx

import osm_graph
import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
SIZE = 5
LAT0, LON0, DLAT, DLON = 47.1, 9.5, 0.002, 0.003
# The closed chain runs from grid node (1, 1) over (2, 2) to (3, 3).
JUNCTIONS = [(1, 1), (2, 2), (3, 3)]
CORNERS = [(0, 0), (0, SIZE - 1), (SIZE - 1, 0), (SIZE - 1, SIZE - 1)]


def node_id(i, j):
    return 1 + i * SIZE + j


def position(i, j):
    """(lat, lon) of grid node (row i, column j)."""
    return LAT0 + i * DLAT, LON0 + j * DLON


def extract():
    """The extract's text and its ways as (id, node ids, tags)."""
    nodes = ['<node id="%d" lat="%.7f" lon="%.7f"/>' % ((node_id(i, j),) + position(i, j))
             for i in range(SIZE) for j in range(SIZE)]
    ways = []
    for i in range(SIZE):
        ways.append((100 + i, [node_id(i, j) for j in range(SIZE)], {"highway": "residential", "name": "Row %d" % i}))
        ways.append((200 + i, [node_id(j, i) for j in range(SIZE)], {"highway": "tertiary", "name": "Column %d" % i}))
    # The third closed way leaves the chain's end at (3, 3) for a farm north
    # east of it: a dead end on agricultural access.
    farm = 1000
    nodes.append('<node id="%d" lat="%.7f" lon="%.7f"/>' % ((farm,) + position(3.5, 3.5)))
    ways.append((300, [node_id(1, 1), node_id(2, 2)], {"highway": "unclassified", "access": "no", "name": "Feldweg"}))
    ways.append((301, [node_id(2, 2), node_id(3, 3)], {"highway": "residential", "motor_vehicle": "no", "name": "Ried"}))
    ways.append((302, [node_id(3, 3), farm], {"highway": "service", "access": "agricultural", "name": "Hof"}))
    body = "".join(nodes) + "".join(
        '<way id="%d">%s%s</way>' % (w, "".join('<nd ref="%d"/>' % r for r in refs),
                                     "".join('<tag k="%s" v="%s"/>' % kv for kv in sorted(tags.items())))
        for w, refs, tags in ways)
    return '<?xml version="1.0"?><osm version="0.6">%s</osm>' % body, ways, farm


def oracle(ways, coords):
    """networkx over the open ways, edges weighted by their metres."""
    graph = networkx.Graph()
    for _, refs, tags in ways:
        if any(tags.get(k) in ("no", "agricultural", "forestry") for k in ("access", "motor_vehicle")):
            continue
        for a, b in zip(refs, refs[1:]):
            (lat_a, lon_a), (lat_b, lon_b) = coords[a], coords[b]
            metres = osm_graph.metres((lon_a * 3600000, lat_a * 3600000), (lon_b * 3600000, lat_b * 3600000))
            graph.add_edge(a, b, weight=metres)
    return graph


def places():
    """(name, place) of every junction and of the points 4 m off it along
    its closed roads."""
    out = []
    for junction in JUNCTIONS:
        out.append((str(junction), place(junction)))
        for towards in [j for j in JUNCTIONS if abs(j[0] - junction[0]) == 1] + ([(3.5, 3.5)] if junction == (3, 3)
                                                                                  else []):
            out.append(("%s towards %s" % (junction, towards), off(junction, towards)))
    return out


def place(cell):
    return "%.7f,%.7f" % position(*cell)


def off(cell, towards, metres=4.0):
    """The place `metres` from grid node `cell` towards the grid point
    `towards`, along the closed road between them."""
    (lat_a, lon_a), (lat_b, lon_b) = position(*cell), position(*towards)
    whole = osm_graph.metres((lon_a * 3600000, lat_a * 3600000), (lon_b * 3600000, lat_b * 3600000))
    t = metres / whole
    return "%.7f,%.7f" % (lat_a + t * (lat_b - lat_a), lon_a + t * (lon_b - lon_a))


def metres_between(a, b):
    return osm_graph.metres((a[1] * 3600000, a[0] * 3600000), (b[1] * 3600000, b[0] * 3600000))


def planned_length(graph, coords, ends):
    """networkx's shortest path between the snapped points `ends`, each
    (lat, lon, first node, last node) of the edge it lies on."""
    graph = graph.copy()
    for k, (lat, lon, first, last) in enumerate(ends):
        if not graph.has_edge(first, last):
            return None
        for node in (first, last):
            graph.add_edge(("snapped", k), node, weight=metres_between((lat, lon), coords[node]))
    return networkx.shortest_path_length(graph, ("snapped", 0), ("snapped", 1), weight="weight")


def main():
    failures = []
    text, ways, farm = extract()
    closed_ways = {300, 301, 302}
    coords = {node_id(i, j): position(i, j) for i in range(SIZE) for j in range(SIZE)}
    coords[farm] = position(3.5, 3.5)
    graph = oracle(ways, coords)
    with tempfile.TemporaryDirectory() as work:
        osm = os.path.join(work, "grid.osm.bz2")
        with open(osm, "wb") as f:
            f.write(bz2.compress(text.encode()))
        atlas = os.path.join(work, "grid")
        done = subprocess.run(["/usr/bin/python3", COMPILER, osm, atlas], capture_output=True, text=True)
        if done.returncode != 0:
            print("compiling the grid: exit %d, %s" % (done.returncode, done.stderr))
            return 1
        with open(os.path.join(atlas, "manifest.json")) as f:
            osm_of = {"%d:%d" % (e["plot"], e["entity"]): e["osm"]
                      for e in json.load(f)["entities"] if e["category"] == 1}
        pairs = []
        for name, at in places():
            others = [(str(c), place(c)) for c in CORNERS] + [(str(j), place(j)) for j in JUNCTIONS
                                                              if not name.startswith(str(j))]
            for other in others:
                pairs += [((name, at), other), (other, (name, at))]
        with open(os.path.join(work, "grid.pairs"), "w") as f:
            f.write("".join("%s %s\n" % (a[1], b[1]) for a, b in pairs))
        for route_type in ("0", "1"):
            run = subprocess.run([sample.TOOL, "route", "plan", "--atlas", os.path.join(atlas, "atlas.xml"),
                                  "--style", os.path.join(atlas, "style.xml"), "--type", route_type, "--items",
                                  "--pairs", os.path.join(work, "grid.pairs")], capture_output=True, text=True)
            routes = run.stdout.split("end\n")[:len(pairs)]
            if run.returncode != 0 or len(routes) != len(pairs):
                failures.append("type %s: exit %d, %d routes, %s" % (route_type, run.returncode, len(routes),
                                                                      run.stderr.strip()))
                continue
            for (a, b), out in zip(pairs, routes):
                name = "type %s from %s to %s" % (route_type, a[0], b[0])
                snapped = re.findall(r"^point \d (\S+),(\S+) \d+:(\d+:\d+)@", out, re.M)
                used = re.findall(r"^item \d+ \d+ \d+:(\d+:\d+):\d ", out, re.M)
                metres = re.search(r"^route (\d+) m", out, re.M)
                if len(snapped) != 2 or not used or metres is None:
                    failures.append("%s: %r" % (name, out))
                    continue
                keys = [k for _, _, k in snapped] + used
                wrong = sorted({osm_of[k]["id"] for k in keys if k in osm_of and osm_of[k]["id"] in closed_ways})
                if wrong:
                    failures.append("%s: drives closed ways %s" % (name, wrong))
                    continue
                ends = [(float(lat), float(lon), osm_of[k]["first_node"], osm_of[k]["last_node"])
                        for lat, lon, k in snapped]
                expected = planned_length(graph, coords, ends)
                # Type 1 may trade metres for speed; it may never be shorter.
                got = int(metres.group(1))
                if expected is None or got < expected * 0.995 or (route_type == "0" and got > expected * 1.005):
                    failures.append("%s: %d m, networkx %s m" % (name, got, expected))
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
