#!/usr/bin/python3
"""The sample's road graph against the extract: osm_graph.py builds the car
graph from the OSM file on its own. For every node, `graph` prints the
oracle's length (within 1 dm), attribute fields and fastest cost (at the
posted limit), and the oracle's successors; the road category's speed cap
(applied with restrictions) is never below the road's speed; the parcel index counts every edge once; the turn
lists hold exactly the one restriction the extract keeps, and a route over
it takes the long way round as the oracle does with the restriction."""
import os
import struct
import sys

import osm_graph
import road_net
import sample

EXPECTED = {"edges": 2965, "loops": 6, "most at a junction": 6,
            "direction codes": {2: 2834, 0: 100, 1: 2, 3: 29}, "roundabout": 54,
            "access-only": {"destination": 20, "private": 9}}


def graph_nodes(count):
    """{node: (length, attributes, successors, allowed, forbidden, costs)} from `graph`."""
    out = sample.tool("graph", road_net.GRAPH, *[str(n) for n in range(count)])
    nodes, node = {}, None
    for line in out.splitlines():
        words = line.split()
        if words[0] == "node":
            node = int(words[1])
            nodes[node] = {}
        elif words[0] == "record:":
            nodes[node]["length"], nodes[node]["attr"] = int(words[2]), int(words[4], 16)
        elif words[0] in ("successors:", "allowed:", "forbidden:"):
            nodes[node][words[0][:-1]] = [int(w) for w in words[1:]]
        elif words[0] == "costs:":
            nodes[node]["costs"] = [int(w) for w in words[1:]]
    return nodes


# The router's speed cap by road category, when restrictions apply.
CAPS = (15, 45, 55, 65, 95, 115, 130, 130)


def fields_of(attr):
    return {"class": attr >> 11 & 15, "direction": attr >> 16 & 3, "urban": attr >> 15 & 1,
            "link": attr >> 18 & 1, "roundabout": attr >> 19 & 1}


def check_parcels(roads, failures):
    with open(os.path.join(sample.SAMPLE, "liechtenstein", "hydra_tab.bin"), "rb") as f:
        data = f.read()
    magic, version, count = struct.unpack_from("<III", data)
    counts = struct.unpack_from("<%dH" % count, data, 12)
    per_plot = {}
    for e in roads.edges:
        per_plot[e["plot"]] = per_plot.get(e["plot"], 0) + 1
    if (magic, version, len(data)) != (0xABCD0572, 2, 12 + 2 * count):
        failures.append("hydra_tab.bin header %x %d, %d bytes" % (magic, version, len(data)))
    if list(counts) != [per_plot.get(p, 0) for p in range(count)] or sum(counts) != EXPECTED["edges"]:
        failures.append("hydra_tab.bin counts differ from the plots' road entities")
    if any(counts[:count // 2]):
        failures.append("an inner plot has edges in hydra_tab.bin")


def check_nodes(roads, oracle, nodes, failures):
    for i, ident in enumerate(roads.ids):
        expected = oracle.edges.get(ident)
        if expected is None:
            failures.append("edge %d (%s) is not in the oracle" % (i, ident))
            continue
        for direction in (0, 1):
            n = 2 * i + direction
            got = nodes[n]
            if abs(got["length"] - expected["length"]) > 1:
                failures.append("node %d: length %d, oracle %d" % (n, got["length"], expected["length"]))
            oracle_fields = {k: v for k, v in expected["fields"].items() if k != "speed"}
            if fields_of(got["attr"]) != oracle_fields:
                failures.append("node %d: fields %s, oracle %s" % (n, fields_of(got["attr"]), oracle_fields))
            if CAPS[got["attr"] >> 8 & 7] < min(osm_graph.speed(expected["fields"]), 130):
                failures.append("node %d: category %d below %d km/h" % (n, got["attr"] >> 8 & 7,
                                                                       osm_graph.speed(expected["fields"])))
            fastest = (16384 // osm_graph.speed(expected["fields"])) * got["length"] >> 8
            if got["costs"][:2] != [got["length"], fastest]:
                failures.append("node %d: costs %s, oracle %d %d" % (n, got["costs"], got["length"], fastest))
            successors = {roads.node(d) for d in oracle.successors((ident, direction))}
            if set(got["successors"]) != successors or len(got["successors"]) != len(successors):
                failures.append("node %d: successors %s, oracle %s" % (n, got["successors"], sorted(successors)))


def check_counts(roads, oracle, failures):
    fields = [oracle.edges[ident]["fields"] for ident in roads.ids]
    directions = {}
    for f in fields:
        directions[f["direction"]] = directions.get(f["direction"], 0) + 1
    loops = sum(1 for ident in roads.ids if oracle.edges[ident]["ends"][0] == oracle.edges[ident]["ends"][1])
    most = max(len(v) for v in oracle.leaving.values())
    access = {}
    for e in roads.edges:
        if oracle.edges[sample.osm_id(e)]["fields"]["class"] == 7:
            tags = oracle.tags[e["osm"]["id"]]
            value = tags.get("motorcar", tags.get("motor_vehicle", tags.get("access")))
            access[value] = access.get(value, 0) + 1
    got = {"edges": len(roads.edges), "loops": loops, "most at a junction": most, "direction codes": directions,
           "roundabout": sum(f["roundabout"] for f in fields), "access-only": access}
    if got != EXPECTED:
        failures.append("graph counts %s, expected %s" % (got, EXPECTED))


def check_turns(roads, oracle, nodes, failures):
    forbidden = {(n, t) for n, v in nodes.items() for t in v["forbidden"]}
    allowed = {(n, t) for n, v in nodes.items() for t in v["allowed"]}
    expected = {(roads.node(a), roads.node(b)) for a, b in oracle.forbidden}
    if forbidden != expected or len(expected) != 1 or allowed:
        failures.append("turn lists: forbidden %s allowed %s, oracle %s" % (forbidden, allowed, expected))
    with open(os.path.join(sample.SAMPLE, "report.txt")) as f:
        report = f.read().splitlines()
    if "restriction 113 skipped: way 11965 is not in the extract" not in report:
        failures.append("report.txt lacks restriction 113's line")
    # From the middle of way 5463's edge into node 53527, on to node 1012.
    start = roads.node(("way:5463:16914:53527", 0))
    end = roads.node(("way:104:1012:53527", 0))
    items = road_net.route(roads, 0, start, 0.5, end, 0, False)
    half = roads.desc["edges"][start >> 1]["length"] // 2
    results = {name: oracle.shortest_from({("way:5463:16914:53527", 0): half}, "1012", 0, oracle.digraph(0, turns))
               for name, turns in (("kept", True), ("without", False))}
    cost, path = results["kept"]
    path = [roads.node(d) for d in path] + [end]
    if [n for n, _, _ in items] != path or len(items) != 8 or sum(m for _, m, _ in items) != 189:
        failures.append("restricted route: %s, oracle %s" % (items, path))
    if abs(cost - 1883) > len(items) or abs(results["without"][0] - 822) > 2 or len(results["without"][1]) != 2:
        failures.append("oracle costs %d and %d, expected 1883 and 822" % (cost, results["without"][0]))
    _, ref_path, _ = road_net.Reference(roads).solve(0, start, 0.5, False, end, 0.0)
    if ref_path != path:
        failures.append("ref_route.py: %s, oracle %s" % (ref_path, path))


def main():
    roads = road_net.Roads()
    oracle = osm_graph.CarGraph(sample.OSM)
    nodes = graph_nodes(2 * len(roads.edges))
    failures = []
    check_parcels(roads, failures)
    check_nodes(roads, oracle, nodes, failures)
    check_counts(roads, oracle, failures)
    check_turns(roads, oracle, nodes, failures)
    for line in failures[:30]:
        print(line)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
