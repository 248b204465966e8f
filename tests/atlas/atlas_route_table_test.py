#!/usr/bin/python3
"""The routing tool's routes on the sample against networkx over the extract
(osm_graph.py), with no replay of the search's own passes:
  - 200 pairs of OSM nodes where a two-way road of the largest strongly
    connected part ends (python random, fixed seed), each left along that
    road (its first node: direction 0 at 0; its last: direction 1 at 1)
    with both directions on: type 0's metres lie within 0.5 % of networkx's
    shortest, type 1's seconds within 0.5 % of networkx's fastest (metres /
    speed, with the speeds of osm_graph.py);
  - start and destination on one edge: Fabrikstrasse (one-way, 407 m) from
    0.7 back to 0.3 comes round through five items, none against the way,
    122 m of it first and last and 637 m in all (within 2 m of networkx's
    way from node 542 back into the way at node 8600, plus 0.6 of the
    edge), with and without --both; from 0.3 on to 0.7 it is that edge
    alone, 163 m; Postgass (70 m, its first node a dead end) from 0.7 in
    direction 1 to 0.3 is one item of 28 m; `route search` over the
    sample's graph.bin with Postgass's seeds ("0 0 0 12.5 8.1 | 2743:487 |
    2742:209 2743:487", its first node a dead end) finds the one node 2743;
  - a copy of the sample whose graph.bin is cut to 15,000 bytes: one WRN
    line naming the file, then "route: no route" (exit 1).
Both route types run as one table each (route compute --pairs)."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

import networkx as nx

import osm_graph
import road_net
import sample

PAIRS = 200
FABRIKSTRASSE = "78:1125:56"
POSTGASS = "78:1317:60"


def items_of(text):
    """The tool's --pairs output: a list per route of [(key, metres, ms)]
    (an empty list for "route: no route")."""
    routes, current = [], []
    for line in text.splitlines():
        if line == "end":
            routes.append(current)
            current = []
        elif not line.startswith("route: "):
            map_id, plot, entity, direction, metres, ms = map(int, line.split())
            current.append(("%d:%d:%d:%d" % (map_id, plot, entity, direction), metres, ms))
    return routes


def table(route_type, lines, both=True):
    """Routes of one type for the "FROM TO" lines, in one run of the tool."""
    with tempfile.NamedTemporaryFile("w", suffix=".pairs", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    try:
        done = subprocess.run([sample.TOOL, "route", "compute", "--atlas", sample.ATLAS, "--type", str(route_type),
                               "--vehicle", "0", "--pairs", f.name] + (["--both"] if both else []),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    finally:
        os.unlink(f.name)
    # Exit 1 says that some route was not found; its items stay empty.
    assert done.returncode in (0, 1), done.stderr.decode()
    return items_of(done.stdout.decode())


def seconds(oracle, path):
    return sum(oracle.edges[ident]["length"] / 10 * 3.6 / osm_graph.speed(oracle.edges[ident]["fields"])
               for ident, _ in path)


def ends(roads, oracle, graph):
    """(OSM node, key text) of every end of a two-way road whose directed
    edges both lie in the largest strongly connected part."""
    part = max(nx.strongly_connected_components(graph), key=len)
    out = []
    for i, ident in enumerate(roads.ids):
        e = oracle.edges.get(ident)
        if e is None or e["fields"]["direction"] != 2 or (ident, 0) not in part or (ident, 1) not in part:
            continue
        edge = roads.edges[i]
        out.append((e["ends"][0], "%d:%d:%d:0@0" % (sample.SHEET, edge["plot"], edge["entity"])))
        out.append((e["ends"][1], "%d:%d:%d:1@1" % (sample.SHEET, edge["plot"], edge["entity"])))
    return out


def pair_failures(roads, oracle):
    failures = []
    graphs = {0: oracle.digraph(0), 1: oracle.digraph(1)}
    candidates = ends(roads, oracle, graphs[1])
    rng = random.Random(103)
    pairs = []
    while len(pairs) < PAIRS:
        a, b = rng.choice(candidates), rng.choice(candidates)
        if a[0] != b[0]:
            pairs.append((a, b))
    lines = ["%s %s" % (a[1], b[1]) for a, b in pairs]
    for route_type in (0, 1):
        routes = table(route_type, lines)
        if len(routes) != len(pairs):
            return ["type %d: %d routes for %d pairs" % (route_type, len(routes), len(pairs))]
        for (a, b), items in zip(pairs, routes):
            cost, path = oracle.shortest(a[0], b[0], route_type, graphs[route_type])
            if route_type == 0:
                ours, theirs = sum(m for _, m, _ in items), cost / 10
            else:
                ours, theirs = sum(ms for _, _, ms in items) / 1000, seconds(oracle, path)
            # Whole metres and milliseconds per item on top of the 0.5 %.
            if not items or abs(ours - theirs) > 0.005 * theirs + len(items):
                failures.append("type %d %s -> %s: ours %.1f, networkx %.1f" % (route_type, a[1], b[1], ours,
                                                                                theirs))
    return failures


def same_edge_failures(roads, oracle):
    failures = []
    fabrik = roads.edges[roads.by_key[tuple(map(int, FABRIKSTRASSE.split(":")[1:]))]]
    ident = sample.osm_id(fabrik)
    first, last = oracle.edges[ident]["ends"]
    length = oracle.edges[ident]["length"] / 10
    # networkx: from the way's last node back into the way at its first.
    cost, _ = oracle.shortest(last, first, 0)
    expected = cost / 10 + 0.6 * length
    for both in (False, True):
        items = table(0, ["%s:0@0.7 %s:0@0.3" % (FABRIKSTRASSE, FABRIKSTRASSE)], both)[0]
        keys = [k for k, _, _ in items]
        total = sum(m for _, m, _ in items)
        if (len(items) != 5 or keys[0] != keys[-1] or keys[0] != FABRIKSTRASSE + ":0" or
                any(k.startswith(FABRIKSTRASSE) and not k.endswith(":0") for k in keys) or
                items[0][1] != 122 or items[-1][1] != 122 or abs(total - expected) > 2 or abs(total - 637) > 2):
            failures.append("Fabrikstrasse back%s: %s, networkx %.0f m" % (" with --both" if both else "", items,
                                                                         expected))
    ahead = table(0, ["%s:0@0.3 %s:0@0.7" % (FABRIKSTRASSE, FABRIKSTRASSE)], False)[0]
    if [(k, m) for k, m, _ in ahead] != [(FABRIKSTRASSE + ":0", 163)]:
        failures.append("Fabrikstrasse ahead: %s" % ahead)
    dead_end = table(0, ["%s:1@0.7 %s:0@0.3" % (POSTGASS, POSTGASS)], False)[0]
    if [(k, m) for k, m, _ in dead_end] != [(POSTGASS + ":1", 28)]:
        failures.append("Postgass towards its dead end: %s" % dead_end)
    work = tempfile.mkdtemp()
    try:
        os.mkdir(os.path.join(work, "m0"))
        os.symlink(road_net.GRAPH, os.path.join(work, "m0", "graph.bin"))
        cases = os.path.join(work, "cases")
        with open(cases, "w") as f:
            f.write("0 0 0 12.5 8.1 | 2743:487 | 2742:209 2743:487\n")
        found = sample.tool("route", "search", work, cases)
        if not found.startswith("path 2743 |"):
            failures.append("route search on Postgass: %s" % found.strip())
    finally:
        shutil.rmtree(work)
    return failures


def refused_graph_failures():
    work = tempfile.mkdtemp()
    try:
        copy = os.path.join(work, "sample")
        shutil.copytree(sample.SAMPLE, copy)
        atlas = os.path.join(copy, "atlas.xml")
        with open(atlas) as f:
            text = f.read().replace(sample.SAMPLE.rstrip("/") + "/", copy + "/")
        with open(atlas, "w") as f:
            f.write(text)
        graph = os.path.join(copy, "liechtenstein", "graph.bin")
        os.truncate(graph, 15000)
        done = subprocess.run([sample.TOOL, "route", "compute", "--atlas", atlas, "--type", "0", "--vehicle", "0",
                               FABRIKSTRASSE + ":0@0.3", "78:1100:12:0@0.7"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
        warnings = [line for line in done.stderr.decode().splitlines() if line.startswith("WRN")]
        if done.returncode != 1 or done.stdout.decode() != "route: no route\n" or len(warnings) != 1 or \
                graph not in warnings[0]:
            return ["cut graph.bin: exit %d, %r, %r" % (done.returncode, done.stdout.decode(), warnings)]
        return []
    finally:
        shutil.rmtree(work)


def main():
    roads = road_net.Roads()
    oracle = osm_graph.CarGraph(sample.OSM)
    failures = same_edge_failures(roads, oracle) + pair_failures(roads, oracle) + refused_graph_failures()
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
