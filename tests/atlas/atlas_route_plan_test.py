#!/usr/bin/python3
"""`route plan` on the sample: places of the city list or "LAT,LON" points
snapped to the road, the route's length and time, and its manoeuvres.
  - Vaduz to Malbun: two "point" lines, "route M m S s" with M the items'
    metres and S their seconds rounded (--items), "at D m: TEXT" lines in
    order of D, in the words of the manoeuvres, the last one
    "at M m: destination"; type 1 takes no more seconds than type 0;
  - Vaduz, Schaan, Malbun: a "waypoint 1" line;
  - place names match whatever their letter case ("vADUZ", "MALBUN");
    each point line ends with the metres from the place given to the point
    it snapped to: 47.14,9.45 (west of the Rhine) lies kilometres from its
    road, the distance equal to the great circle between the two;
  - from OSM node 55453, the end of its first edge, where that road goes
    straight on (python's bearings of its two ends' segments) and the only
    branch leaves right, the first manoeuvre is "straight on" or none;
  - Atlantis is no place; 95,9 lies outside the latitudes; 47.1,8.9 (38 km
    west of the extract) is not near a road; way 1001 (78:1329:53, a service road joined to the rest by
    tracks and footways only, at the middle of its end nodes from the
    extract) has no route, from `route compute` too: each exit 1;
  - bad arguments: exit 2."""
import math
import os
import re
import sys
import tempfile

import atlas_routes_test
import osm_graph
import sample

TEXT = re.compile(r"^(turn (sharp right|right|slight right|straight on|slight left|left|sharp left|back)|"
                  r"keep (left|right)|ramp (left|right)|roundabout exit \d+|waypoint \d+|destination)$")
WAY_1001 = "78:1329:53"


def bearing(a, b):
    """Degrees clockwise from north from a to b (ms of arc), on the local
    plane."""
    east = (b[0] - a[0]) * math.cos(math.radians(a[1] / 3600000.0))
    return math.degrees(math.atan2(east, b[1] - a[1]))


def plan(*args):
    """The tool's command line planning a route."""
    return ["route", "plan", "--atlas", sample.ATLAS, "--style", sample.STYLE] + list(args)


def ask(questions):
    """{name: (exit code, standard output)} of each named command line, all
    run by one process of the tool."""
    answers = sample.batch(*questions.values())
    return {name: (code, out) for name, (code, out, _) in zip(questions, answers)}


def check_route(name, out, failures, waypoints=0):
    """The route's lines hold together; its seconds, or None."""
    lines = out.splitlines()
    points = [line for line in lines if line.startswith("point ")]
    if len(points) != 2 + waypoints or not all(
            re.match(r"^point %d -?\d+\.\d+,-?\d+\.\d+ \d+:\d+:\d+@[01]\.\d+ \d+ m$" % i, p)
            for i, p in enumerate(points)):
        failures.append("%s: point lines %s" % (name, points))
    summary = [line for line in lines if line.startswith("route ")]
    match = re.match(r"^route (\d+) m (\d+) s$", summary[0]) if len(summary) == 1 else None
    if match is None:
        failures.append("%s: route line %s" % (name, summary))
        return None
    metres, seconds = int(match.group(1)), int(match.group(2))
    items = [line.split() for line in lines if line.startswith("item ")]
    if sum(int(i[4]) for i in items) != metres or int(sum(int(i[5]) for i in items) / 1000 + 0.5) != seconds:
        failures.append("%s: %d m %d s, items %d m %d ms" % (name, metres, seconds, sum(int(i[4]) for i in items),
                                                             sum(int(i[5]) for i in items)))
    said = [re.match(r"^at (\d+) m: (.*)$", line) for line in lines if line.startswith("at ")]
    if not said or any(m is None or not TEXT.match(m.group(2)) for m in said):
        failures.append("%s: manoeuvre lines %s" % (name, [line for line in lines if line.startswith("at ")]))
        return seconds
    distances = [int(m.group(1)) for m in said]
    if distances != sorted(distances) or said[-1].group(2) != "destination" or distances[-1] != metres:
        failures.append("%s: manoeuvres %s" % (name, [m.group(0) for m in said]))
    if sum(m.group(2).startswith("waypoint") for m in said) != waypoints or (
            waypoints and "waypoint 1" not in [m.group(2) for m in said]):
        failures.append("%s: waypoints %s" % (name, [m.group(0) for m in said]))
    return seconds


def main():
    failures = []
    coords = atlas_routes_test.coordinates([11968, 55453, 11969])
    way = [e for e in sample.manifest()["entities"] if e["category"] == 1 and
           "78:%d:%d" % (e["plot"], e["entity"]) == WAY_1001][0]["osm"]
    ends = atlas_routes_test.coordinates([way["first_node"], way["last_node"]])
    first, last = ends[way["first_node"]], ends[way["last_node"]]
    middle = "%.7f,%.7f" % ((float(first[0]) + float(last[0])) / 2, (float(first[1]) + float(last[1])) / 2)
    bad_lines = (["Vaduz"], ["--type", "9", "Vaduz", "Malbun"], ["--bogus", "Vaduz", "Malbun"])
    with tempfile.NamedTemporaryFile("w", suffix=".pairs", delete=False) as f:
        f.write("Atlantis Vaduz\n95,9 Vaduz\nVaduz 47.1,8.9\nVaduz %s\n" % middle)
    try:
        answers = ask({
            "type 0": plan("--items", "--type", "0", "Vaduz", "Malbun"),
            "type 1": plan("--items", "--type", "1", "Vaduz", "Malbun"),
            "waypoint": plan("--items", "Vaduz", "Schaan", "Malbun"),
            "upper": plan("vADUZ", "MALBUN"),
            "exact": plan("Vaduz", "Malbun"),
            "node 55453": plan("--items", "%s,%s" % coords[55453], "Vaduz"),
            "off the roads": plan("47.14,9.45", "Malbun"),
            "pairs": plan("--pairs", f.name),
            "compute": ["route", "compute", "--atlas", sample.ATLAS, "--type", "0", "--vehicle", "0",
                        "78:1317:60:0@0", WAY_1001 + ":0@0.5"],
            **{" ".join(bad): plan(*bad) for bad in bad_lines}})
    finally:
        os.unlink(f.name)
    seconds = {}
    for route_type in (0, 1):
        code, out = answers["type %d" % route_type]
        if code != 0:
            failures.append("Vaduz-Malbun type %d: exit %d" % (route_type, code))
            continue
        seconds[route_type] = check_route("Vaduz-Malbun type %d" % route_type, out, failures)
    if len(seconds) == 2 and None not in seconds.values() and seconds[1] > seconds[0]:
        failures.append("type 1 takes %d s, type 0 %d s" % (seconds[1], seconds[0]))
    code, out = answers["waypoint"]
    if code != 0:
        failures.append("Vaduz-Schaan-Malbun: exit %d" % code)
    else:
        check_route("Vaduz-Schaan-Malbun", out, failures, waypoints=1)
    code, upper = answers["upper"]
    code_exact, exact = answers["exact"]
    if code != 0 or code_exact != 0 or upper != exact:
        failures.append("vADUZ-MALBUN: exit %d, %r, not as Vaduz-Malbun" % (code, upper))
    at = [(float(coords[n][1]) * 3600000, float(coords[n][0]) * 3600000) for n in (11968, 55453, 11969)]
    bend = bearing(at[1], at[2]) - bearing(at[0], at[1])
    code, out = answers["node 55453"]
    first = [line.split() for line in out.splitlines() if line.startswith("item 0 0 ")]
    if abs((bend + 180) % 360 - 180) > 10 or code != 0 or len(first) != 1 or \
            (first[0][6], first[0][7]) not in (("1", "0"), ("2", "4")):
        failures.append("from node 55453 (bend %.0f degrees): exit %d, first item %s" % (bend, code, first))
    code, out = answers["off the roads"]
    point = re.match(r"^point 0 (-?\d+\.\d+),(-?\d+\.\d+) \S+ (\d+) m$", out.splitlines()[0]) if out else None
    if point is None:
        failures.append("47.14,9.45: exit %d, %r" % (code, out))
    else:
        lat, lon, said = float(point.group(1)), float(point.group(2)), int(point.group(3))
        metres = osm_graph.metres((9.45 * 3600000, 47.14 * 3600000), (lon * 3600000, lat * 3600000))
        if said < 1000 or abs(said - metres) > 1:
            failures.append("47.14,9.45 snapped to %.7f,%.7f: said %d m, the great circle %.1f m" %
                            (lat, lon, said, metres))

    code, out = answers["pairs"]
    routes = out.split("end\n")
    expected = ["route: no place 'Atlantis'\n",
                "route: 95,9 lies outside latitudes -90..90 and longitudes -180..180\n",
                "route: 47.1,8.9 is not near a road\n"]
    if code != 1 or len(routes) != 5 or routes[:3] != expected or not routes[3].endswith("route: no route\n") or \
            (" %s@" % WAY_1001) not in routes[3].splitlines()[1]:
        failures.append("places without a route: exit %d, %r" % (code, out))
    code, out = answers["compute"]
    if code != 1 or out != "route: no route\n":
        failures.append("route compute to way 1001: exit %d, %r" % (code, out))
    for bad in bad_lines:
        code, _ = answers[" ".join(bad)]
        if code != 2:
            failures.append("%s: exit %d, not 2" % (" ".join(bad), code))

    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
