#!/usr/bin/python3
"""Compiles an OpenStreetMap extract (OSM XML 0.6, bzip2) into a map atlas.

usage: build_atlas.py [--name CAPTION] OSM_FILE OUT

The atlas is captioned CAPTION, else after the extract's main place (the
most important named place: city, town, village, ...), else after the file.
OUT is built in a temporary folder beside it and put in OUT's place only
when complete; the documents name OUT's final path. Written into OUT:
  atlas.xml        europe_ta holding switzerland_ta (the caption), whose
                   data folder OUT/NAME/ is named after the caption
                   (data_folder: OUT/liechtenstein/ for the sample); the application
                   settings (style documents, fonts, images, search config)
  style.xml        categories and drawers
  style_night.xml  the same with night colours
  dbs_config.xml   the label ("T") and detail ("L") lookup tables
  NAME/            catNNN.mef per category, street.ttr, city.ttr, poi.ttr,
                   the id-conversion tables and the routing files (graph.bin,
                   hydra_tab.bin, nav.bin)
  graph.json       the road graph as mkgraph.py describes it, for the oracles
  images/small/poi/, images/large/poi/   the icons
  images/small/sign/gps.png, images/large/sign/gps.png   the car's head
                   pictures: no fix, standing, moving
  europe/          the continent's data: the speed-camera table speed_cameras.ttr
  manifest.json    per entity its ids, class, flags and OSM element
  report.txt       counts, skips and warnings, and one line per tag value
                   dropped ("dropped highway=proposed: 2 ways"): values of
                   highway, railway and waterway on ways and of place on
                   nodes that no category takes, and maxspeed values of
                   roads that set no speed of their own
  README.txt       the data's licence notice
  settings_def.xml the program's default settings: the settings version,
                   the projection and boundary, the start view (zoom
                   4000) at the main place when the file's <bounds> hold
                   it (or it has none), else at the middle of the
                   <bounds>, else at the data's centre,
                   metric units, the arrow and I/O key bindings and the
                   navigation keys (automatic zoom, a car, the fastest route)
                   the GPS switches (centred, north up, replay at 1x, no
                   clock setting), the receiver (port 1 at 4800, chosen by
                   hand) and no TMC receiver: the settings screens only
                   update these keys, never create them
  odometer_def.xml the odometer's counters at 0, the private one active
                   (the atlas key "odometer_def")
  default_vehicles.xml, veh.dtd   the vehicles document without vehicles
                   (the atlas key "veh_settings_def") and its document type
  voices/en/       the English voice of tools/fixtures/mkvoice.py (espeak-ng)
  navigation.xml   its navigation-messages document (the atlas's "navigation")
Bad input, or an extract beyond the files' limits or the memory: one line
"OSM_FILE: fault" on standard error, exit status 1, OUT unchanged; so too a
file that cannot be written ("FILE: reason", named by its place in OUT) and
an interruption by a signal (atlas_output.py).

The sheet is cut into a binary tree of plots down to leaves of about 1 km,
coarser where the extent needs more than the block files' 65535 plots or
more leaves than the extract has map entities, so that a country's extract
takes memory in proportion to its data.

The search database (search_db.py) adds to NAME/ the area.ttr and
pcd_area.ttr relation files, the postcode binding pcd_binding.tth and the
house numbers (tie_3_m2h.tth, house_number.tcb), and to dbs_config.xml the
search templates and the POI code tables. With AMBREL_DEV_TOOL naming
ambrel-dev in the environment the relation files get their NAME words
indexes.
"""
import os
import sys

# A build that keeps its source tree free of bytecode (PYTHONDONTWRITEBYTECODE)
# still has the compiler's modules compiled once: into the atlas cache it
# names, as compiling them afresh takes a small extract's compile a tenth
# more. A cache that cannot be written only costs the saving.
if sys.dont_write_bytecode and os.environ.get("AMBREL_ATLAS_CACHE", "off") != "off" and not sys.pycache_prefix:
    sys.pycache_prefix = os.path.join(os.environ["AMBREL_ATLAS_CACHE"], "bytecode")
    sys.dont_write_bytecode = False

import atlas_output  # noqa: E402  first, so that a stop signal while the modules load ends the compiler in one line

atlas_output.stop_at_once(sys.argv[-2] if len(sys.argv) > 2 else sys.argv[0])

import gc  # noqa: E402
import json  # noqa: E402
import math  # noqa: E402
import operator  # noqa: E402
import shutil  # noqa: E402
import unicodedata  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The vehicles document without vehicles and its document type.
VEHICLES = os.path.join(HERE, "..", "..", "data", "vehicles")
FIXTURES = os.path.join(os.path.dirname(HERE), "fixtures")
sys.path.insert(0, FIXTURES)
import gen_png  # noqa: E402
import make_map  # noqa: E402
import make_mef  # noqa: E402
import make_search_db  # noqa: E402
import mkttr  # noqa: E402
import mkvoice  # noqa: E402
import osm_read  # noqa: E402
import search_db  # noqa: E402
from geometry import Points, inside, mean_point  # noqa: E402
import osm_rules as rules  # noqa: E402
import atlas_style  # noqa: E402
import map_icons  # noqa: E402
import road_graph  # noqa: E402
import speed_cameras  # noqa: E402

# The sheet's id and map id stay a row of the map data-set table, which the
# program takes the map id from; the data folder is named after the caption.
SHEET_ID, MAP_ID = "switzerland_ta", 78
CAMERA_FOLDER = "europe"  # the continent's data folder: the speed-camera table
BOX = make_mef.BOX_UNIT
ORIGIN_UNIT = make_mef.ORIGIN_UNIT
LEAF_METRES = 1000
MAX_DEPTH = 15  # 2^16 - 1 plots: the block file's plot count is 16-bit
MAX_PLOT_ENTITIES = 0xFFFF  # entity numbers and the routing table's counts are 16-bit
METRES_PER_MS = 40007863.0 / (360 * 3600000)  # along a meridian
NOTICE = ("Map data (c) OpenStreetMap contributors, Open Database License 1.0\n"
          "(https://opendatacommons.org/licenses/odbl/1-0/); any copy or derived database\n"
          "must keep this notice.\n")
FONT_PATH = "/usr/share/fonts/truetype/dejavu"
KINDS = {"line": 3, "area": 4, "icon": 2}


class Report:
    def __init__(self):
        self.lines = []
        self.dropped = {}  # (key, value, kind) -> count

    def add(self, text):
        self.lines.append(text)

    def drop(self, key, value, kind):
        """Counts one element of `kind` whose tag key=value is dropped."""
        entry = (key, value, kind)
        self.dropped[entry] = self.dropped.get(entry, 0) + 1

    def dropped_lines(self):
        return ["dropped %s=%s: %d %s%s" % (key, value, n, kind, "" if n == 1 else "s")
                for (key, value, kind), n in sorted(self.dropped.items())]


# Names the data folder must not take: the atlas's other folders.
TAKEN_FOLDERS = (CAMERA_FOLDER, "images", "voices")


def data_folder(caption):
    """The sheet's data folder, named after the caption: lower-case ASCII
    letters and digits, accents dropped, each run of anything else one "_"
    ("Liechtenstein" -> "liechtenstein", "Baden-Württemberg" ->
    "baden_wurttemberg"); "map" when nothing is left or the name is one of
    the atlas's other folders."""
    letters = unicodedata.normalize("NFKD", caption.lower())
    name = "".join(c if c.isascii() and c.isalnum() else "" if unicodedata.combining(c) else " " for c in letters)
    name = "_".join(name.split())[:64]
    return "map" if not name or name in TAKEN_FOLDERS else name


def clean_line(points):
    """Drops consecutive repeats (nodes that round to one point)."""
    out = []
    for p in points:
        if not out or out[-1] != p:
            out.append(p)
    return out


def clean_ring(points):
    out = clean_line(points)
    if len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def name_of(tags, keys=("name",)):
    for key in keys:
        value = tags.get(key, "").strip()
        if value:
            return value
    return ""


# --- Entities ------------------------------------------------------------------

# The admin_level of municipalities, and the levels that stand in for it in
# an extract without any, the nearest first.
MUNICIPAL_LEVEL = 8
MUNICIPAL_STAND_INS = (7, 9, 6, 10, 5, 11, 4, 3)


def municipal_level(levels):
    """The admin_level text of the towns among the levels of the boundaries
    held whole: 8, else the nearest to it that there is (the coarser on a
    tie), from 3 to 11; None when there is none of these."""
    return next((str(level) for level in (MUNICIPAL_LEVEL,) + MUNICIPAL_STAND_INS if str(level) in levels), None)


class Entity:
    """A map entity, read and written by key as a dictionary would be
    ("category", "class", "flags", "kind", "points", "osm", and what later
    steps add), in slots: a country's extract has millions of them, and a
    dictionary each would take three times the memory. A key not set
    reads as missing (KeyError, `in`, `get`)."""

    ATTRIBUTES = {"category": "category", "class": "cls", "flags": "flags", "kind": "kind", "points": "points",
                  "osm": "osm", "name": "name", "ref": "ref", "plot": "plot", "entity": "entity", "house": "house",
                  "house_points": "house_points"}
    __slots__ = tuple(ATTRIBUTES.values())

    def __init__(self, **values):
        for key, value in values.items():
            self[key] = value

    def __getitem__(self, key):
        try:
            return getattr(self, self.ATTRIBUTES[key])
        except AttributeError:
            raise KeyError(key) from None

    def __setitem__(self, key, value):
        setattr(self, self.ATTRIBUTES[key], value)

    def __contains__(self, key):
        return hasattr(self, self.ATTRIBUTES[key])

    def get(self, key, default=None):
        return getattr(self, self.ATTRIBUTES[key], default)


class Collector:
    """Gathers the entities of every category, in a fixed order."""

    def __init__(self, extract, report):
        self.x = extract
        self.report = report
        self.entities = []
        self.skipped = {}
        # The municipal boundaries chosen: (relation id, name, outer rings,
        # holes), the rings as closed point lists.
        self.municipalities = []
        self.municipal_level = None  # their admin_level text

    def points(self, refs):
        return self.x.nodes.points(refs)

    def add(self, category, cls, kind, points, osm, **extra):
        points = clean_ring(points) if kind == "area" else clean_line(points)
        if len(points) < {"line": 2, "area": 3, "icon": 1}[kind]:
            self.skipped[category] = self.skipped.get(category, 0) + 1
            self.report.add("skipped: %s %d in category %d: too few distinct points" % (osm["kind"], osm["id"],
                                                                                     category))
            return
        entity = Entity(category=category, flags=0, kind=kind, points=Points(points), osm=osm, **extra)
        entity["class"] = cls
        self.entities.append(entity)

    def collect(self):
        ways = sorted(self.x.ways.items())
        for kind, elements in (("way", (tags for _, (_, tags) in ways)), ("node", self.x.node_tags.values())):
            for tags in elements:
                for key, value in rules.dropped(kind, tags):
                    self.report.drop(key, value, kind)
        self.roads(ways)
        for way_id, (refs, tags) in ways:
            for category, rule in rules.WAY_LINES:
                cls = rule(tags)
                if cls is not None:
                    self.add(category, cls, "line", self.points(refs), {"kind": "way", "id": way_id})
        self.borders()
        for category, rule in rules.AREAS:
            for way_id, (refs, tags) in ways:
                cls = rule(tags)
                if cls is not None and len(refs) > 1 and refs[0] == refs[-1]:
                    self.add(category, cls, "area", self.points(refs), {"kind": "way", "id": way_id})
            self.multipolygons(category, rule)
        self.icons(ways)
        return self.entities

    def roads(self, ways):
        """Road ways cut into edges at every junction: a way's end, a node
        that road ways pass twice or more, or a barrier closed to cars. A
        junction holds at most road_graph.MAX_LEAVING edge ends: where more
        meet, the node is split (split_crowded), with one report line per
        node."""
        roads = [(way_id, refs, tags, rules.road_class(tags)) for way_id, (refs, tags) in ways]
        roads = [r for r in roads if r[3] is not None]
        passes = {}
        for _, refs, _, _ in roads:
            for ref in refs:
                passes[ref] = passes.get(ref, 0) + 1
        barriers = road_graph.barrier_nodes(self.x)
        edges = []  # (way id, refs, tags, class)
        for way_id, refs, tags, cls in roads:
            cuts = [i for i, ref in enumerate(refs)
                    if i == 0 or i == len(refs) - 1 or passes[ref] >= 2 or ref in barriers]
            edges += [(way_id, refs[a:b + 1], tags, cls) for a, b in zip(cuts, cuts[1:])]
        ends = {}
        for _, refs, _, _ in edges:
            for node in (refs[0], refs[-1]):
                ends[node] = ends.get(node, 0) + 1
        twin_of = self.split_crowded(ends, edges)
        for index, (way_id, refs, tags, cls) in enumerate(edges):
            points = self.points(refs)
            first, last = twin_of.get((index, 0), refs[0]), twin_of.get((index, 1), refs[-1])
            points[0], points[-1] = self.x.nodes[first], self.x.nodes[last]
            self.add(rules.ROADS, cls, "line", points,
                     {"kind": "way", "id": way_id, "first_node": first, "last_node": last},
                     name=name_of(tags), ref=tags.get("ref", "").strip())

    # Split nodes' twins and their connectors take ids far below any of a
    # file's own.
    SPLIT_IDS = -(10 ** 15)

    def split_crowded(self, ends, edges):
        """Splits each node where more edge ends meet than a junction holds
        into the node and twins 1 ms of arc (3 cm) east of each other, each
        joined to the node by a two-way connector road of the class of the
        first edge it takes: the node keeps its first ends, each twin takes
        the next MAX_LEAVING - 1. Adds the twins and connectors to the
        extract and answers {(edge index, end): twin node id}."""
        most = road_graph.MAX_LEAVING
        twin_of = {}
        crowded = {n: [] for n, count in ends.items() if count > most}  # node -> its (edge index, end)s
        if crowded:
            for i, (_, refs, _, _) in enumerate(edges):
                for end, ref in ((0, refs[0]), (1, refs[-1])):
                    if ref in crowded:
                        crowded[ref].append((i, end))
        for node in sorted(crowded):
            twins = 1
            while (most - twins) + twins * (most - 1) < ends[node]:
                twins += 1
            at = crowded[node]
            x, y = self.x.nodes[node]
            for k in range(twins):
                taken = at[most - twins + k * (most - 1):most - twins + (k + 1) * (most - 1)]
                twin = self.SPLIT_IDS - len(self.x.nodes)
                self.x.nodes[twin] = (x + k + 1, y)
                for key in taken:
                    twin_of[key] = twin
                tags = edges[taken[0][0]][2]
                connector = {"highway": tags["highway"], "oneway": "no"}
                way_id = self.SPLIT_IDS - len(self.x.ways)
                self.x.ways[way_id] = ([node, twin], connector)
                self.add(rules.ROADS, rules.road_class(connector), "line", [(x, y), (x + k + 1, y)],
                         {"kind": "way", "id": way_id, "first_node": node, "last_node": twin}, name="", ref="")
            self.report.add("node %d: %d road edge ends meet there, more than %d: split into %d junctions" %
                            (node, ends[node], most, twins + 1))
        return twin_of

    def borders(self):
        """The ways of the countries (class 0) and of the municipalities
        (class 1), whatever they are called. A country is a level-2
        boundary that the extract holds whole with its outline closed. The
        municipalities are the boundaries of the municipal level (below)
        that the extract holds whole; when it holds a country, only those
        whose nodes off the countries' outlines have their mean inside one
        (a neighbour's boundary held whole meets the outline only along
        it)."""
        boundaries = [(rid, members, tags) for rid, (members, tags) in sorted(self.x.relations.items())
                      if tags.get("boundary") == "administrative" and self.whole(members)]
        chosen = {}
        outline, on_outline = [], set()
        for rid, members, tags in boundaries:
            rings = self.rings(rid, members, ("outer", "")) if tags.get("admin_level") == "2" else []
            if not rings:
                continue
            for nodes, _ in rings:
                ring = self.points(nodes)
                outline.append((Points(ring).box(), ring))
                on_outline.update(nodes)
            self.border_ways(rid, members, 0, chosen)
        self.municipal_level = municipal_level({tags.get("admin_level") for _, _, tags in boundaries})
        for rid, members, tags in boundaries:
            if tags.get("admin_level") != self.municipal_level:
                continue
            if outline:
                nodes = [n for _, ref, _ in members if ref in self.x.ways for n in self.x.ways[ref][0]
                         if n not in on_outline]
                mean = mean_point(self.points(nodes)) if nodes else None
                # A point outside a ring's box is outside the ring.
                if not nodes or not any(box[0] <= mean[0] <= box[2] and box[1] <= mean[1] <= box[3]
                                        and inside(mean, ring) for box, ring in outline):
                    continue
            rings = [self.points(nodes) for nodes, _ in self.rings(rid, members, ("outer", ""))]
            if rings:
                holes = [self.points(nodes) for nodes, _ in self.rings(rid, members, ("inner",))]
                self.municipalities.append((rid, tags.get("name", "").strip(), rings, holes))
            self.border_ways(rid, members, 1, chosen)
        for way_id in sorted(chosen):
            self.add(rules.BORDERS, chosen[way_id], "line", self.points(self.x.ways[way_id][0]),
                     {"kind": "way", "id": way_id})

    def whole(self, members):
        """Whether the extract holds every member way whole."""
        return all(kind != "way" or (ref in self.x.ways and ref not in self.x.cut_ways)
                   for kind, ref, _ in members)

    def border_ways(self, rid, members, cls, chosen):
        for kind, ref, _ in members:
            if kind != "way":
                continue
            if ref not in self.x.ways:
                self.report.add("skipped: way %d of relation %d: not in the extract" % (ref, rid))
                continue
            chosen[ref] = min(cls, chosen.get(ref, cls))

    def rings(self, rid, members, roles):
        """Closed rings of the relation's member ways of the given roles,
        each (node ids, way ids); ways the extract lacks and rings that do
        not close are reported and left out."""
        parts = []
        for kind, ref, role in members:
            if kind != "way" or role not in roles:
                continue
            if ref not in self.x.ways:
                self.report.add("skipped: way %d of relation %d: not in the extract" % (ref, rid))
                continue
            parts.append((list(self.x.ways[ref][0]), [ref]))
        rings = []
        while parts:
            nodes, way_ids = parts.pop(0)
            while nodes[0] != nodes[-1]:
                for i, (other, other_ids) in enumerate(parts):
                    if other[0] == nodes[-1]:
                        nodes += other[1:]
                    elif other[-1] == nodes[-1]:
                        nodes += other[-2::-1]
                    else:
                        continue
                    way_ids += other_ids
                    parts.pop(i)
                    break
                else:
                    self.report.add("skipped: a ring of relation %d (ways %s) does not close" %
                                    (rid, ",".join(str(w) for w in way_ids)))
                    break
            if nodes[0] == nodes[-1]:
                rings.append((nodes, way_ids))
        return rings

    def multipolygons(self, category, rule):
        for rid, (members, tags) in sorted(self.x.relations.items()):
            cls = rule(tags)
            if tags.get("type") != "multipolygon" or cls is None:
                continue
            for nodes, way_ids in self.rings(rid, members, ("outer", "")):
                if len(way_ids) == 1 and rule(self.x.ways[way_ids[0]][1]) is not None:
                    continue  # the way is an area of its own
                self.add(category, cls, "area", self.points(nodes), {"kind": "relation", "id": rid})

    def icons(self, ways):
        for node_id in sorted(self.x.node_tags):
            tags = self.x.node_tags[node_id]
            cls = rules.poi_class(tags)
            if cls is not None:
                self.poi(cls, tags, [self.x.nodes[node_id]], {"kind": "node", "id": node_id})
        for way_id, (refs, tags) in ways:
            if len(refs) > 1 and refs[0] == refs[-1]:
                cls = rules.poi_class(tags)
                if cls is not None:
                    self.poi(cls, tags, [mean_point(self.points(refs[:-1]))], {"kind": "way", "id": way_id})
        for node_id in sorted(self.x.node_tags):
            tags = self.x.node_tags[node_id]
            cls = rules.place_class(tags)
            if cls is not None:
                self.add(rules.PLACES, cls, "icon", [self.x.nodes[node_id]], {"kind": "node", "id": node_id},
                         name=name_of(tags))

    def poi(self, cls, tags, points, osm):
        self.add(rules.POIS, cls, "icon", points, osm, name=name_of(tags, ("name", "brand", "operator")))


# --- Plot trees ------------------------------------------------------------------

class PlotTree:
    """A complete binary tree over the sheet's box (box units), each plot
    split at the middle of its longer side (in metres), down to leaves of
    about LEAF_METRES, or as deep as MAX_DEPTH and no more leaves than
    entities allow."""

    def __init__(self, bounds, entity_count):
        x0, y0, x1, y1 = bounds
        root = [x0 // BOX, y0 // BOX, -(-x1 // BOX), -(-y1 // BOX)]
        self.east = math.cos(math.radians((y0 + y1) / 2 / 3600000.0))
        self.boxes = [root]
        self.splits = []
        depth = 0
        while (self.longer(root, depth) > LEAF_METRES and depth < MAX_DEPTH
               and 2 ** (depth + 1) <= entity_count):
            depth += 1
        for i in range(2 ** depth - 1):
            box = self.boxes[i]
            axis = 0 if (box[2] - box[0]) * self.east >= box[3] - box[1] else 1
            mid = (box[axis] + box[axis + 2]) // 2
            left, right = list(box), list(box)
            left[axis + 2] = mid
            right[axis] = mid
            self.boxes += [left, right]
            self.splits.append((axis, mid))
        self.first_leaf = 2 ** depth - 1

    def longer(self, box, depth):
        w, h = (box[2] - box[0]) * self.east * BOX * METRES_PER_MS, (box[3] - box[1]) * BOX * METRES_PER_MS
        for _ in range(depth):
            if w >= h:
                w /= 2
            else:
                h /= 2
        return max(w, h)

    def leaf_of(self, point):
        i = 0
        while i < self.first_leaf:
            axis, mid = self.splits[i]
            i = 2 * i + (1 if point[axis] < mid * BOX else 2)
        return i


def coding_of(values, osm):
    """The smallest coding holding every value of the element `osm`."""
    low, high = (min(values), max(values)) if values else (0, 0)
    for coding in (2, 3, 4, 5, 6, 7):
        bits = make_mef.CODING_BITS[coding]
        if make_mef.fits(low, bits) and make_mef.fits(high, bits):
            return coding
    raise osm_read.BadInput("%s %d: a step between its points beyond the block file's coding" %
                            (osm["kind"], osm["id"]))


def deltas(points):
    """The steps (dx, dy) between the Points, flat."""
    xy = points.xy
    return [q - p for p, q in zip(xy, xy[2:])]


def grow(box, other):
    return [min(box[0], other[0]), min(box[1], other[1]), max(box[2], other[2]), max(box[3], other[3])]


def category_file(tree, entities, kind):
    """The make_mef.py truth of one category; numbers its entities (plot,
    entity) through the groups in order."""
    by_leaf = {}
    for e in entities:  # the entities' slots read directly: a country has millions of them
        by_leaf.setdefault(tree.leaf_of(e.points.xy[:2]), []).append(e)
    boxes = list(tree.boxes)  # the tree's own lists: grow makes new ones
    plots = {}  # leaf -> plot with data
    for leaf, members in sorted(by_leaf.items()):
        if len(members) > MAX_PLOT_ENTITIES:
            raise osm_read.BadInput("%d map entities of category %d in one plot, more than %d" %
                                    (len(members), entities[0].category, MAX_PLOT_ENTITIES))
        box = boxes[leaf]
        origin = [box[0] * BOX // ORIGIN_UNIT, box[1] * BOX // ORIGIN_UNIT]
        ox, oy = origin[0] * ORIGIN_UNIT, origin[1] * ORIGIN_UNIT
        firsts = [v for e in members for v in (e.points.xy[0] - ox, e.points.xy[1] - oy)]
        first = coding_of(firsts, members[0].osm)
        groups = {}
        extents = [box]
        for e in members:
            delta = 0 if kind == 2 else coding_of(deltas(e.points), e.osm)
            groups.setdefault(delta, []).append(e)
            x0, y0, x1, y1 = e.points.box()
            extents.append((x0 // BOX, y0 // BOX, -(-x1 // BOX), -(-y1 // BOX)))
        boxes[leaf] = [min(b[0] for b in extents), min(b[1] for b in extents), max(b[2] for b in extents),
                       max(b[3] for b in extents)]
        number = 0
        truth_groups = []
        for delta in sorted(groups):
            for e in groups[delta]:
                e.plot, e.entity = leaf, number
                number += 1
            truth_groups.append({"first": first, "delta": delta, "extra": 0, "entities": [
                {"class": e.cls, "flags": e.flags >> 1, "points": e.points} if kind != 2 else
                {"class": e.cls, "points": e.points} for e in groups[delta]]})
        plots[leaf] = {"level": 0, "data": {"origin": origin, "shift": 0, "groups": truth_groups}}
    # A plot's box grows to hold its children's; the tree's boxes nest, so
    # only the ancestors of plots with data can grow.
    grown = set(plots)
    for leaf in plots:
        while leaf > 0 and (leaf - 1) // 2 not in grown:
            leaf = (leaf - 1) // 2
            grown.add(leaf)
    for i in sorted(grown, reverse=True):
        if i < tree.first_leaf:
            boxes[i] = grow(grow(boxes[i], boxes[2 * i + 1]), boxes[2 * i + 2])
        assert all(-32768 <= v < 32768 for v in boxes[i])
    return {"kind": kind, "header_word": 5, "plots": [dict(plots.get(i, {}), box=box) for i, box in enumerate(boxes)]}


# The marker of the go-to point that the user objects draw on the map.
GOTO_COLOUR = (220, 30, 30)


# The car's head pictures (tour 43): no fix grey, standing blue, moving
# green with a white nose pointing up (the tour turns it by the course).
CAR_COLOURS = [(128, 128, 128), (40, 90, 220), (30, 170, 60)]


def car_png(size):
    """gps.png: the three pictures stacked, named by the strip key
    "WxHxC" that the map's image loader splits them by."""
    image = gen_png.Image(6, 8, size, size * len(CAR_COLOURS))
    centre = (size - 1) / 2
    rows = []
    for index, colour in enumerate(CAR_COLOURS):
        for y in range(size):
            row = []
            for x in range(size):
                inside = (x - centre) ** 2 + (y - centre) ** 2 <= centre ** 2
                nose = index == 2 and abs(x - centre) <= 1 and y < size // 2
                row.append((255, 255, 255, 255) if inside and nose else tuple(colour) + (255,) if inside
                           else (0, 0, 0, 0))
            rows.append(row)
    image.pixels = rows
    image.filters = 0
    image.texts = [b"WxHxC\x00%dx%dx%d" % (size, size, len(CAR_COLOURS))]
    return gen_png.assemble(gen_png.with_chunks(image))


def write_car_pictures(out):
    for folder, size in (("small", 16), ("large", 24)):
        sign = os.path.join(out, "images", folder, "sign")
        os.makedirs(sign, exist_ok=True)
        with open(os.path.join(sign, "gps.png"), "wb") as f:
            f.write(car_png(size))


# --- The atlas -------------------------------------------------------------------

def build(osm_file, work, final, report, caption=None):
    extract = osm_read.read(osm_file)
    for line in extract.notes:
        report.add(line)
    collector = Collector(extract, report)
    entities = collector.collect()
    if not entities:
        raise osm_read.BadInput("holds no map data")
    boxes = [e["points"].box() for e in entities]
    bounds = [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]
    del boxes
    tree = PlotTree(bounds, len(entities))
    main_place = rules.main_place(extract.node_tags)
    if caption is None:
        caption = (extract.node_tags[main_place]["name"].strip() if main_place is not None
                   else os.path.basename(osm_file).split(".")[0])
    centre = start_view(extract, main_place, bounds)
    stamp = extract.crc % 32768
    folder_name = data_folder(caption)
    folder = os.path.join(work, folder_name)
    os.makedirs(folder)
    search = search_db.SearchData(extract, collector, entities, report, caption)
    by_category = {}
    for e in entities:
        by_category.setdefault(e.category, []).append(e)
    used = {category: {e.cls for e in members} for category, members in by_category.items()}
    files = {}
    for category, members in sorted(by_category.items()):
        kind = KINDS[members[0].kind]
        # Encoded at once: the plots of a category take far more memory than its bytes.
        files["cat%03d.mef" % category] = make_mef.build(category_file(tree, members, kind))[0]
    road_graph.write(extract, by_category.get(rules.ROADS, []), len(tree.boxes), folder, work,
                     report)
    cameras = speed_cameras.collect(extract, report)
    if cameras:
        files["cat%03d.mef" % speed_cameras.CATEGORY] = speed_cameras.category_file(cameras, tree.boxes[0], stamp)
        used[speed_cameras.CATEGORY] = {speed_cameras.CLASS}
    final_folder = os.path.join(final, folder_name) + "/"
    style_file = os.path.join(final, "style.xml")
    night_file = os.path.join(final, "style_night.xml")
    truth = {
        "sheets": [{"id": "europe_ta", "level": "continent", "boundary": bounds, "folder": CAMERA_FOLDER,
                    "data_path": os.path.join(final, CAMERA_FOLDER) + "/", "sheets": [
            {"id": SHEET_ID, "map_id": MAP_ID, "caption": caption, "level": "country", "boundary": bounds,
             "folder": folder_name, "data_path": final_folder, "files": files}]}],
        "categories": atlas_style.categories(used),
        "app": {"mpv_map": style_file, "mpv_map_nm": night_file, "mpv_map_vga": style_file,
                "mpv_map_nm_vga": night_file, "font_path": [FONT_PATH],
                "images_small": os.path.join(final, "images", "small") + "/",
                "images_large": os.path.join(final, "images", "large") + "/",
                "dbs_config": os.path.join(final, "dbs_config.xml"), "search_history": "search_history.xml",
                "sfs_settings": "settings.xml", "sfs_settings_def": os.path.join(final, "settings_def.xml"),
                "routing_points": "last_pts.nn2.xml", "disabled_links": "disabled_links.xml",
                "veh_settings": "vehicles.xml", "veh_settings_def": os.path.join(final, "default_vehicles.xml"),
                "odometer": "odometer.xml", "odometer_def": "__APPPATH__odometer_def.xml",
                "sounds": os.path.join(final, "voices") + "/", "dbs_codebooks": final_folder,
                "navigation": os.path.join(final, "navigation.xml"),
                "language": {"id": "en", "name": "English"}, "label_language": "de"},
    }
    make_map.write_atlas_document(truth, work, answer=False)
    make_map.write_style_document(truth["categories"], os.path.join(work, "style.xml"), atlas_style.BACKGROUND)
    make_map.write_style_document(atlas_style.night(truth["categories"]), os.path.join(work, "style_night.xml"),
                                  atlas_style.NIGHT_BACKGROUND)
    search.write(folder, os.path.join(work, "dbs_config.xml"), stamp, os.environ.get("AMBREL_DEV_TOOL"))
    if cameras:
        mkttr.write(os.path.join(work, CAMERA_FOLDER, "speed_cameras.ttr"),
                    make_search_db.handed_over(speed_cameras.table(cameras, stamp)))
    map_icons.write(work, atlas_style.icons(used), {"goto.png": GOTO_COLOUR})
    write_car_pictures(work)
    with open(os.path.join(work, "README.txt"), "w") as f:
        f.write(NOTICE)
    write_default_settings(work, bounds, centre)
    write_default_odometer(work)
    for name in ("default_vehicles.xml", "veh.dtd"):
        shutil.copyfile(os.path.join(VEHICLES, name), os.path.join(work, name))
    mkvoice.main(["mkvoice.py", os.path.join(work, "voices", "en"), os.path.join(work, "navigation.xml")])
    write_manifest(work, entities, bounds)
    write_report(work, entities, report, bounds)


def start_view(extract, main_place, bounds):
    """The centre of the start view: the main place when the file's own
    <bounds> hold it (or it has none), else the middle of the file's bounds,
    else of the data's `bounds`."""
    box = extract.bounds
    if main_place is not None:
        x, y = extract.nodes[main_place]
        if box is None or (box[0] <= x <= box[2] and box[1] <= y <= box[3]):
            return x, y
    box = box or bounds
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


# The application settings the menus and the settings screens read, at their
# defaults, so that a fresh start finds every key ("kbd_layout" must not be
# empty: an empty value reads as missing). The keyboard's character sets stay
# at their built-in defaults.
APP_DEFAULTS = [
    ("has_exit", "yes"), ("has_minimize", "yes"), ("has_tracking", "yes"), ("has_trackingsettings", "yes"),
    ("has_gps_settings", "yes"), ("has_tmc_settings", "yes"), ("has_tmc", "no"),
    ("kbd_visible", "yes"), ("kbd_layout", "abcdef"),
    ("language", "locale_default"), ("sounds", "locale_default"), ("selected_regions", "allmaps"),
]

# The start view's zoom and the virtual keys: the arrows move the map, I and
# O zoom.
START_ZOOM = 4000
KEY_BINDINGS = [(37, "MoveLeft"), (38, "MoveUp"), (39, "MoveRight"), (40, "MoveDown"), (73, "ZoomIn"),
                (79, "ZoomOut")]


def write_default_settings(work, bounds, centre):
    """settings_def.xml, which the program copies into the per-user folder
    at its first start. The key bindings ("/app/virtualKeyBinding") share
    the APP element: paths match element names in any letter case, and a
    second element "app" would make "/APP/..." ambiguous to write."""
    bindings = "".join("<virtualKeyBinding><vkCode>%d</vkCode><action>%s</action></virtualKeyBinding>" % b
                       for b in KEY_BINDINGS)
    defaults = "".join(make_map.element(key, value) for key, value in APP_DEFAULTS)
    text = ('<?xml version="1.0" encoding="utf-8"?>\n<settings><settings_version>7101</settings_version>'
            "<MPV><projection_recipe>[Miller(0)]</projection_recipe><boundary>%d,%d,%d,%d</boundary></MPV>"
            "<APP><x>%d</x><y>%d</y><zoom>%d</zoom><unitsystem>metric</unitsystem>%s%s</APP>"
            "<NAV><autozoom>yes</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
            "<pane1>ETA</pane1><pane2>DST</pane2></NAV>"
            "<GPS><gpspositioncentered>yes</gpspositioncentered><rotatemap>no</rotatemap>"
            "<acceleratereplay>1</acceleratereplay><timesync>no</timesync><mode>manual</mode>"
            "<serial><port>1</port><speed>4800</speed></serial></GPS>"
            "<TMC><mode>none</mode></TMC>"
            "</settings>\n") % (tuple(bounds) + (centre[0], centre[1], START_ZOOM, defaults, bindings))
    with open(os.path.join(work, "settings_def.xml"), "w", encoding="utf-8") as f:
        f.write(text)


def write_default_odometer(work):
    """odometer_def.xml (the atlas key "odometer_def"), which the program
    copies into the per-user folder when the user has no odometer yet."""
    text = ('<?xml version="1.0" encoding="utf-8"?>\n<odometer><distance><private>0</private>'
            "<business>0</business><total>0</total></distance><counter>private</counter></odometer>\n")
    with open(os.path.join(work, "odometer_def.xml"), "w", encoding="utf-8") as f:
        f.write(text)


def indented(text):
    """JSON text encoded with the separators (",\n", ": ") as json.dumps
    with indent=0 writes it, for a document whose strings hold no bracket
    nor brace and that has no empty list or object (the manifest's): the
    encoder in C takes a fraction of the time the indenting one in Python
    does."""
    return text.replace("{", "{\n").replace("}", "\n}").replace("[", "[\n").replace("]", "\n]")


def write_manifest(work, entities, bounds):
    # The entities' slots read directly: a country has millions of them.
    rows = [{"category": e.category, "plot": e.plot, "entity": e.entity, "class": e.cls, "flags": e.flags,
             "osm": e.osm} for e in sorted(entities, key=operator.attrgetter("category", "plot", "entity"))]
    with open(os.path.join(work, "manifest.json"), "w") as f:
        f.write(indented(json.dumps({"sheet": MAP_ID, "bounds": bounds, "entities": rows}, sort_keys=True,
                                    separators=(",\n", ": "))))
        f.write("\n")


def write_report(work, entities, report, bounds):
    counts = {}
    for e in entities:
        counts[(e["category"], e["class"])] = counts.get((e["category"], e["class"]), 0) + 1
    lines = ["bounds %d,%d,%d,%d" % tuple(bounds), "entities %d" % len(entities)]
    lines += ["category %d class %d: %d" % (c, k, n) for (c, k), n in sorted(counts.items())]
    lines += report.lines + report.dropped_lines()
    with open(os.path.join(work, "report.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    args, caption = argv[1:], None
    if args[:1] == ["--name"] and len(args) > 1:
        caption, args = args[1], args[2:]
    if len(args) != 2 or (caption is not None and not caption.strip()):
        sys.stderr.write("usage: build_atlas.py [--name CAPTION] OSM_FILE OUT\n")
        return 2
    osm_file, out = args[0], os.path.abspath(args[1])
    # The compile holds millions of objects that live to its end and form no
    # cycles: the cyclic collector's default pace, a pass per 700 objects
    # made, took a country-size compile a seventh of its time and freed
    # nothing. It still runs, a pass per 50,000.
    gc.set_threshold(50000, 20, 20)
    return atlas_output.compile_into(out, osm_file, lambda work: build(osm_file, work, out, Report(), caption))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
