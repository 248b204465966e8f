#!/usr/bin/python3
"""An independent car graph of an OpenStreetMap extract by the sample
atlas's routing rules, built with networkx from the census's road edges
(osm_census.py reads the extract on its own).

usage: osm_graph.py OSM_FILE FROM_NODE TO_NODE
  prints the shortest car distance in dm between two OSM nodes and the
  road edges of the path ("way:W:FIRST:LAST/DIRECTION").

As a module: CarGraph(path) with, per road edge id "way:W:FIRST:LAST", its
length in dm, its attribute fields, its directed successors, and the
shortest paths over the edge-based graph (a vertex per edge and
direction, so that a forbidden turn is a missing arc).
"""
import math
import sys

import networkx as nx

import osm_census

RADIUS = 6380935.276  # metres
MAS = math.pi / 180 / 3600000
CLASSES = {"motorway": 0, "motorway_link": 0, "trunk": 1, "trunk_link": 1, "primary": 1, "primary_link": 1,
           "secondary": 2, "secondary_link": 2, "tertiary": 3, "tertiary_link": 3, "unclassified": 4, "road": 4,
           "residential": 5, "living_street": 5, "service": 6}
# km/h of a road without a posted limit; roads for access only go at 20.
UNPOSTED = {"motorway": 120, "motorway_link": 60, "trunk": 100, "trunk_link": 60, "primary": 80, "primary_link": 80,
            "secondary": 80, "secondary_link": 80, "tertiary": 70, "tertiary_link": 70, "unclassified": 60,
            "road": 60, "residential": 30, "living_street": 30, "service": 20}


def metres(a, b):
    """Haversine distance of two points in ms of arc."""
    lon1, lat1, lon2, lat2 = a[0] * MAS, a[1] * MAS, b[0] * MAS, b[1] * MAS
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * RADIUS * math.asin(math.sqrt(h))


def posted(tags):
    """The posted limit in km/h ("50", "50 km/h", "30 mph"), or None."""
    words = tags.get("maxspeed", "").split()
    if not words or not words[0].isdigit() or len(words) > 2:
        return None
    unit = words[1] if len(words) == 2 else "km/h"
    if unit not in ("km/h", "kmh", "mph"):
        return None
    kmh = int(words[0]) * (1.609344 if unit == "mph" else 1)
    return math.floor(kmh + 0.5) if 1 <= kmh < 255.5 else None


def fields(tags):
    """{class, direction, urban, link, roundabout, speed} of a road way."""
    highway = tags["highway"]
    access = osm_census.car_access(tags)
    cls = 7 if access in ("destination", "private", "delivery", "customers", "permit") else CLASSES[highway]
    oneway = tags.get("oneway")
    junction = tags.get("junction")
    if access in ("no", "agricultural", "forestry") or oneway == "reversible":
        direction = 3
    elif oneway == "no":
        direction = 2
    elif oneway == "-1":
        direction = 1
    elif oneway in ("yes", "true", "1") or junction in ("roundabout", "circular") or highway in ("motorway",
                                                                                                 "motorway_link"):
        direction = 0
    else:
        direction = 2
    limit = posted(tags)
    urban = limit <= 50 if limit is not None else highway in ("residential", "living_street", "service")
    speed = limit if limit is not None else 20 if cls == 7 else UNPOSTED[highway]
    return {"class": cls, "direction": direction, "urban": int(urban), "link": int(highway.endswith("_link")),
            "roundabout": int(junction in ("roundabout", "circular")), "speed": speed}


def speed(f):
    return f["speed"]


class CarGraph:
    def __init__(self, path):
        data = osm_census.read(path)
        _, node_tags, ways, relations = data
        self.barriers = {n for n, tags in node_tags.items() if osm_census.closed_to_cars(tags)}
        self.edges = {}
        self.tags = {int(way): tags for way, (_, tags) in ways.items()}
        census = osm_census.census(path, data)
        for (category, _), elements in census.items():
            if category != 1:
                continue
            for ident, points in elements:
                _, way, first, last = ident.split(":")
                dm = math.floor(10 * sum(metres(a, b) for a, b in zip(points, points[1:])) + 0.5)
                self.edges[ident] = {"way": way, "ends": (first, last), "length": dm, "points": len(points),
                                     "fields": fields(ways[way][1])}
        self.leaving = {}  # OSM node -> [(edge id, direction)] leaving it
        for ident, e in sorted(self.edges.items()):
            self.leaving.setdefault(e["ends"][0], []).append((ident, 0))
            self.leaving.setdefault(e["ends"][1], []).append((ident, 1))
        self.forbidden, self.allowed, self.skipped = set(), set(), []
        for rid, (members, tags) in relations.items():
            if tags.get("type") == "restriction":
                self.restriction(rid, members, tags.get("restriction", ""), ways)

    def restriction(self, rid, members, kind, ways):
        get = {role: ref for _, ref, role in members}
        frm, via, to = get.get("from"), get.get("via"), get.get("to")
        for way in (frm, to):
            if way not in ways:
                self.skipped.append("restriction %s skipped: way %s is not in the extract" % (rid, way))
                return
        pairs = {(a, b) for a in self.leaving.get(via, []) if self.edges[a[0]]["way"] == frm
                 for b in self.leaving.get(via, []) if self.edges[b[0]]["way"] == to}
        # a leaves via; the arriving directed edge is its reverse
        pairs = {((a[0], 1 - a[1]), b) for a, b in pairs}
        (self.forbidden if kind.startswith("no_") else self.allowed).update(pairs)

    def end(self, directed):
        ident, direction = directed
        return self.edges[ident]["ends"][1 - direction]

    def successors(self, directed):
        """The directed edges leaving the junction where `directed` ends, less
        its own reverse; none at a barrier closed to cars."""
        ident, direction = directed
        end = self.end(directed)
        if end in self.barriers:
            return []
        return [d for d in self.leaving[end] if d != (ident, 1 - direction)]

    def usable(self, directed):
        f = self.edges[directed[0]]["fields"]
        return f["class"] != 7 and f["direction"] in (2, directed[1])

    def cost(self, directed, route_type):
        e = self.edges[directed[0]]
        if route_type == 0:
            return e["length"]
        return (16384 // speed(e["fields"])) * e["length"] >> 8

    def digraph(self, route_type, turns=True):
        """The edge-based graph; without `turns` the forbidden turns too."""
        g = nx.DiGraph()
        for ident in self.edges:
            for directed in ((ident, 0), (ident, 1)):
                if not self.usable(directed):
                    continue
                for nxt in self.successors(directed):
                    if self.usable(nxt) and not (turns and (directed, nxt) in self.forbidden):
                        g.add_edge(directed, nxt, weight=self.cost(nxt, route_type))
        return g

    def shortest(self, source, target, route_type=0, graph=None):
        """(cost, [directed edges]) from OSM node `source` to `target`."""
        starts = {d: self.cost(d, route_type) for d in self.leaving.get(source, []) if self.usable(d)}
        return self.shortest_from(starts, target, route_type, graph)

    def shortest_from(self, starts, target, route_type=0, graph=None):
        """(cost, [directed edges]) from the directed edges `starts` (each
        entered at its given cost) to the arrival at OSM node `target`."""
        g = graph or self.digraph(route_type)
        arrivals = [(d[0], 1 - d[1]) for d in self.leaving.get(target, [])]
        arrivals = [a for a in arrivals if self.usable(a)]
        # "S" and "T" (and the vertices only they touch) go into the graph for
        # this search and out again, so that the caller's graph serves the
        # next search unchanged: cheaper than a copy of it per search.
        added = ["S", "T"] + [d for d in list(starts) + arrivals if d not in g]
        try:
            for directed, cost in starts.items():
                g.add_edge("S", directed, weight=cost)
            for arriving in arrivals:
                g.add_edge(arriving, "T", weight=0)
            cost, path = nx.single_source_dijkstra(g, "S", "T")
        finally:
            g.remove_nodes_from(added)
        return cost, path[1:-1]


def main(argv):
    graph = CarGraph(argv[1])
    cost, path = graph.shortest(argv[2], argv[3])
    print(cost)
    print(" ".join("%s/%d" % d for d in path))


if __name__ == "__main__":
    main(sys.argv)
