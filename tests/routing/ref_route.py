#!/usr/bin/python3
"""The routing reference: the cheapest path between seed sets, from an atlas
description (the JSON that mkgraph.py --atlas turns into files).

Usage: ref_route.py ATLAS.json CASES
       ref_route.py --grid ATLAS.json TYPES VEHICLE STARTS ENDS

Each line of CASES is one case:
    TYPE VEHICLE MASK URBAN EXTRA | NODE:COST ... | NODE:COST ...
(route type 0-2, vehicle 0 or 1, prohibited mask, the consumption values,
the start seeds and the end seeds). For each case one line is printed:
    path NODE ... | TOTAL | unique      (or "not unique")
or "no path". The second form prints only the distance (or "no path") through
scipy, for graphs too big for networkx, one line per route type of TYPES
(joined by commas); STARTS and ENDS are NODE:COST lists joined by commas. The graph has an arc n -> m for every forward neighbour m of
n that adjacency.py lists (mode 0, access flag clear), weighted by the cost
of m; a source reaches each start seed at its cost and each end seed reaches
a sink at its cost.
"""
import json
import os
import sys

import networkx as nx
import numpy as np
from scipy.sparse import csr_matrix
from scipy.sparse.csgraph import dijkstra

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import adjacency  # noqa: E402

SOURCE, SINK = "S", "T"


def cost(atlas, route_type, node, ratio):
    m = atlas.maps[node >> adjacency.SHIFT]
    e = (node & 0x1FFFFFF) >> 1
    length, attr = m["length"][e], m["attr"][e]
    if route_type == 0:
        return length
    if route_type == 2:
        return int(length * ratio) if attr & 0x8000 else length
    speed = m["speeds"][(attr >> 8) & 0xFF] or 1
    return ((16384 // speed) * length & 0xFFFFFFFF) >> 8


def arcs(atlas, route_type, vehicle, mask, ratio):
    rules = adjacency.Rules(atlas, route_type, vehicle, 0, 0, mask)
    for n in atlas.nodes():
        for m in rules.forward(n):
            yield n, m, cost(atlas, route_type, m, ratio)


def count_tight_paths(graph, dist_from, dist_to, best):
    """Optimal S -> T paths over the arcs tight from both ends, capped at 2."""
    tight = nx.DiGraph()
    for u, v, w in graph.edges(data="weight"):
        if u in dist_from and v in dist_to and dist_from[u] + w + dist_to[v] == best:
            tight.add_edge(u, v)
    try:
        order = list(nx.topological_sort(tight))
    except nx.NetworkXUnfeasible:
        return 2  # a cycle of zero-cost arcs: many optima
    count = {SOURCE: 1}
    for u in order:
        for v in tight.successors(u):
            count[v] = min(2, count.get(v, 0) + count.get(u, 0))
    return count.get(SINK, 0)


def solve(atlas, case):
    head, starts, ends = case.split("|")
    route_type, vehicle, mask, urban, extra = head.split()
    route_type, vehicle, mask = int(route_type), int(vehicle), int(mask)
    urban, extra = float(urban), float(extra)
    ratio = 1.0 if urban < 0.01 or extra < 0.01 else urban / extra
    graph = nx.DiGraph()
    graph.add_weighted_edges_from(arcs(atlas, route_type, vehicle, mask, ratio))
    for text in starts.split():
        node, c = map(int, text.split(":"))
        graph.add_edge(SOURCE, node, weight=c)
    for text in ends.split():
        node, c = map(int, text.split(":"))
        graph.add_edge(node, SINK, weight=c)
    # One search from the source gives the distances and the path to the sink
    # (the one a search stopping at the sink finds: it is fixed when the sink
    # is settled).
    dist_from, paths = nx.single_source_dijkstra(graph, SOURCE)
    if SINK not in dist_from:
        return "no path"
    best = dist_from[SINK]
    path = paths[SINK][1:-1]
    dist_to = nx.single_source_dijkstra_path_length(graph.reverse(copy=False), SINK)
    unique = count_tight_paths(graph, dist_from, dist_to, best) == 1
    return "path %s | %d | %s" % (" ".join(map(str, path)), best, "unique" if unique else "not unique")


def grid_distances(atlas, route_types, vehicle, mask, starts, ends):
    """The S -> T distance of each route type through scipy, for graphs too
    big for networkx (None where T is out of reach)."""
    index = {n: i for i, n in enumerate(atlas.nodes())}
    source, sink = len(index), len(index) + 1
    arc_lists = {}  # whether the type keeps to transit edges -> (tail rows, head columns, heads)
    distances = []
    for route_type in route_types:
        transit = route_type in adjacency.TRANSIT_TYPES
        if transit not in arc_lists:
            rules = adjacency.Rules(atlas, route_type, vehicle, 0, 0, mask)
            # Each arc once: the matrix would add duplicates up.
            arcs_once = dict.fromkeys((n, m) for n in atlas.nodes() for m in rules.forward(n))
            arc_lists[transit] = ([index[n] for n, _ in arcs_once], [index[m] for _, m in arcs_once],
                                  [m for _, m in arcs_once])
        rows, cols, heads = arc_lists[transit]
        node_cost = {}
        weights = []
        for m in heads:  # an arc costs what its head costs
            w = node_cost.get(m)
            if w is None:
                w = node_cost[m] = cost(atlas, route_type, m, 1.0)
            weights.append(w)
        rows = rows + [source] * len(starts) + [index[node] for node, _ in ends]
        cols = cols + [index[node] for node, _ in starts] + [sink] * len(ends)
        weights = weights + [c for _, c in starts] + [c for _, c in ends]
        # Built from coordinates, the matrix keeps explicit zero-cost arcs.
        matrix = csr_matrix((np.array(weights, dtype=float), (rows, cols)), shape=(sink + 1, sink + 1))
        distance = dijkstra(matrix, directed=True, indices=source)[sink]
        distances.append(None if np.isinf(distance) else int(round(distance)))
    return distances


def main():
    if sys.argv[1] == "--grid":
        with open(sys.argv[2]) as f:
            atlas = adjacency.Atlas(json.load(f))
        seeds = [[tuple(map(int, s.split(":"))) for s in text.split(",")] for text in sys.argv[5:7]]
        route_types = list(map(int, sys.argv[3].split(",")))
        for d in grid_distances(atlas, route_types, int(sys.argv[4]), 0, seeds[0], seeds[1]):
            print("no path" if d is None else d)
        return
    with open(sys.argv[1]) as f:
        atlas = adjacency.Atlas(json.load(f))
    with open(sys.argv[2]) as f:
        for line in f:
            if line.strip():
                print(solve(atlas, line))


if __name__ == "__main__":
    main()
