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
  - roundabouts: from halfway along way 3796's edge 908-42794 (the link road
    into Kreisel Rheindamm, way 2963) to halfway along way 2965's first edge
    is exit 1; from 47.1327310,9.5129031 (on the ring, between nodes 33498
    and 33499) to halfway along way 3803 is exit 2; both exit angles lie in
    0..359 (the rings turn anticlockwise)."""
import math
import random
import subprocess
import sys

import osm_census
import osm_graph
import sample

DEPARTURES = 60
ALONG = 25.0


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


def plan_items(places):
    """[(key, metres, kind, a)] of the route's items; None without route."""
    run = subprocess.run([sample.TOOL, "route", "plan", "--atlas", sample.ATLAS, "--style", sample.STYLE, "--items"] +
                         list(places), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0:
        return None
    items = []
    for line in run.stdout.decode().splitlines():
        if line.startswith("item "):
            w = line.split()
            items.append((w[3].rsplit(":", 1)[0], int(w[3].rsplit(":", 1)[1]), int(w[4]), int(w[6]), int(w[7])))
    return items


def travelled(lines, ids, edge, direction):
    points = lines[ids[edge]]
    return points[::-1] if direction else points


def first_turn_failures(lines, ids):
    failures = []
    oracle = osm_graph.CarGraph(sample.OSM)
    junctions = sorted(n for n, leaving in oracle.leaving.items()
                       if len({oracle.edges[i]["way"] for i, _ in leaving if oracle.usable((i, _))}) >= 3)
    rng = random.Random(103)
    checked = 0
    for node in rng.sample(junctions, DEPARTURES):
        ident, direction = oracle.leaving[node][0]
        points = lines[ident]
        at = points[0] if direction == 0 else points[-1]
        items = plan_items([degrees(at), "Vaduz"])
        if not items or len(items) < 2 or items[0][2] >= 1 or items[1][2] < ALONG:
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
    failures = roundabout_failures(lines, ids) + first_turn_failures(lines, ids)
    for line in failures:
        print(line)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
