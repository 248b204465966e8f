#!/usr/bin/python3
"""Writes random atlases and route cases with the reference's answers.

Usage: random_routes.py FOLDER COUNT SEED

Atlas i goes to FOLDER/rI (map folders m0, m1, m2); FOLDER/rI.cases holds its
cases in ref_route.py's form and FOLDER/rI.expected the reference's answer
to each, line by line. The atlases leave out what the two search directions
treat differently on purpose: access-only roads, edges closed both ways, a
pair in both turn lists of a node, and turn lists on nodes that arrive at a
border point. Speeds are at least 10 km/h.
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "fixtures"))
import adjacency  # noqa: E402
import mkatlas  # noqa: E402
import mkgraph  # noqa: E402
import ref_route  # noqa: E402

MASKS = [0, 0x400000, 0x800001]


def random_attr(rng):
    attr = rng.choice([2, 2, 2, 2, 2, 2, 0, 1]) << 16
    attr |= rng.choice([0, 1, 2, 3, 4, 5, 6]) << 11 | rng.randrange(8) << 8 | rng.choice([0, 0x8000])
    for bit, p in ((0x8000000, 0.03), (0x10000000, 0.03), (0x400000, 0.03), (0x800000, 0.03), (0x1, 0.03)):
        if rng.random() < p:
            attr |= bit
    return attr


def random_map(rng, edge_count, max_ends=8, max_hop=6, turn_share=0.08, attr=random_attr):
    # Edges between nearby junctions (at most max_hop apart) of a ring of
    # junctions, so that most of the graph hangs together; no junction has
    # more than max_ends ends; about turn_share of the nodes get a turn list.
    junctions = max(3, edge_count * 2 // 3)
    ends = [0] * junctions
    edges = []
    while len(edges) < edge_count:
        a = rng.randrange(junctions)
        b = (a + rng.randint(1, max_hop)) % junctions
        if ends[a] >= max_ends or ends[b] >= max_ends:
            continue
        ends[a] += 1
        ends[b] += 1
        edges.append({"from": a, "to": b, "length": rng.randint(1, 20000), "attr": attr(rng)})
    desc = {"version": rng.choice([4, 5, 6, 7, 8]), "edges": edges, "turn_bits": True,
            "speeds": [rng.randint(10, 130) for _ in range(256)]}
    model = mkgraph.successor_model(desc)
    allowed, forbidden = [], []
    for node, succ in enumerate(model):
        if succ and rng.random() < turn_share:
            listed = allowed if rng.random() < 0.5 else forbidden
            for to in rng.sample(succ, rng.randint(1, len(succ))):
                listed.append([node, to])
    desc["allowed"], desc["forbidden"] = allowed, forbidden
    return desc


def random_atlas(rng):
    total = rng.randint(100, 2500)
    count = rng.randint(1, 3)
    maps = [{"folder": "m%d" % i, "graph": random_map(rng, max(2, total // count))} for i in range(count)]
    borders = []
    used = set()  # a node arrives at one border point at most
    for k in range(rng.randint(0, 3) if count == 1 else rng.randint(5 * count, 15 * count)):
        arrive = []
        for _ in range(rng.randint(2, 3)):
            m = rng.randrange(count)
            entry = (m, rng.randrange(len(maps[m]["graph"]["edges"])), rng.randint(0, 1))
            if entry not in used:
                used.add(entry)
                arrive.append(list(entry))
        if arrive:
            borders.append({"key": [k, 1, 2], "arrive": arrive})
    # Bit 31 reaches the edges leaving a node's own junction, not those
    # across a border: nodes that arrive at a border point keep no turn list.
    for m, entry in enumerate(maps):
        graph = entry["graph"]
        for kind in ("allowed", "forbidden"):
            graph[kind] = [[f, t] for f, t in graph[kind] if (m, f >> 1, f & 1) not in used]
    return {"maps": maps, "borders": borders}


def random_case(rng, atlas):
    route_type, vehicle, mask = rng.randrange(3), rng.randrange(2), rng.choice(MASKS)
    rules = adjacency.Rules(atlas, 0, vehicle, 0, 0, mask)
    nodes = [n for n in atlas.nodes() if rules.usable(n) or rules.usable(n ^ 1)]
    starts = rng.sample(nodes, rng.randint(1, 2))
    ends = rng.sample(nodes, rng.randint(1, 2))
    seeds = lambda picked: " ".join("%d:%d" % (n, rng.randint(0, 5000)) for n in picked)
    return "%d %d %d 12.5 8.1 | %s | %s" % (route_type, vehicle, mask, seeds(starts), seeds(ends))


def main():
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for i in range(count):
        description = random_atlas(rng)
        mkatlas.write_atlas(description, os.path.join(folder, "r%d" % i))
        atlas = adjacency.Atlas(description)
        cases = [random_case(rng, atlas) for _ in range(3)]
        with open(os.path.join(folder, "r%d.cases" % i), "w") as f:
            f.write("\n".join(cases) + "\n")
        with open(os.path.join(folder, "r%d.expected" % i), "w") as f:
            f.write("\n".join(ref_route.solve(atlas, case) for case in cases) + "\n")


if __name__ == "__main__":
    main()
