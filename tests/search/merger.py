# The oracle of the segment merger: a union-find over items that share a
# first or last point. Input: one JSON list per line, each item a list of
# [x, y] points (an item may have none). Output per line: the group count,
# then for every item the smallest item index of its group.
import json
import sys


def root(parent, i):
    while parent[i] != i:
        i = parent[i]
    return i


for line in sys.stdin:
    items = json.loads(line)
    parent = list(range(len(items)))
    owner = {}
    for i, points in enumerate(items):
        if not points:
            continue
        for p in (tuple(points[0]), tuple(points[-1])):
            if p in owner:
                a, b = root(parent, owner[p]), root(parent, i)
                parent[max(a, b)] = min(a, b)
            else:
                owner[p] = i
    roots = [root(parent, i) for i in range(len(items))]
    print(len(set(roots)), " ".join(str(r) for r in roots))
