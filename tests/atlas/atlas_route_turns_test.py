#!/usr/bin/python3
"""Manoeuvres of `route plan --items` on the sample against python's own
reading of the extract (osm_census.py's road polylines, through the
manifest's OSM ids):
  - first turns: from 60 OSM nodes where three or more car ways meet
    (python random, fixed seed) to Vaduz, where the first item is under
    1 m (a departure at the very end of its edge), the second 25 m or more
    and the first manoeuvre a turn: python's turn from the last 25 m of the
    first item's whole edge into the first 25 m of the second above 45
    degrees right gives words 1-3, left 5-7, and no word lies on the side
    opposite a turn above 20 degrees; 10 such departures or more;
  - roundabouts: 146 routes (python random, fixed seed) between points
    halfway along road edges, 126 from a random edge to an edge sharing a
    node with a ring edge (swapped for half) and 20 starting on a ring edge;
    the rings are the ways tagged junction=roundabout. For each roundabout
    item the ring items give the ring nodes passed (their end nodes; from a
    start on the ring, from the first item's end), and the exit number is
    the number of those nodes where another way leaves that a car may drive
    away from the ring by its oneway and access tags; every exit angle lies
    in 0..359 (the rings turn anticlockwise). Named: from halfway along way
    3796's edge 908-42794 (the link road into Kreisel Rheindamm, way 2963)
    to halfway along way 2965's first edge is exit 1; from
    47.1327310,9.5129031 (on the ring, between nodes 33498 and 33499) to
    halfway along way 3803 is exit 2."""
import math
import os
import random
import subprocess
import sys
import tempfile

import osm_census
import osm_graph
import sample

DEPARTURES = 60
ALONG = 25.0
TO_RINGS = 126
FROM_RINGS = 20


def polylines():
    """{census id: [(lon, lat) in ms of arc]} of the road edges."""
    out = {}
    for (category, _), elements in osm_census.census(sample.OSM).items():
        if category == 1:
            out.update(dict(elements))
    return out


def edge_ids():
    """{"MAP:PLOT:ENTITY": census id} of the manifest's road edges."""
    return {"%d:%d:%d" % (sample.SHEET, e["plot"], e["entity"]): sample.osm_id(e)
            for e in sample.manifest()["entities"] if e["category"] == 1}


def degrees(point):
    return "%.7f,%.7f" % (point[1] / 3600000.0, point[0] / 3600000.0)


def halfway(points):
    total = sum(osm_graph.metres(a, b) for a, b in zip(points, points[1:]))
    walked = 0.0
    for a, b in zip(points, points[1:]):
        step = osm_graph.metres(a, b)
        if step > 0 and walked + step >= total / 2:
            f = (total / 2 - walked) / step
            return (a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]))
        walked += step
    return points[0]


def point_along(points, distance):
    """The point `distance` metres along the polyline from its start (its
    end when it is shorter)."""
    walked = 0.0
    for a, b in zip(points, points[1:]):
        step = osm_graph.metres(a, b)
        if step > 0 and walked + step >= distance:
            f = (distance - walked) / step
            return (a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]))
        walked += step
    return points[-1]


def bearing(a, b):
    """Degrees clockwise from north, on the local plane."""
    dx = (b[0] - a[0]) * math.cos(a[1] * osm_graph.MAS)
    return math.degrees(math.atan2(dx, b[1] - a[1]))


def items_of(text):
    """[(edge key, direction, metres, kind, a)] of a route's "item" lines."""
    items = []
    for line in text.splitlines():
        if line.startswith("item "):
            w = line.split()
            items.append((w[3].rsplit(":", 1)[0], int(w[3].rsplit(":", 1)[1]), int(w[4]), int(w[6]), int(w[7])))
    return items


def plan_items(places):
    """The items of the route through `places`; None without route."""
    run = subprocess.run([sample.TOOL, "route", "plan", "--atlas", sample.ATLAS, "--style", sample.STYLE, "--items"] +
                         list(places), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return items_of(run.stdout.decode()) if run.returncode == 0 else None


def plan_table(pairs):
    """The items of each route of the "FROM TO" pairs, in one run."""
    with tempfile.NamedTemporaryFile("w", suffix=".pairs", delete=False) as f:
        f.write("".join("%s %s\n" % pair for pair in pairs))
    try:
        run = subprocess.run([sample.TOOL, "route", "plan", "--atlas", sample.ATLAS, "--style", sample.STYLE,
                              "--items", "--pairs", f.name], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    finally:
        os.unlink(f.name)
    return [items_of(route) for route in run.stdout.decode().split("end\n")[:len(pairs)]]


def travelled(lines, ids, edge, direction):
    points = lines[ids[edge]]
    return points[::-1] if direction else points


def first_turn_failures(lines, ids):
    failures = []
    oracle = osm_graph.CarGraph(sample.OSM)
    junctions = sorted(n for n, leaving in oracle.leaving.items()
                       if len({oracle.edges[i]["way"] for i, _ in leaving if oracle.usable((i, _))}) >= 3)
    rng = random.Random(103)
    departures = rng.sample(junctions, DEPARTURES)
    pairs = []
    for node in departures:
        ident, direction = oracle.leaving[node][0]
        points = lines[ident]
        pairs.append((degrees(points[0] if direction == 0 else points[-1]), "Vaduz"))
    checked = 0
    for node, items in zip(departures, plan_table(pairs)):
        if len(items) < 2 or items[0][2] >= 1 or items[1][2] < ALONG:
            continue
        (edge0, dir0, _, kind, word), (edge1, dir1, _, _, _) = items[0], items[1]
        if kind != 2 or edge0 not in ids or edge1 not in ids:
            continue
        incoming = travelled(lines, ids, edge0, dir0)[::-1]  # from the junction back along the first edge
        outgoing = travelled(lines, ids, edge1, dir1)
        back = bearing(incoming[0], point_along(incoming, ALONG))
        ahead = bearing(outgoing[0], point_along(outgoing, ALONG))
        turn = (ahead - (back + 180) + 540) % 360 - 180  # positive: to the right
        checked += 1
        right, left = word in (1, 2, 3), word in (5, 6, 7)
        if (turn > 45 and not right) or (turn < -45 and not left) or (turn > 20 and left) or (turn < -20 and right):
            failures.append("from node %s: word %d, python's turn %.0f degrees" % (node, word, turn))
    if checked < 10:
        failures.append("only %d departures at the end of their edge" % checked)
    print("%d first turns checked" % checked)
    return failures


def exits_passed(oracle, ids, rings, items, k):
    """Python's count for the roundabout item `k` of a route."""
    ring_items = []
    on_ring = [oracle.edges[ids[edge]]["way"] in rings for edge, *_ in items]
    # The ring follows the item, or connectors after it, or the route starts on it.
    start = on_ring.index(True, k) if True in on_ring[k:] else len(items)
    for edge, direction, _, _, _ in items[start:]:
        if oracle.edges[ids[edge]]["way"] not in rings:
            break
        ring_items.append((ids[edge], direction))
    count = 0
    for ident, direction in ring_items:
        node = oracle.end((ident, direction))
        if any(oracle.edges[i]["way"] not in rings and oracle.edges[i]["fields"]["direction"] in (2, d)
               for i, d in oracle.leaving[node]):
            count += 1
    return count


def random_roundabout_failures(lines, ids):
    failures = []
    oracle = osm_graph.CarGraph(sample.OSM)
    rings = {str(w) for w, tags in oracle.tags.items() if tags.get("junction") == "roundabout"}
    known = {ident for ident in ids.values() if ident in oracle.edges}
    ring_edges = sorted(i for i in known if oracle.edges[i]["way"] in rings)
    ring_nodes = {n for i in ring_edges for n in oracle.edges[i]["ends"]}
    roads = sorted(i for i in known if oracle.edges[i]["fields"]["direction"] != 3)
    near = sorted(i for i in roads if i not in ring_edges and set(oracle.edges[i]["ends"]) & ring_nodes)
    rng = random.Random(2963)
    middle = lambda ident: degrees(halfway(lines[ident]))  # noqa: E731
    pairs = []
    for n in range(TO_RINGS):
        pair = (middle(rng.choice(roads)), middle(rng.choice(near)))
        pairs.append(pair[::-1] if n % 2 else pair)
    pairs += [(middle(rng.choice(ring_edges)), middle(rng.choice(roads))) for _ in range(FROM_RINGS)]
    counted = 0
    for pair, items in zip(pairs, plan_table(pairs)):
        if any(edge not in ids for edge, *_ in items):
            continue
        for k, (_, _, _, kind, word) in enumerate(items):
            if kind != 5:
                continue
            counted += 1
            count = exits_passed(oracle, ids, rings, items, k)
            angle = word >> 16
            if word & 0xFF != count or angle > 359:
                failures.append("%s -> %s: exit %d at %d, python counts %d" % (pair[0], pair[1], word & 0xFF,
                                                                              angle - 65536 if angle > 359 else angle,
                                                                              count))
    print("%d roundabouts counted" % counted)
    if counted < len(pairs) // 2:
        failures.append("only %d roundabouts in %d routes" % (counted, len(pairs)))
    return failures


def roundabout_failures(lines, ids):
    failures = []
    by_way = {}
    for key, ident in ids.items():
        by_way.setdefault(ident.split(":")[1], []).append((key, ident))
    link = [ident for _, ident in by_way["3796"] if sorted(ident.split(":")[2:]) == ["42794", "908"]][0]
    way_2965 = sorted(ident for _, ident in by_way["2965"])
    first_2965 = [i for i in way_2965 if not any(i.split(":")[2] == j.split(":")[3] for j in way_2965)][0]
    way_3803 = sorted(ident for _, ident in by_way["3803"])[0]
    cases = [("entering from the link road", [degrees(halfway(lines[link])), degrees(halfway(lines[first_2965]))], 1),
             ("starting on the ring", ["47.1327310,9.5129031", degrees(halfway(lines[way_3803]))], 2)]
    for name, places, exit_number in cases:
        items = plan_items(places)
        rounds = [i for i in (items or []) if i[3] == 5]
        if len(rounds) != 1 or rounds[0][4] & 0xFF != exit_number or not 0 <= rounds[0][4] >> 16 <= 359:
            failures.append("%s: %s" % (name, items))
    return failures


def main():
    lines = polylines()
    ids = edge_ids()
    failures = roundabout_failures(lines, ids) + random_roundabout_failures(lines, ids) + \
        first_turn_failures(lines, ids)
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
