#!/usr/bin/python3
"""Random two-map atlases with route requests between edge keys, and the
reference's answers, for the routing provider; and the check of the
provider's answers for the route types without a reference path.

Usage: random_provider_routes.py generate FOLDER COUNT SEED
       random_provider_routes.py check FOLDER ANSWERS

generate writes atlas i to FOLDER/rI (atlas.xml, map folders m0 and m1 of
"germany_ta" and "britain_ta", border points, delayed bindings now and then)
with its description FOLDER/rI.json, and FOLDER/cases: one request a line,

    I TYPE VEHICLE MASK BOTH FROM FROM_FRACTION TO TO_FRACTION | EXPECTED

keys as MAP:PARCEL:EDGE:DIRECTION (MAP the data-set id). EXPECTED is, for
type 0, the route items "MAP:PARCEL:EDGE:DIRECTION@METRES/MS ..." of the
reference's unique cheapest path ("none" when there is no path; requests
whose cheapest path is not unique are not written); for the other types,
"best COST" (the reference's optimum of the basic type) or "none". Seeds are
built as the provider builds them: a start key's node at cost x fraction
(direction 1) or x (1 - fraction) (direction 0), with both directions also
the other node; the end edge's direction-0 node at cost x fraction and its
direction-1 node at cost x (1 - fraction). Every function class is at
least 1. Start and destination on one edge are written only for type 0 and
only when a start direction may be driven on to the destination: EXPECTED
is then that edge alone.

check reads ANSWERS, lines "LINE | KEY ..." (LINE the request's line number
in FOLDER/cases, from 0; the keys of the provider's items), and prints one
line per fault, then "checked N": each key must follow the one before
(adjacency.py's forward neighbours for the basic type), the path must run
from a start seed to an end seed, and its cost must be at least the
optimum; types 1 and 2 must find a path exactly when the reference does.
"""
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "fixtures"))
import adjacency  # noqa: E402
import mkatlas  # noqa: E402
import random_routes  # noqa: E402
import ref_route  # noqa: E402

MAPS = [("germany_ta", 20), ("britain_ta", 10)]
MASKS = [0, 0x400000, 0x800000]
SHIFT = adjacency.SHIFT


def random_attr(rng):
    attr = (3 if rng.random() < 0.03 else rng.choice([2, 2, 2, 2, 2, 2, 0, 1])) << 16
    attr |= rng.choice([1, 2, 3, 4, 5, 6, 6, 7]) << 11 | rng.randrange(8) << 8 | rng.choice([0, 0x8000])
    for bit, p in ((0x8000000, 0.02), (0x10000000, 0.02), (0x400000, 0.03), (0x800000, 0.03)):
        if rng.random() < p:
            attr |= bit
    return attr


def random_map(rng, edge_count):
    return random_routes.random_map(rng, edge_count, max_ends=6, max_hop=4, turn_share=0.05, attr=random_attr)


def random_parcels(rng, count):
    parcels = []
    while count > 0:
        n = min(count, rng.randint(1, 40))
        parcels.append(n)
        count -= n
    return parcels


def random_atlas(rng):
    maps = []
    for index, (name, _) in enumerate(MAPS):
        graph = random_map(rng, rng.randint(20, 120))
        maps.append({"folder": "m%d" % index, "name": name, "graph": graph,
                     "parcels": random_parcels(rng, len(graph["edges"]))})
    borders = []
    used = set()
    for k in range(rng.randint(5, 15)):
        arrive = []
        for m in (0, 1, rng.randrange(2)):
            entry = (m, rng.randrange(len(maps[m]["graph"]["edges"])), rng.randint(0, 1))
            if entry not in used:
                used.add(entry)
                arrive.append(list(entry))
        if len(arrive) > 1:
            borders.append({"key": [k, 7, 9], "arrive": arrive})
    for m, entry in enumerate(maps):
        graph = entry["graph"]
        for kind in ("allowed", "forbidden"):
            graph[kind] = [[f, t] for f, t in graph[kind] if (m, f >> 1, f & 1) not in used]
    atlas = {"maps": maps, "borders": borders, "document": {}}
    if rng.random() < 0.3:
        atlas["binding_info"] = [[MAPS[0][0], MAPS[1][0]]]
    return atlas


class Keys:
    """Map edge keys and global nodes of one atlas description."""

    def __init__(self, description):
        self.firsts = []  # per map: the first edge index of each parcel
        for m in description["maps"]:
            firsts, total = [], 0
            for count in m["parcels"]:
                firsts.append(total)
                total += count
            self.firsts.append(firsts)

    def key(self, node):
        index, local = node >> SHIFT, node & 0x1FFFFFF
        edge = local >> 1
        parcel = max(p for p, first in enumerate(self.firsts[index]) if first <= edge)
        return (MAPS[index][1], parcel, edge - self.firsts[index][parcel], local & 1)

    def node(self, key):
        map_id, parcel, edge, direction = key
        index = [i for _, i in MAPS].index(map_id)
        return index << SHIFT | (self.firsts[index][parcel] + edge) * 2 + direction


def text_of(key):
    return "%d:%d:%d:%d" % key


def parse_key(text):
    return tuple(int(v) for v in text.split(":"))


def seeds(atlas, route_type, from_node, from_fraction, both, to_node, to_fraction):
    def cost(node, share):
        return int(ref_route.cost(atlas, route_type, node, 1.0) * share)
    starts = [(from_node, cost(from_node, from_fraction if from_node & 1 else 1.0 - from_fraction))]
    if both:
        other = from_node ^ 1
        starts.append((other, cost(other, from_fraction if other & 1 else 1.0 - from_fraction)))
    to_edge = to_node & ~1
    ends = [(to_edge, cost(to_edge, to_fraction)), (to_edge | 1, cost(to_edge | 1, 1.0 - to_fraction))]
    return starts, ends


def seed_text(seed_list):
    return " ".join("%d:%d" % s for s in seed_list)


def speed(atlas, vehicle, node):
    m = atlas.maps[node >> SHIFT]
    v = m["speeds"][(m["attr"][(node & 0x1FFFFFF) >> 1] >> 8) & 0xFF]
    return min(v, 80) if vehicle == 1 else v


def items(atlas, keys, path, vehicle, from_fraction, to_fraction):
    out = []
    for node in path:
        length = atlas.maps[node >> SHIFT]["length"][(node & 0x1FFFFFF) >> 1]
        metres = math.floor(length / 10 + 0.5)
        ms = math.floor(length / 10 / (speed(atlas, vehicle, node) / 3.6) * 1000 + 0.5)
        out.append([node, metres, ms])

    def trim(item, share):
        item[1] = math.floor(item[1] * share + 0.5)
        item[2] = math.floor(item[2] * share + 0.5)
    if len(out) == 1:
        trim(out[0], abs(from_fraction - to_fraction))
    elif out:
        first, last = out[0], out[-1]
        trim(first, from_fraction if first[0] & 1 else 1.0 - from_fraction)
        trim(last, 1.0 - to_fraction if last[0] & 1 else to_fraction)
    return " ".join("%s@%d/%d" % (text_of(keys.key(n)), m, t) for n, m, t in out)


def random_fraction(rng):
    return rng.choice([0.0, 1.0, 0.5, round(rng.random(), 3), round(rng.random(), 3), round(rng.random(), 3)])


def drives_on_to(atlas, vehicle, node, from_fraction, to_fraction):
    """Whether a start at `node` reaches the destination on its own edge:
    nothing to drive, or the vehicle may drive the node's direction and
    the destination lies ahead."""
    if from_fraction == to_fraction:
        return True
    ahead = to_fraction >= from_fraction if node & 1 == 0 else to_fraction <= from_fraction
    return ahead and adjacency.passable(atlas, vehicle, node)


def random_request(rng, atlas, keys):
    route_type = rng.choice([0, 0, 0, 1, 2, 4])
    vehicle, mask, both = rng.randrange(2), rng.choice(MASKS), rng.randrange(2)
    rules = adjacency.Rules(atlas, 0, vehicle, 0, 0, mask)
    somehow = [n for n in atlas.nodes() if rules.usable(n) or rules.usable(n ^ 1)]
    targets = [n for n in somehow if not rules.access_only(n)]
    from_node, to_node = rng.choice(somehow), rng.choice(targets)
    from_fraction, to_fraction = random_fraction(rng), random_fraction(rng)
    head = "%d %d %d %d %s %r %s %r" % (route_type, vehicle, mask, both, text_of(keys.key(from_node)), from_fraction,
                                        text_of(keys.key(to_node)), to_fraction)
    basic = 1 if route_type == 4 else route_type
    starts, ends = seeds(atlas, basic, from_node, from_fraction, both, to_node, to_fraction)
    if (from_node | 1) == (to_node | 1):
        # One edge: the edge alone when the vehicle may drive a start's
        # direction on to the destination (the provider test's table holds
        # the routes that come round to the edge).
        direct = [n for n, _ in starts if drives_on_to(atlas, vehicle, n, from_fraction, to_fraction)]
        if route_type != 0 or not direct:
            return None
        return head + " | " + items(atlas, keys, direct[:1], vehicle, from_fraction, to_fraction)
    answer = ref_route.solve(atlas, "%d %d %d 1 1 | %s | %s" % (basic, vehicle, mask, seed_text(starts),
                                                                 seed_text(ends)))
    if answer == "no path":
        return head + " | none"
    path_text, best, unique = answer[len("path "):].split(" | ")
    if route_type != 0:
        return head + " | best " + best
    if unique != "unique":
        return None
    path = [int(n) for n in path_text.split()]
    return head + " | " + items(atlas, keys, path, vehicle, from_fraction, to_fraction)


def generate(folder, count, seed):
    rng = random.Random(seed)
    lines = []
    for i in range(count):
        description = random_atlas(rng)
        mkatlas.write_atlas(description, os.path.join(folder, "r%d" % i))
        with open(os.path.join(folder, "r%d.json" % i), "w") as f:
            json.dump(description, f)
        atlas, keys = adjacency.Atlas(description), Keys(description)
        for _ in range(6):
            line = random_request(rng, atlas, keys)
            if line is not None:
                lines.append("%d %s" % (i, line))
    with open(os.path.join(folder, "cases"), "w") as f:
        f.write("\n".join(lines) + "\n")


def check(folder, answers_path):
    with open(os.path.join(folder, "cases")) as f:
        requests = f.read().splitlines()
    loaded = {}
    checked = 0
    with open(answers_path) as f:
        for answer in f:
            if not answer.strip():
                continue
            number, got = answer.split("|")
            request = requests[int(number)]
            head, expected = request.split(" | ")
            i, route_type, vehicle, mask, both, from_key, from_fraction, to_key, to_fraction = head.split()
            if i not in loaded:
                with open(os.path.join(folder, "r%s.json" % i)) as g:
                    description = json.load(g)
                loaded = {i: (adjacency.Atlas(description), Keys(description))}
            atlas, keys = loaded[i]
            route_type, vehicle, mask = int(route_type), int(vehicle), int(mask)
            basic = 1 if route_type == 4 else route_type
            path = [keys.node(parse_key(k)) for k in got.split()]
            checked += 1
            if not path:
                if expected != "none" and route_type != 4:
                    print("no path, the reference has one: " + request)
                continue
            if expected == "none":
                print("a path where the reference has none: " + request)
                continue
            starts, ends = seeds(atlas, basic, keys.node(parse_key(from_key)), float(from_fraction), int(both),
                                 keys.node(parse_key(to_key)), float(to_fraction))
            start_cost = dict((n, c) for n, c in starts)
            end_cost = dict((n, c) for n, c in ends)
            if path[0] not in start_cost or path[-1] not in end_cost:
                print("not from a start to an end: %s -> %s" % (request, got.strip()))
                continue
            rules = adjacency.Rules(atlas, basic, vehicle, 0, 0, mask)
            broken = [k for k in range(1, len(path)) if path[k] not in rules.forward(path[k - 1])]
            if broken:
                print("step %d is no successor: %s -> %s" % (broken[0], request, got.strip()))
                continue
            total = start_cost[path[0]] + end_cost[path[-1]]
            total += sum(ref_route.cost(atlas, basic, n, 1.0) for n in path[1:])
            if total < int(expected.split()[1]):
                print("cost %d below the optimum: %s -> %s" % (total, request, got.strip()))
    print("checked %d" % checked)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "generate":
        generate(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
