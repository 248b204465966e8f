#!/usr/bin/python3
"""Writes random atlases of one to three maps with mkgraph.py --atlas, and the
adjacency that adjacency.py expects for each.

Usage: random_atlases.py FOLDER COUNT SEED

Atlas i goes to FOLDER/aI (map folders m0, m1, m2) with FOLDER/aI.adj
beside it. The edges carry one-way codes, closures, access-only roads,
transit bits, truck bits, prohibitable kinds and turn lists; border points
join nodes of the same or of different maps.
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


def random_attr(rng):
    attr = rng.choice([2, 2, 2, 2, 0, 1, 3]) << 16
    attr |= rng.randrange(8) << 11 | rng.randrange(8) << 8 | rng.choice([0, 0x8000])
    for bit, p in ((0x100000, 0.04), (0x1000000, 0.03), (0x4000000, 0.3), (0x8000000, 0.08),
                   (0x10000000, 0.08), (0x400000, 0.1), (0x800000, 0.1), (0x1, 0.1)):
        if rng.random() < p:
            attr |= bit
    return attr


def random_map(rng, version):
    edge_count = rng.randint(3, 80)
    ends = list(range(2 * edge_count))
    rng.shuffle(ends)
    junction_of, junction, i = {}, 0, 0
    while i < len(ends):
        size = rng.randint(1, 5)
        for end in ends[i:i + size]:
            junction_of[end] = junction
        junction += 1
        i += size
    edges = [{"from": junction_of[2 * e], "to": junction_of[2 * e + 1], "length": rng.randint(1, 3000),
              "attr": random_attr(rng)} for e in range(edge_count)]
    desc = {"version": version, "edges": edges}
    model = mkgraph.successor_model(desc)
    allowed, forbidden = [], []
    for node, succ in enumerate(model):
        if not succ or rng.random() > 0.15:
            continue
        listed = allowed if rng.random() < 0.5 else forbidden
        for to in rng.sample(succ, rng.randint(1, len(succ))):
            listed.append([node, to])
        if rng.random() < 0.3:
            listed.append([node, rng.randrange(2 * edge_count)])
        edges[node >> 1]["attr"] |= 0x80000000
    desc["allowed"], desc["forbidden"] = allowed, forbidden
    for e in edges:
        if rng.random() < 0.05:
            e["attr"] |= 0x80000000
    return desc


def random_atlas(rng):
    maps = [{"folder": "m%d" % i, "graph": random_map(rng, rng.choice([4, 5, 6, 7, 8]))}
            for i in range(rng.randint(1, 3))]
    borders = []
    for k in range(rng.randint(0, 6)):
        arrive = []
        for _ in range(rng.randint(1, 3)):
            m = rng.randrange(len(maps))
            edges = len(maps[m]["graph"]["edges"])
            entry = [m, rng.randrange(edges), rng.randint(0, 1)]
            if entry not in arrive:
                arrive.append(entry)
        borders.append({"key": [k, rng.randrange(3), rng.randrange(1 << 32)], "arrive": arrive})
    return {"maps": maps, "borders": borders}


def main():
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for i in range(count):
        atlas = random_atlas(rng)
        mkatlas.write_atlas(atlas, os.path.join(folder, "a%d" % i))
        with open(os.path.join(folder, "a%d.adj" % i), "w") as f:
            f.write("\n".join(adjacency.lines(atlas)) + "\n")


if __name__ == "__main__":
    main()
