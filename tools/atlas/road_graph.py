"""The routing files of the sample map, from the road edges of category 1.

Writes into the map's data folder:
  graph.bin      the road graph (stored junction lists, through mkgraph.py)
  hydra_tab.bin  the edge count of every plot of the road category, so that
                 edge index = the counts of all earlier plots + entity
  nav.bin        version 1: per edge its navigation flag and class
and graph.json (mkgraph.py's description) into the atlas folder for the
oracles; the program never reads it.

Edge e is the e-th road entity in (plot, entity) order; direction 0 runs
from its first point to its last, the OSM node order. Roads are cut at the
nodes whose barrier closes them to cars (closes_road); there each edge end
is a junction of its own, so no route passes the barrier.
"""
import json
import math
import os
import struct

import mkgraph
import mknav
import osm_read
from speed_table import SpeedTable

HYDRA_MAGIC, HYDRA_VERSION = 0xABCD0572, 2
GRAPH_VERSION = 8  # stored junction lists, which the router reads in place
EARTH_RADIUS = 6380935.276
RADIANS_PER_MAS = math.pi / 648000000
MAX_LEAVING = 14  # the most nodes a junction ring may hold

# Function classes, the most important lowest; a link road (bit 18) has
# its road's class.
FUNCTION_CLASSES = {"motorway": 0, "motorway_link": 0, "trunk": 1, "trunk_link": 1, "primary": 1,
                    "primary_link": 1, "secondary": 2, "secondary_link": 2, "tertiary": 3, "tertiary_link": 3,
                    "unclassified": 4, "road": 4, "residential": 5, "living_street": 5, "service": 6}
ACCESS_ONLY = 7
URBAN_HIGHWAYS = ("residential", "living_street", "service")
ACCESS_ONLY_VALUES = ("destination", "private", "delivery", "customers", "permit")
CLOSED_VALUES = ("no", "agricultural", "forestry")
ACCESS_KEYS = ("motorcar", "motor_vehicle", "vehicle", "access")  # the most specific first
# Barriers on a road's node: these close the road there to cars unless the
# node's own access tags open it (OPEN_VALUES); gates close it only when
# those tags close it (CLOSED_VALUES or "private").
BLOCKING_BARRIERS = ("block", "bollard", "bus_trap", "chain", "cycle_barrier", "full-height_turnstile",
                     "jersey_barrier", "kissing_gate", "log", "motorcycle_barrier", "stile", "sump_buster",
                     "turnstile")
GATES = ("gate", "lift_gate", "sliding_gate", "swing_gate")
OPEN_VALUES = ("yes", "permissive", "designated", "destination")
ONE_WAY_HIGHWAYS = ("motorway", "motorway_link")
ONE_WAY_JUNCTIONS = ("roundabout", "circular")
# The speed of a road without a usable maxspeed, by highway; an access-only
# road without one is driven at ACCESS_ONLY_SPEED.
UNTAGGED_SPEEDS = {"motorway": 120, "motorway_link": 60, "trunk": 100, "trunk_link": 60, "primary": 80,
                   "primary_link": 80, "secondary": 80, "secondary_link": 80, "tertiary": 70, "tertiary_link": 70,
                   "unclassified": 60, "road": 60, "residential": 30, "living_street": 30, "service": 20}
ACCESS_ONLY_SPEED = 20
URBAN_SPEED = 50  # a posted limit up to this marks the road urban
HIGHEST_SPEED = 255
KMH_PER_MPH = 1.609344
NAV_CONNECTOR_DM = 250
MAIN_HIGHWAYS = ("motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link", "secondary",
                 "secondary_link")

LINK, ROUNDABOUT, URBAN = 0x40000, 0x80000, 0x8000


def length_dm(points):
    """The length in decimetres of the line through the Points (ms of arc),
    rounded half up: the sum of the great-circle distances of its steps, each
    point's latitude sine and cosine taken once."""
    xs, ys = points.xy[0::2], points.xy[1::2]
    lons = [x * RADIANS_PER_MAS for x in xs]
    sines = [math.sin(y * RADIANS_PER_MAS) for y in ys]
    cosines = [math.cos(y * RADIANS_PER_MAS) for y in ys]
    acos, cos = math.acos, math.cos
    return math.floor(10 * sum(
        0.0 if xs[i] == xs[i + 1] and ys[i] == ys[i + 1] else
        acos(max(-1.0, min(1.0, sines[i] * sines[i + 1] + cosines[i] * cosines[i + 1] * cos(lons[i + 1] - lons[i]))))
        * EARTH_RADIUS for i in range(len(xs) - 1)) + 0.5)


def car_access(tags):
    """The value of the most specific access key for cars, or None."""
    return next((tags[k] for k in ACCESS_KEYS if k in tags), None)


def closes_road(node_tags):
    """Whether a node's barrier closes the roads through it to cars."""
    barrier, access = node_tags.get("barrier"), car_access(node_tags)
    if barrier in BLOCKING_BARRIERS:
        return access not in OPEN_VALUES
    return barrier in GATES and access in CLOSED_VALUES + ("private",)


def barrier_nodes(extract):
    """The nodes whose barrier closes the roads through them to cars."""
    return {node for node, tags in extract.node_tags.items() if closes_road(tags)}


def max_speed(tags):
    """The "maxspeed" in whole km/h: a number of km/h ("50", "50 km/h") or
    of miles per hour ("25 mph") rounded half up; None when absent, neither
    ("walk", "signals") or beyond 1 to 255 km/h."""
    number, _, unit = tags.get("maxspeed", "").strip().partition(" ")
    unit = unit.strip()
    if not number.isdigit() or unit not in ("", "km/h", "kmh", "mph"):
        return None
    speed = int(number) if unit != "mph" else math.floor(int(number) * KMH_PER_MPH + 0.5)
    return speed if 1 <= speed <= HIGHEST_SPEED else None


def direction_code(tags):
    """The edge's direction code: 0 drivable only in its point order, 1 only
    against it, 2 both ways, 3 neither."""
    oneway = tags.get("oneway")
    if car_access(tags) in CLOSED_VALUES or oneway == "reversible":
        return 3  # a reversible road's direction changes by the hour
    if oneway == "no":
        return 2
    if oneway == "-1":
        return 1
    if (oneway in ("yes", "true", "1") or tags.get("junction") in ONE_WAY_JUNCTIONS
            or tags["highway"] in ONE_WAY_HIGHWAYS):
        return 0
    return 2


def road(tags):
    """(attribute word without its category, speed in km/h, whether the
    speed is posted) of a road way: its posted limit, else the untagged
    speed of its highway."""
    highway = tags["highway"]
    cls = FUNCTION_CLASSES[highway]
    access_only = car_access(tags) in ACCESS_ONLY_VALUES
    attr = (ACCESS_ONLY if access_only else cls) << 11 | direction_code(tags) << 16
    if highway.endswith("_link"):
        attr |= LINK
    if tags.get("junction") in ONE_WAY_JUNCTIONS:  # a circular junction is guided as a roundabout
        attr |= ROUNDABOUT
    speed = max_speed(tags)
    if (speed is not None and speed <= URBAN_SPEED) or (speed is None and highway in URBAN_HIGHWAYS):
        attr |= URBAN
    if speed is not None:
        return attr, speed, True
    return attr, ACCESS_ONLY_SPEED if access_only else UNTAGGED_SPEEDS[highway], False


def dropped_speed(tags):
    """The "maxspeed" value of a road way that sets no speed (not a speed in
    km/h or mph from 1 to 255), else None."""
    if "maxspeed" not in tags or max_speed(tags) is not None:
        return None
    return tags["maxspeed"]


class RoadGraph:
    """The graph description of the road entities (already numbered into
    plots), with what the other files need."""

    def __init__(self, extract, roads, plot_count, report):
        self.x = extract
        self.report = report
        self.edges = sorted(roads, key=lambda e: (e["plot"], e["entity"]))
        self.counts = [0] * plot_count
        for e in self.edges:
            self.counts[e["plot"]] += 1
        self.barriers = barrier_nodes(extract)
        self.leaving = {}  # junction key -> [graph nodes leaving it]
        for index in range(len(self.edges)):
            for end in (0, 1):
                self.leaving.setdefault(self.junction_key(index, end), []).append(2 * index + end)
        self.junction = {key: j for j, key in enumerate(sorted(self.leaving))}
        for key, nodes in sorted(self.leaving.items()):
            if len(nodes) > MAX_LEAVING:
                raise osm_read.BadInput("node %d: %d road edge ends meet there, more than %d" %
                                        (key[0], len(nodes), MAX_LEAVING))
        self.allowed, self.forbidden = self.turns()

    def junction_key(self, index, end):
        """The junction where node 2 x index + end leaves its edge: (OSM node,
        -1), or (OSM node, that graph node) at a barrier closed to cars."""
        node = self.edges[index]["osm"]["last_node" if end else "first_node"]
        return (node, 2 * index + end) if node in self.barriers else (node, -1)

    def barriers_applied(self):
        return len({key[0] for key in self.leaving if key[1] >= 0})

    def turns(self):
        allowed, forbidden = [], []
        for rid, (members, tags) in sorted(self.x.relations.items()):
            kind = tags.get("restriction", "")
            if tags.get("type") != "restriction" or not kind.startswith(("no_", "only_")):
                continue
            pairs = self.restriction_pairs(rid, members)
            (forbidden if kind.startswith("no_") else allowed).extend(pairs)
        return allowed, forbidden

    def restriction_pairs(self, rid, members):
        """The (arriving, leaving) pairs of a restriction, or none with a
        report line when its members are missing or do not meet."""
        def role(name, kind):
            found = [ref for k, ref, r in members if k == kind and r == name]
            return found[0] if len(found) == 1 else None
        from_way, via, to_way = role("from", "way"), role("via", "node"), role("to", "way")
        if from_way is None or via is None or to_way is None:
            self.report.add("restriction %d skipped: not one from way, via node and to way" % rid)
            return []
        for way in (from_way, to_way):
            if way not in self.x.ways:
                self.report.add("restriction %d skipped: way %d is not in the extract" % (rid, way))
                return []
        if via not in self.x.nodes:
            self.report.add("restriction %d skipped: node %d is not in the extract" % (rid, via))
            return []
        at_via = self.leaving.get((via, -1), [])
        arriving = [n ^ 1 for n in at_via if self.edges[n >> 1]["osm"]["id"] == from_way]
        leaving = [n for n in at_via if self.edges[n >> 1]["osm"]["id"] == to_way]
        for way, nodes in ((from_way, arriving), (to_way, leaving)):
            if not nodes:
                self.report.add("restriction %d skipped: way %d does not meet node %d" % (rid, way, via))
                return []
        # A way through the via node arrives and leaves on both its pieces;
        # turning back onto the arriving edge is never a turn.
        return [[a, b] for a in arriving for b in leaving if b != a ^ 1]

    def description(self):
        roads = [road(self.x.ways[e["osm"]["id"]][1]) for e in self.edges]
        table = SpeedTable(roads)
        self.merged_speeds = table.merged()
        edges = []
        for index, (e, (attr, speed, _)) in enumerate(zip(self.edges, roads)):
            category, _ = table.speed_of(attr, speed)
            edges.append({"from": self.junction[self.junction_key(index, 0)],
                          "to": self.junction[self.junction_key(index, 1)],
                          "length": length_dm(e["points"]), "attr": attr | category << 8})
        junctions = [list(self.x.nodes[key[0]]) for key in sorted(self.junction, key=self.junction.get)]
        return {"version": GRAPH_VERSION, "junctions": junctions, "edges": edges, "speeds": table.speeds(),
                "allowed": self.allowed, "forbidden": self.forbidden, "turn_bits": True}

    def nav_values(self, desc):
        """Per edge: bit 0 the navigation flag (0 for connector pieces: links,
        and short edges with three or more edge ends, their own included, at
        each end), bits 1-3 the navigation class."""
        values = []
        for index, (e, edge) in enumerate(zip(self.edges, desc["edges"])):
            highway = self.x.ways[e["osm"]["id"]][1]["highway"]
            short_piece = (edge["length"] < NAV_CONNECTOR_DM
                           and all(len(self.leaving[self.junction_key(index, end)]) >= 3 for end in (0, 1)))
            flag = 0 if edge["attr"] & LINK or short_piece else 1
            values.append(flag | (2 if highway in MAIN_HIGHWAYS else 1) << 1)
        return values

    def nav_description(self, desc):
        values = self.nav_values(desc)
        parcels, first = [], 0
        for plot, count in enumerate(self.counts):
            if count:
                parcels.append({"parcel": plot, "values": values[first:first + count]})
            first += count
        return {"version": 1, "parcels": parcels}


def hydra_bytes(counts):
    return struct.pack("<III", HYDRA_MAGIC, HYDRA_VERSION, len(counts)) + struct.pack("<%dH" % len(counts), *counts)


def write(extract, roads, plot_count, folder, work, report):
    """Writes graph.bin, hydra_tab.bin and nav.bin into the map folder and
    graph.json into the atlas folder `work`."""
    graph = RoadGraph(extract, roads, plot_count, report)
    desc = graph.description()
    with open(os.path.join(folder, "graph.bin"), "wb") as f:
        f.write(mkgraph.graph_bytes(desc))
    with open(os.path.join(folder, "hydra_tab.bin"), "wb") as f:
        f.write(hydra_bytes(graph.counts))
    with open(os.path.join(folder, "nav.bin"), "wb") as f:
        f.write(mknav.nav_bytes(graph.nav_description(desc)))
    with open(os.path.join(work, "graph.json"), "w") as f:
        f.write(json.dumps(desc, separators=(",", ":")))  # dumps encodes in C, dump in Python
        f.write("\n")
    report.add("graph: %d edges, %d junctions, %d allowed and %d forbidden turns" %
               (len(desc["edges"]), len(desc["junctions"]), len(graph.allowed), len(graph.forbidden)))
    report.add("barriers closed to cars: %d on roads" % graph.barriers_applied())
    for line in graph.merged_speeds:
        report.add(line)
    for way_id in sorted({e["osm"]["id"] for e in roads}):
        value = dropped_speed(extract.ways[way_id][1])
        if value is not None:
            report.drop("maxspeed", value, "road way")
