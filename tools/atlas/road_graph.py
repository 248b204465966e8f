"""The routing files of the sample map, from the road edges of category 1.

Writes into the map's data folder:
  graph.bin      the road graph (stored junction lists, through mkgraph.py)
  hydra_tab.bin  the edge count of every plot of the road category, so that
                 edge index = the counts of all earlier plots + entity
  nav.bin        version 1: per edge its navigation flag and class
and graph.json (mkgraph.py's description) into the atlas folder for the
oracles; the program never reads it.

Edge e is the e-th road entity in (plot, entity) order; direction 0 runs
from its first point to its last, the OSM node order.
"""
import json
import math
import os
import struct

import mkgraph
import mknav
import osm_read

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
ACCESS_KEYS = ("motorcar", "motor_vehicle", "access")  # the most specific first
SPEED_CATEGORIES = {20: 1, 30: 2, 40: 3, 50: 4, 60: 5, 80: 6}
CATEGORY_SPEEDS = [None, 20, 30, 40, 50, 60, 80, 100]
# Category 0: (non-urban, urban) km/h by function class; unused classes 50.
CLASS_SPEEDS = {0: (120, 80), 1: (80, 50), 2: (80, 50), 3: (70, 50), 4: (60, 40), 5: (30, 30), 6: (20, 20),
                7: (20, 20)}
# The speed of a highway without a maxspeed whose class speed does not fit it.
DEFAULT_SPEEDS = {"trunk": 100, "motorway_link": 60, "trunk_link": 60}
KMH_PER_MPH = 1.609344
NAV_CONNECTOR_DM = 250
MAIN_HIGHWAYS = ("motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link", "secondary",
                 "secondary_link")

LINK, ROUNDABOUT, URBAN = 0x40000, 0x80000, 0x8000


def distance_mas(a, b):
    """The great-circle distance in metres between two points in ms of arc."""
    if a == b:
        return 0.0
    lon1, lat1 = a[0] * RADIANS_PER_MAS, a[1] * RADIANS_PER_MAS
    lon2, lat2 = b[0] * RADIANS_PER_MAS, b[1] * RADIANS_PER_MAS
    x = math.sin(lat1) * math.sin(lat2) + math.cos(lat1) * math.cos(lat2) * math.cos(lon2 - lon1)
    return math.acos(max(-1.0, min(1.0, x))) * EARTH_RADIUS


def length_dm(points):
    return math.floor(10 * sum(distance_mas(a, b) for a, b in zip(points, points[1:])) + 0.5)


def max_speed(tags):
    """The "maxspeed" in whole km/h: a number of km/h ("50", "50 km/h") or
    of miles per hour ("25 mph") rounded half up; None when absent or
    neither ("walk", "signals")."""
    number, _, unit = tags.get("maxspeed", "").strip().partition(" ")
    unit = unit.strip()
    if not number.isdigit() or unit not in ("", "km/h", "kmh", "mph"):
        return None
    return int(number) if unit != "mph" else math.floor(int(number) * KMH_PER_MPH + 0.5)


def speed_category(speed):
    """The speed category of a speed in km/h: its own, 7 above 80, else 0
    (the class speed)."""
    return SPEED_CATEGORIES.get(speed, 7 if speed > 80 else 0)


def attributes(tags):
    highway = tags["highway"]
    cls = FUNCTION_CLASSES[highway]
    access = next((tags[k] for k in ACCESS_KEYS if k in tags), None)
    if access in ACCESS_ONLY_VALUES:
        cls = ACCESS_ONLY
    attr = cls << 11
    if highway.endswith("_link"):
        attr |= LINK
    if access in CLOSED_VALUES:
        direction = 3
    elif tags.get("junction") == "roundabout":
        direction = 0
        attr |= ROUNDABOUT
    elif tags.get("oneway") in ("yes", "true", "1") or (highway == "motorway" and tags.get("oneway") is None):
        direction = 0  # a motorway is one-way unless tagged otherwise
    elif tags.get("oneway") == "-1":
        direction = 1
    else:
        direction = 2
    attr |= direction << 16
    speed = max_speed(tags)
    if speed is not None:
        attr |= speed_category(speed) << 8
    elif highway in DEFAULT_SPEEDS:
        attr |= speed_category(DEFAULT_SPEEDS[highway]) << 8
    if (speed is not None and speed <= 50) or (speed is None and highway in URBAN_HIGHWAYS):
        attr |= URBAN
    return attr


def dropped_speed(tags):
    """The "maxspeed" value of a road way that sets no speed of its own (not
    a speed, or one without a category), else None."""
    if "maxspeed" not in tags:
        return None
    speed = max_speed(tags)
    return tags["maxspeed"] if speed is None or speed_category(speed) == 0 else None


def speed_table():
    speeds = []
    for index in range(256):
        category, cls, urban = index & 7, (index >> 3) & 15, index >> 7
        if category:
            speeds.append(CATEGORY_SPEEDS[category])
        else:
            speeds.append(CLASS_SPEEDS.get(cls, (50, 50))[urban])
    return speeds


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
        ends = sorted({n for e in self.edges for n in (e["osm"]["first_node"], e["osm"]["last_node"])})
        self.junction = {node: j for j, node in enumerate(ends)}
        self.leaving = {}  # OSM node -> [graph nodes leaving it]
        for index, e in enumerate(self.edges):
            self.leaving.setdefault(e["osm"]["first_node"], []).append(2 * index)
            self.leaving.setdefault(e["osm"]["last_node"], []).append(2 * index + 1)
        for node, nodes in sorted(self.leaving.items()):
            if len(nodes) > MAX_LEAVING:
                raise osm_read.BadInput("node %d: %d road edge ends meet there, more than %d" %
                                        (node, len(nodes), MAX_LEAVING))
        self.allowed, self.forbidden = self.turns()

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
        at_via = self.leaving.get(via, [])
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
        edges = []
        for e in self.edges:
            tags = self.x.ways[e["osm"]["id"]][1]
            edges.append({"from": self.junction[e["osm"]["first_node"]], "to": self.junction[e["osm"]["last_node"]],
                          "length": length_dm(e["points"]), "attr": attributes(tags)})
        junctions = [list(self.x.nodes[node]) for node in sorted(self.junction, key=self.junction.get)]
        return {"version": GRAPH_VERSION, "junctions": junctions, "edges": edges, "speeds": speed_table(),
                "allowed": self.allowed, "forbidden": self.forbidden, "turn_bits": True}

    def nav_values(self, desc):
        """Per edge: bit 0 the navigation flag (0 for connector pieces: links,
        and short edges with three or more edge ends, their own included, at
        each end), bits 1-3 the navigation class."""
        values = []
        for e, edge in zip(self.edges, desc["edges"]):
            highway = self.x.ways[e["osm"]["id"]][1]["highway"]
            short_piece = (edge["length"] < NAV_CONNECTOR_DM
                           and all(len(self.leaving[e["osm"][end]]) >= 3 for end in ("first_node", "last_node")))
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
        json.dump(desc, f, separators=(",", ":"))
        f.write("\n")
    report.add("graph: %d edges, %d junctions, %d allowed and %d forbidden turns" %
               (len(desc["edges"]), len(desc["junctions"]), len(graph.allowed), len(graph.forbidden)))
    for way_id in sorted({e["osm"]["id"] for e in roads}):
        value = dropped_speed(extract.ways[way_id][1])
        if value is not None:
            report.drop("maxspeed", value, "road way")
