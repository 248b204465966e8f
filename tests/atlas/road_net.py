"""What the road graph tests share: the sample's road edges in graph order,
the oracle graph of the extract, the reference router over graph.json and
the routing tool's answers."""
import json
import os
import sys

import sample

sys.path.insert(0, os.path.join(sample.SOURCE, "tests", "routing"))
import adjacency  # noqa: E402
import ref_route  # noqa: E402

GRAPH = os.path.join(sample.SAMPLE, "liechtenstein", "graph.bin")


class Roads:
    """The road edges of the sample in graph order (edge index = entity
    counts of the earlier plots + entity), with their census ids."""

    def __init__(self):
        entities = [e for e in sample.manifest()["entities"] if e["category"] == 1]
        self.edges = sorted(entities, key=lambda e: (e["plot"], e["entity"]))
        self.ids = [sample.osm_id(e) for e in self.edges]
        self.index = {ident: i for i, ident in enumerate(self.ids)}
        self.by_key = {(e["plot"], e["entity"]): i for i, e in enumerate(self.edges)}
        with open(os.path.join(sample.SAMPLE, "graph.json")) as f:
            self.desc = json.load(f)

    def node(self, directed):
        """The graph node of an oracle directed edge (census id, direction)."""
        return 2 * self.index[directed[0]] + directed[1]

    def key(self, node, fraction):
        e = self.edges[node >> 1]
        return "%d:%d:%d:%d@%s" % (sample.SHEET, e["plot"], e["entity"], node & 1, fraction)


def route(roads, route_type, start, start_fraction, end, end_fraction, both):
    """The routing tool's items [(node, metres, milliseconds)] from node
    `start` to `end`."""
    return route_items(roads, sample.tool(*route_words(roads, route_type, start, start_fraction, end, end_fraction,
                                                       both)))


def route_words(roads, route_type, start, start_fraction, end, end_fraction, both):
    """The tool's command line for `route`."""
    return ["route", "compute", "--atlas", sample.ATLAS, "--type", str(route_type), "--vehicle", "0",
            roads.key(start, start_fraction), roads.key(end, end_fraction)] + (["--both"] if both else [])


def route_items(roads, text):
    """`route`'s items read from the tool's output."""
    items = []
    for line in text.splitlines():
        _, plot, entity, direction, metres, ms = map(int, line.split())
        items.append((2 * roads.by_key[(plot, entity)] + direction, metres, ms))
    return items


class Reference:
    """ref_route.py over graph.json, its arcs built once per route type."""

    def __init__(self, roads):
        self.atlas = adjacency.Atlas({"maps": [{"graph": roads.desc}]})
        self.graphs = {}

    def solve(self, route_type, start, start_fraction, both, end, end_fraction):
        """(cost, path nodes, unique) with the routing provider's seeds."""
        import networkx as nx
        if route_type not in self.graphs:
            g = nx.DiGraph()
            for n, m, w in ref_route.arcs(self.atlas, route_type, 0, 0, 1.0):
                g.add_edge(n, m, weight=w)
            self.graphs[route_type] = g
        g = self.graphs[route_type].copy()

        def cost(node, share):
            return int(ref_route.cost(self.atlas, route_type, node, 1.0) * share)
        starts = [start] + ([start ^ 1] if both else [])
        for n in starts:
            g.add_edge(ref_route.SOURCE, n, weight=cost(n, start_fraction if n & 1 else 1.0 - start_fraction))
        edge = end & ~1
        g.add_edge(edge, ref_route.SINK, weight=cost(edge, end_fraction))
        g.add_edge(edge | 1, ref_route.SINK, weight=cost(edge | 1, 1.0 - end_fraction))
        dist_from = nx.single_source_dijkstra_path_length(g, ref_route.SOURCE)
        dist_to = nx.single_source_dijkstra_path_length(g.reverse(copy=False), ref_route.SINK)
        best = dist_from[ref_route.SINK]
        path = nx.dijkstra_path(g, ref_route.SOURCE, ref_route.SINK)[1:-1]
        return best, path, ref_route.count_tight_paths(g, dist_from, dist_to, best) == 1
