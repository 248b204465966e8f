#!/usr/bin/python3
"""Writes random road graphs with mkgraph.py for the ring tests.

Usage: random_graphs.py FOLDER COUNT SEED

Graph i is FOLDER/gI.bin with mkgraph's successor model beside it; the
versions cycle through 4 to 8. Junctions have 1 to 8 leaving nodes (a
junction with a single node is a dead end), rings are in a random order, and
about 5 % of the edges force an extra record; lengths of 0 and above 65535
appear too.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "fixtures"))
import mkgraph  # noqa: E402


def random_graph(rng, version):
    edge_count = rng.randint(1, 2000)
    # Each edge has two ends; give every junction 1 to 8 of them.
    ends = list(range(2 * edge_count))
    rng.shuffle(ends)
    junction_of = {}
    junction = 0
    i = 0
    while i < len(ends):
        size = rng.randint(1, 8)
        for end in ends[i:i + size]:
            junction_of[end] = junction
        junction += 1
        i += size
    edges = []
    for e in range(edge_count):
        edge = {"from": junction_of[2 * e], "to": junction_of[2 * e + 1],
                "length": rng.choice([0, rng.randint(1, 70000)]) if rng.random() < 0.1 else rng.randint(1, 2000),
                "attr": rng.getrandbits(32)}
        if rng.random() < 0.05:
            edge["extra"] = True
        edges.append(edge)
    desc = {"version": version, "edges": edges}
    order = {}
    for j, nodes in mkgraph.rings(desc).items():
        nodes = list(nodes)
        rng.shuffle(nodes)
        order[str(j)] = nodes
    desc["order"] = order
    return desc


def main():
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for i in range(count):
        desc = random_graph(rng, 4 + i % 5)
        mkgraph.write(desc, os.path.join(folder, "g%d.bin" % i))


if __name__ == "__main__":
    main()
