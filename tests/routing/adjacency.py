#!/usr/bin/python3
"""The search adjacency of the route searches, read from an atlas description.

Usage: adjacency.py ATLAS.json

Works from the JSON that mkgraph.py --atlas turns into files, never from the
files. For every global node (map index << 25 | edge * 2 + direction) and
every option row of OPTIONS it prints

    TYPE VEHICLE MODE ACCESS MASK NODE: forward neighbours | backward predecessors

Vehicles 0 and 1 follow the vehicle rules (turn lists, one-way and closed
edges, truck bits, prohibited mask, access-only roads, the transit rule);
vehicle 2 the pedestrian rule alone.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "fixtures"))
import mkatlas  # noqa: E402
import mkgraph  # noqa: E402

SHIFT = 25
# Route types whose searches keep to transit edges from a transit edge.
TRANSIT_TYPES = (3, 4, 5)
# (route type, vehicle, mode, access flag, prohibited mask)
OPTIONS = [
    (1, 0, 0, 0, 0),
    (0, 1, 0, 0, 0x400000),
    (4, 0, 0, 0, 0),
    (4, 1, 1, 0, 0x800001),
    (2, 0, 0, 1, 0),
    (3, 0, 1, 1, 0x400000),
    (5, 1, 0, 1, 0x1),
    (0, 2, 0, 0, 0),
]


def by_node(pairs):
    """{node: [second of each pair (node, x)]}, in the pairs' order."""
    index = {}
    for node, x in pairs:
        index.setdefault(node, []).append(x)
    return index


class Atlas:
    def __init__(self, atlas, kind="graph", borders_key="borders"):
        self.maps = []
        borders = atlas.get(borders_key, [])
        for index, m in enumerate(atlas["maps"]):
            records = mkatlas.maptie_records(borders, index)
            desc = mkgraph.with_turn_bits(mkatlas.with_bound_bits(m[kind], records))
            self.maps.append({
                "attr": [e["attr"] & 0xFFFFFFFF for e in desc["edges"]],
                "length": [e["length"] for e in desc["edges"]],
                "speeds": desc.get("speeds", [50] * 256),
                "succ": mkgraph.successor_model(desc),
                "allowed": by_node(mkgraph.sorted_pairs(desc.get("allowed", []))),
                "forbidden": by_node(mkgraph.sorted_pairs(desc.get("forbidden", []))),
                "records": records,
                "keys": by_node(records),
            })
        self._successors = {}  # node -> its successors, worked out once
        self.kinds = {}  # (vehicle, mask) -> {node: Rules.kind}, filled by Rules

    def nodes(self):
        for i, m in enumerate(self.maps):
            for c in range(len(m["succ"])):
                yield i << SHIFT | c

    def attr(self, n):
        return self.maps[n >> SHIFT]["attr"][(n & 0x1FFFFFF) >> 1]

    def turns(self, n, which):
        i, c = n >> SHIFT, n & 0x1FFFFFF
        return [i << SHIFT | t for t in self.maps[i][which].get(c, ())]

    def successors(self, a):
        """The nodes following a, in ring order then across a border point.
        The list is shared between calls: callers must not change it."""
        out = self._successors.get(a)
        if out is None:
            out = self._successors[a] = self._find_successors(a)
        return out

    def _find_successors(self, a):
        i, c = a >> SHIFT, a & 0x1FFFFFF
        out = [i << SHIFT | s for s in self.maps[i]["succ"][c]]
        if not self.attr(a) & mkatlas.BOUND:
            return out
        keys = self.maps[i]["keys"].get(c)
        if not keys:
            return out
        key = keys[0]
        for j, m in enumerate(self.maps):
            leaving = []
            for node, k in m["records"]:
                if k == key and node ^ 1 not in leaving:
                    leaving.append(node ^ 1)
            for q in leaving:
                g = j << SHIFT | q
                if g ^ 1 != a and g not in out:
                    out.append(g)
        return out


def passable(atlas, vehicle, n):
    a = atlas.attr(n)
    if vehicle == 1 and a & (0x8000000 if n % 2 == 0 else 0x10000000):
        return False
    if a & (0x100000 | 0x1000000):
        return False
    d = (a >> 16) & 3
    return d == 2 or (d != 3 and d == n & 1)


def fclass(atlas, n):
    return (atlas.attr(n) >> 11) & 15


def pedestrian(atlas, n, candidates):
    if fclass(atlas, n) == 0:
        return []
    return [m for m in candidates if fclass(atlas, m) != 0]


class Rules:
    # What a node may be as a neighbour (see kind): not at all, only where
    # access-only roads are open, or always.
    BARRED, ACCESS_ONLY, OPEN = 0, 1, 2

    def __init__(self, atlas, route_type, vehicle, mode, access, mask):
        self.g, self.type, self.vehicle, self.mode, self.access, self.mask = atlas, route_type, vehicle, mode, access, mask
        self._kinds = atlas.kinds.setdefault((vehicle, mask), {})  # kind depends on nothing else

    def kind(self, n):
        """BARRED if n is prohibited or impassable, else ACCESS_ONLY or OPEN;
        worked out once per node, as the searches ask for every neighbour."""
        k = self._kinds.get(n)
        if k is None:
            if self.prohibited(n) or not passable(self.g, self.vehicle, n):
                k = self.BARRED
            else:
                k = self.ACCESS_ONLY if self.access_only(n) else self.OPEN
            self._kinds[n] = k
        return k

    def access_only(self, n):
        return fclass(self.g, n) == 7

    def prohibited(self, n):
        return self.mask != 0 and self.g.attr(n) & self.mask != 0

    def usable(self, n):
        return self.kind(n) != self.BARRED

    def transit(self, n):
        return self.g.attr(n) & 0x4000000 != 0

    def finish(self, a, working, start_on_access, flip):
        """The candidates (working, each ^ flip) the rules let a reach, last first."""
        if self.type in TRANSIT_TYPES and self.transit(a):
            working = [p for p in working if self.transit(p)]
        escape = False
        if not self.usable(a):
            if self.usable(a ^ 1):
                return []
            escape = True
        # Access-only neighbours are left out unless this search allows them.
        skip_access = (self.access or not (start_on_access or escape)) and self.mode != 1
        lowest = self.OPEN if skip_access else self.ACCESS_ONLY
        kinds = self._kinds
        out = []
        for p in reversed(working):
            m = p ^ flip
            k = kinds.get(m)
            if k is None:
                k = self.kind(m)
            if k >= lowest:
                out.append(m)
        return out

    def forward(self, a):
        if self.vehicle == 2:
            return pedestrian(self.g, a, self.g.successors(a))
        start_on_access = self.mode != 1 and self.access_only(a)
        if self.access and start_on_access:
            return []
        working = self.g.successors(a)
        if self.g.attr(a) >> 31:
            allowed = self.g.turns(a, "allowed")
            if allowed:
                working = [m for m in working if m in allowed]
            forbidden = self.g.turns(a, "forbidden")
            if forbidden:
                working = [m for m in working if m not in forbidden]
        return self.finish(a, working, start_on_access, 0)

    def backward(self, a):
        if self.vehicle == 2:
            return pedestrian(self.g, a, [p ^ 1 for p in self.g.successors(a ^ 1)])
        start_on_access = self.mode != 1 and self.access_only(a)
        if self.access and start_on_access:
            return []
        working = self.g.successors(a ^ 1)
        if self.g.attr(a) >> 31:
            kept = []
            for p in working:
                allowed = self.g.turns(p ^ 1, "allowed")
                if allowed:
                    keep = a in allowed
                else:
                    forbidden = self.g.turns(p ^ 1, "forbidden")
                    keep = not forbidden or a not in forbidden
                if keep:
                    kept.append(p)
            working = kept
        return self.finish(a, working, start_on_access, 1)


def lines(atlas_desc, options=OPTIONS):
    atlas = Atlas(atlas_desc)
    out = []
    for option in options:
        rules = Rules(atlas, *option)
        for n in atlas.nodes():
            out.append("%d %d %d %d %d %d: %s | %s" % (option + (n,) + (
                " ".join(map(str, rules.forward(n))), " ".join(map(str, rules.backward(n))))))
    return out


def main():
    with open(sys.argv[1]) as f:
        print("\n".join(lines(json.load(f))))


if __name__ == "__main__":
    main()
