"""The search database of the compiled atlas, made from the extract.

`SearchData(extract, collector, entities, report)` numbers the database rows
of the map entities (setting the row flag of named road edges) and gathers
the ground truth in make_search_db.py's JSON form; `write` hands it to
make_search_db.py's database part, the one writer of the relation files,
the conversion tables and the search configuration.

What it holds:
  areas      the municipalities (the boundaries the collector chose), each
             with the name of the level-6 relation whose outline holds it
             (when the municipalities are of a finer level);
             without any, one area per place node inside the extract (the
             villages, towns and cities, else every place), each holding
             what lies nearest it; without a place either, one area named
             after the atlas's caption
  streets    one row per (name, municipality) of the named road edges, by the
             municipality holding the edge's middle node (else the nearest),
             which numbers its houses; an edge crossing municipal boundaries
             is listed too in each other municipality holding a part of it;
             its road number the "ref" most of its edges carry (ties: the
             smaller text)
  cities     the places, each with its municipality
  pois       every POI: its kind, municipality, position, its name (else its
             brand, operator or the kind's caption) and its label (the name,
             brand or operator; empty when none)
  houses     the addresses ("addr:street" and "addr:housenumber"; a closed
             way at the mean of its ring's nodes; nodes before ways, by id)
             of each street row they join (SearchData.join: same name and
             municipality, else alike in street_key) on the row's
             edges as house_numbers.py numbers them: per edge the texts A1,
             B1, A2, B2 of its ranges of odd and even numbers, then its other
             texts ("12a", "3-7"), and the position of each number and text
  postcodes  the "addr:postcode" values as they stand (trimmed, a country
             prefix such as "LI-" or "D-" dropped), each at the mean position
             of the objects carrying it and bound to the street rows those
             objects name
Positions are in ms of arc. Row 0 of every table is an empty record, so that
an entity without a record of its own, which reads row 0, has no name.
"""
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "fixtures"))
import make_search_db  # noqa: E402
from area_index import AreaGrid, BorderIndex  # noqa: E402
from geometry import inside, mean_point  # noqa: E402
import house_numbers  # noqa: E402
import osm_rules as rules  # noqa: E402

ROW_FLAG, HOUSE_FLAG = 0x08, 0x04
METRES_PER_MS = 40007863.0 / (360 * 3600000)  # along a meridian

# Table ids of the search relations; those with map entities are their
# categories.
TABLE_IDS = {"street": rules.ROADS, "poi": rules.POIS, "city": rules.PLACES, "area": 30, "pcd_area": 31,
             "db_postcode": 33}

# The relation files with a NAME words index, and its options.
INDEXED = ("area", "street", "city", "poi", "pcd_area")
WORDS_INDEX = "sorted=no,split=16,op=words"

# POI groups of the code tables: (group id, caption, POI classes, which are
# the kinds' ids).
POI_GROUPS = [(1, "Car", (1, 2)), (2, "Food and drink", (3,)), (3, "Lodging", (4,)), (4, "Shopping", (5,)),
              (5, "Services", (8, 9, 10, 11)), (6, "Education and worship", (6, 7)), (7, "Tourism", (12,))]
CAPTIONS = {cls: caption for cls, _, _, caption in rules.POI_RULES}


# The empty record at row 0 of each table (see SearchData.truth): no name,
# no kind, no position, its area and streets the empty records. The empty
# postcode binds the empty street, as the binding table holds no empty list
# before a bound postcode.
EMPTY_ROWS = {"area": {"name": "", "district": ""}, "street": {"name": "", "area": 0, "number": "", "edges": []},
              "city": {"name": "", "area": 0}, "poi": {"name": "", "label": "", "type": 0, "area": 0},
              "postcode": {"name": "", "streets": [0]}}


def codes():
    return {str(gid): [caption, {str(c): CAPTIONS[c] for c in classes}]
            for gid, caption, classes in POI_GROUPS}


class Flat:
    """Local flat metres around a latitude."""

    north = METRES_PER_MS

    def __init__(self, latitude_ms):
        self.east = math.cos(math.radians(latitude_ms / 3600000.0)) * METRES_PER_MS

    def to_segment(self, p, a, b):
        """Distance in metres from p to the segment a-b."""
        px, py = p[0] * self.east, p[1] * METRES_PER_MS
        ax, ay = a[0] * self.east, a[1] * METRES_PER_MS
        bx, by = b[0] * self.east, b[1] * METRES_PER_MS
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
        return math.hypot(px - ax - t * dx, py - ay - t * dy)

    def to_line(self, p, points):
        return min(self.to_segment(p, a, b) for a, b in zip(points, points[1:]))


# The least place class that stands for a municipality where the extract
# has no boundaries: a village.
PLACE_AREA_CLASS = rules.PLACE_CLASSES["village"]

# The admin_level whose boundaries name the municipalities' districts.
DISTRICT_LEVEL = "6"


class Municipalities:
    """The municipalities' outer rings, holes and districts; finds the one
    holding a point, or the nearest. An extract without municipal
    boundaries has one area per place node instead (see `places`)."""

    def __init__(self, extract, collector, report, caption):
        self.names, self.districts, self.rings, self.holes = [], [], [], []
        districts = []
        if collector.municipal_level is not None and int(collector.municipal_level) > int(DISTRICT_LEVEL):
            for rid, (members, tags) in sorted(extract.relations.items()):
                if (tags.get("boundary") == "administrative" and tags.get("admin_level") == DISTRICT_LEVEL
                        and collector.whole(members)):
                    rings = [collector.points(nodes) for nodes, _ in collector.rings(rid, members, ("outer", ""))]
                    districts.append((tags.get("name", "").strip(), rings))
        for _, name, rings, holes in collector.municipalities:
            probe = mean_point([p for ring in rings for p in ring[:-1]])
            district = next((d for d, outline in districts if any(inside(probe, r) for r in outline)), "")
            self.names.append(name)
            self.districts.append(district)
            self.rings.append(rings)
            self.holes.append(holes)
        borders = self.rings
        if not self.names:
            borders = self.places(extract, report, caption)
        self.grid = AreaGrid(list(zip(self.rings, self.holes)))
        ys = [p[1] for rings in borders for ring in rings for p in ring]
        self.flat = Flat((min(ys) + max(ys)) / 2 if ys else 0)
        self.borders = BorderIndex(borders, self.flat)

    def places(self, extract, report, caption):
        """Without municipal boundaries, one area per named place node
        inside the extract (within the file's bounds, when it gives them):
        the villages, towns and cities, else every named place; a point
        belongs to the nearest. Without any place, one area named after the
        atlas's caption holds everything (at the extract's centre). Answers
        each area's point as a ring of one point for the border index."""
        bounds = extract.bounds
        found = []
        for node_id, tags in sorted(extract.node_tags.items()):
            cls, name = rules.place_class(tags), tags.get("name", "").strip()
            x, y = extract.nodes[node_id]
            if cls is not None and name and (bounds is None or (bounds[0] <= x <= bounds[2]
                                                                and bounds[1] <= y <= bounds[3])):
                found.append((cls, name, (x, y)))
        settled = [place for place in found if place[0] >= PLACE_AREA_CLASS]
        chosen = settled or found
        for _, name, _ in chosen:
            self.names.append(name)
            self.districts.append("")
            self.rings.append([])
            self.holes.append([])
        if chosen:
            report.add("no municipal boundaries: streets filed under the nearest of %d places" % len(chosen))
            return [[[point, point]] for _, _, point in chosen]
        self.names.append(caption)
        self.districts.append("")
        self.rings.append([])
        self.holes.append([])
        report.add('no municipal boundaries nor places: one area "%s" covers the extract' % caption)
        x0, y0, x1, y1 = extract.nodes.box()
        centre = ((x0 + x1) // 2, (y0 + y1) // 2)
        return [[[centre, centre]]]

    def holding(self, point):
        """The index of the municipality holding the point, else None."""
        return self.grid.holding(point)

    def parts(self, points):
        """The municipalities holding a part of the line through `points`,
        in the order met: a step between two points is cut where it
        crosses a border, and each piece belongs to the municipality holding
        its middle."""
        found = []
        if len(points) < 2:
            return found
        rings = self.grid.rings_meeting(points.box())
        if not rings:
            # No step is cut: each piece's middle has the first one's holding.
            points = points[:2]
        for a, b in zip(points, points[1:]):
            cuts = self.grid.crossings(a, b, rings)
            for t0, t1 in zip(cuts, cuts[1:]):
                t = (t0 + t1) / 2
                area = self.holding((a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])))
                if area is not None and area not in found:
                    found.append(area)
        return found

    def nearest(self, point):
        """The index of the municipality holding the point, else of the one
        whose border is nearest."""
        found = self.holding(point)
        return found if found is not None else self.borders.nearest(point)


# The usual abbreviations of a street name's words, at a word's end ("str."
# for "strasse"), and the spellings that stand for one word.
ABBREVIATIONS = [(re.compile(r"str\.?$|strasse$"), "strasse"), (re.compile(r"gass$"), "gasse"),
                 (re.compile(r"pl\.$"), "platz"), (re.compile(r"^st\.$"), "sankt")]
GENERIC_ENDING = "strasse"  # "Rotenboden" names the "Rotenbodenstrasse"
JOIN_METRES = 100  # an address joins a road of its street's name this near in another municipality


def street_key(name):
    """The form a street name is joined by: lower case, "ß" as "ss", the
    usual abbreviations written out, without spaces, hyphens, dots or
    apostrophes, and without a closing "strasse" ("Benderer Strasse",
    "Bendererstrasse", "Bendererstr." and "Benderer" are alike)."""
    words = re.split(r"[\s\-']+", name.casefold().replace("ß", "ss").strip())
    for pattern, full in ABBREVIATIONS:
        words = [pattern.sub(full, w) for w in words]
    key = "".join(words).replace(".", "")
    return key[:-len(GENERIC_ENDING)] if key.endswith(GENERIC_ENDING) and len(key) > len(GENERIC_ENDING) else key


COUNTRY_PREFIX = re.compile(r"[A-Z]{1,3}-(?=\w)")


def postcode_of(text):
    """The postcode of an "addr:postcode" value, else None (an empty one)."""
    text = text.strip()
    prefix = COUNTRY_PREFIX.match(text)
    return text[prefix.end():] if prefix else text or None


def most_common(values):
    """The value most of the non-empty values are (ties: the smallest); ""
    when there is none."""
    counts = {}
    for v in values:
        if v:
            counts[v] = counts.get(v, 0) + 1
    return min(counts, key=lambda v: (-counts[v], v)) if counts else ""


def index_words(indexer, relations):
    """Builds the NAME words index of each relation file through one
    process of ambrel-dev (its "batch" runs each line as if started
    alone); a failing line raises CalledProcessError with its status, after
    the tool's error text."""
    escape = str.maketrans({"\\": "\\\\", "\t": "\\t", "\n": "\\n"})
    lines = "".join("\t".join(("ttr-index", path.translate(escape), "NAME", WORDS_INDEX)) + "\n" for path in relations)
    command = [indexer, "batch", "-"]
    done = subprocess.run(command, input=lines.encode("utf-8"), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    errors = done.stderr.decode("utf-8", "replace").splitlines()
    ends = [line for line in errors if re.fullmatch(r"end -?\d+", line)]
    if done.returncode != 0 or len(ends) != len(relations):
        sys.stderr.writelines(line + "\n" for line in errors if line not in ends)
        status = next((int(line[4:]) for line in ends if line != "end 0"), done.returncode or 1)
        raise subprocess.CalledProcessError(status, command)


class SearchData:
    def __init__(self, extract, collector, entities, report, caption):
        self.report = report
        self.places = Municipalities(extract, collector, report, caption)
        self.streets = self.number_streets(entities)
        self.street_row = {(s["name"], s["area"]): row for row, s in enumerate(self.streets)}
        self.keyed_rows = {}  # street_key -> [row], of the rows with edges of their own: those take addresses
        for row, street in enumerate(self.streets):
            if street["entities"]:
                self.keyed_rows.setdefault(street_key(street["name"]), []).append(row)
        self.cities, self.pois = self.number_icons(entities)
        self.attach_addresses(extract)
        self.postcodes = self.collect_postcodes(extract)

    def number_streets(self, entities):
        """The street rows, one per (name, municipality). An edge's home is
        the municipality holding its middle point (else the nearest); its
        house numbers are those of its home's row ("entities"). An edge that
        crosses municipal boundaries is listed too ("passing") under each
        other municipality holding a part of it, so that a search in any of
        them finds the street there; the routing graph keeps it whole, so
        route lengths stay."""
        rows = {}  # (name, area) -> (home edges, edges passing through), each in entity order
        nearest = crossing = 0
        for e in entities:
            if e["category"] != rules.ROADS or not e["name"]:
                continue
            e["flags"] |= ROW_FLAG
            middle = e["points"][len(e["points"]) // 2]
            home = self.places.holding(middle)
            if home is None:
                home = self.places.nearest(middle)
                nearest += 1
            rows.setdefault((e["name"], home), ([], []))[0].append(e)
            others = [area for area in self.places.parts(e["points"]) if area != home]
            crossing += bool(others)
            for area in others:
                rows.setdefault((e["name"], area), ([], []))[1].append(e)
        self.report.add("street edges outside every municipality, given the nearest: %d" % nearest)
        self.report.add("street edges across municipal boundaries, listed in each: %d" % crossing)
        return [{"name": name, "area": area, "number": most_common([e["ref"] for e in home + passing]),
                 "entities": home, "passing": passing} for (name, area), (home, passing) in sorted(rows.items())]

    def number_icons(self, entities):
        cities, pois = [], []
        for e in entities:
            if e["category"] == rules.PLACES:
                cities.append({"name": e["name"], "area": self.places.nearest(e["points"][0]), "entity": e})
            elif e["category"] == rules.POIS:
                x, y = e["points"][0]
                pois.append({"name": e["name"] or CAPTIONS[e["class"]], "label": e["name"],
                             "type": e["class"], "x": x, "y": y,
                             "area": self.places.nearest(e["points"][0]), "entity": e})
        return cities, pois

    def row_distance(self, row, point):
        """Metres from the point to the nearest edge of the street row."""
        return min(self.places.flat.to_line(point, e["points"]) for e in self.streets[row]["entities"])

    def join(self, street, point):
        """(street row, kind of join) of an address or postcode naming
        `street` at `point`, among the rows with edges of their own (a row
        that only lists edges passing through takes no addresses): the row
        of that name in the municipality holding the point ("by name"), else the nearest row of its
        municipality alike by street_key ("normalised"), else the nearest
        row alike by street_key whose road passes within JOIN_METRES
        ("nearby"); (None, None) when none is."""
        area = self.places.nearest(point)
        row = self.street_row.get((street, area))
        if row is not None and self.streets[row]["entities"]:
            return row, "by name"
        alike = self.keyed_rows.get(street_key(street), [])
        own = [r for r in alike if self.streets[r]["area"] == area]
        if own:
            return min(own, key=lambda r: (self.row_distance(r, point), r)), "normalised"
        near = [(self.row_distance(r, point), r) for r in alike if self.row_near(r, point)]
        near = [(d, r) for d, r in near if d <= JOIN_METRES]
        return (min(near)[1], "nearby") if near else (None, None)

    def row_near(self, row, point):
        """Whether the point lies within JOIN_METRES of the row's box."""
        box = self.streets[row].get("box")
        if box is None:
            xs = [p[0] for e in self.streets[row]["entities"] for p in e["points"]]
            ys = [p[1] for e in self.streets[row]["entities"] for p in e["points"]]
            box = self.streets[row]["box"] = (min(xs), min(ys), max(xs), max(ys))
        dx = JOIN_METRES / self.places.flat.east
        dy = JOIN_METRES / self.places.flat.north
        return box[0] - dx <= point[0] <= box[2] + dx and box[1] - dy <= point[1] <= box[3] + dy

    def attach_addresses(self, extract):
        """Gives the edges their house-number texts, points and flag; an
        address whose street no road bears (see join) is left out and
        listed in the report."""
        def address(tags):
            return "addr:street" in tags and "addr:housenumber" in tags
        # The objects with addresses picked before they are sorted: they are a few of all.
        objects = [(tags, [extract.nodes[node_id]], "node", node_id)
                   for node_id, tags in sorted((i, t) for i, t in extract.node_tags.items() if address(t))]
        objects += [(tags, extract.nodes.points(refs[:-1]), "way", way_id)
                    for way_id, (refs, tags) in sorted((i, w) for i, w in extract.ways.items() if address(w[1]))
                    if len(refs) > 3 and refs[0] == refs[-1]]
        addresses, joins, left_out = {}, {"by name": 0, "normalised": 0, "nearby": 0}, []
        for tags, points, kind, osm_id in objects:
            street, number = tags.get("addr:street", "").strip(), tags.get("addr:housenumber", "").strip()
            if not street or not number:
                continue
            point = mean_point(points)
            row, how = self.join(street, point)
            if row is None:
                left_out.append('address left out, no road bears its street: "%s" %s (%s %d)' %
                                (street, number, kind, osm_id))
                continue
            joins[how] += 1
            addresses.setdefault(row, []).append((number, point))
        count = 0
        for row, listed in addresses.items():
            count += house_numbers.number_street(self.streets[row]["entities"], listed, self.places.flat.to_line)
        edges = [e for s in self.streets for e in s["entities"] if "house" in e]
        for e in edges:
            e["flags"] |= HOUSE_FLAG
        self.report.add("house numbers on street edges: %d on %d edges" % (count, len(edges)))
        self.report.add("addresses joined to their street: %d by name, %d normalised in their municipality, "
                        "%d normalised within %d m; %d left out" % (
                            joins["by name"], joins["normalised"], joins["nearby"], JOIN_METRES, len(left_out)))
        for line in left_out:
            self.report.add(line)

    def collect_postcodes(self, extract):
        """The postcodes with their positions and bound street rows."""
        objects = [(tags, [extract.nodes[node_id]])
                   for node_id, tags in sorted((i, t) for i, t in extract.node_tags.items() if "addr:postcode" in t)]
        for _, (refs, tags) in sorted((i, w) for i, w in extract.ways.items() if "addr:postcode" in w[1]):
            if refs:
                ring = refs[:-1] if len(refs) > 1 and refs[0] == refs[-1] else refs
                objects.append((tags, extract.nodes.points(ring)))
        found = {}
        for tags, points in objects:
            code = postcode_of(tags["addr:postcode"])
            if code is None:
                self.report.add("postcode dropped: %r is empty" % tags["addr:postcode"])
                continue
            point = mean_point(points)
            entry = found.setdefault(code, {"points": [], "streets": set()})
            entry["points"].append(point)
            row, _ = self.join(tags.get("addr:street", "").strip(), point)
            if row is not None:
                entry["streets"].add(row)
        postcodes = []
        # Those binding no street last: the binding table cannot hold an
        # empty list before a bound postcode.
        for code, entry in sorted(found.items(), key=lambda item: (not item[1]["streets"], item[0])):
            x, y = mean_point(entry["points"])
            postcodes.append({"name": code, "x": x, "y": y, "streets": sorted(entry["streets"])})
        return postcodes

    def truth(self):
        """The map data in make_search_db.py's JSON form. Every table starts
        with an empty record (EMPTY_ROWS): a map entity without a record of
        its own reads row 0 of its category's table, which so names nothing.
        The records gathered here follow from row 1, so each reference to
        one is its index here plus one."""
        def ids(e):
            return [e["plot"], e["entity"]]
        return {
            "positions": "xy",
            "street_towns": True,
            "lookup_columns": True,
            "categories": {"street": TABLE_IDS["street"], "city": TABLE_IDS["city"], "poi": TABLE_IDS["poi"]},
            "areas": [EMPTY_ROWS["area"]] + [{"name": n, "district": d}
                                             for n, d in zip(self.places.names, self.places.districts)],
            "streets": [EMPTY_ROWS["street"]] + [{"name": s["name"], "area": s["area"] + 1, "number": s["number"],
                                                  "edges": [ids(e) for e in s["entities"]],
                                                  "passing": [ids(e) for e in s["passing"]]} for s in self.streets],
            "cities": [EMPTY_ROWS["city"]] + [{"name": c["name"], "area": c["area"] + 1, "entity": ids(c["entity"])}
                                              for c in self.cities],
            "pois": [EMPTY_ROWS["poi"]] + [{k: p[k] for k in ("name", "label", "type", "x", "y")} |
                                           {"area": p["area"] + 1, "entity": ids(p["entity"])} for p in self.pois],
            "postcodes": [EMPTY_ROWS["postcode"]] + [p | {"streets": [row + 1 for row in p["streets"]]}
                                                     for p in self.postcodes] if self.postcodes else [],
            "house": [{"plot": e["plot"], "entity": e["entity"], "texts": e["house"]}
                      for s in self.streets for e in s["entities"] if "house" in e],
            "house_points": [{"plot": e["plot"], "entity": e["entity"], "number": number, "x": x, "y": y}
                             for s in self.streets for e in s["entities"]
                             for number, (x, y) in sorted(e.get("house_points", {}).items())],
        }

    def write(self, folder, config_path, stamp, indexer=None):
        """Writes the map folder's search files and the configuration; with
        `indexer` (the path of ambrel-dev) also the NAME words index of every
        relation file written (a small extract may have no postcodes, and
        then no postcode table)."""
        make_search_db.write_database(folder, self.truth(), stamp)
        relations = [path for path in (os.path.join(folder, table + ".ttr") for table in INDEXED)
                     if os.path.exists(path)]
        if indexer and relations:
            index_words(indexer, relations)
        with open(config_path, "w") as f:
            f.write(make_search_db.dbs_config(codes(), TABLE_IDS, positions="xy", lookups=True,
                                            city_areas=True, street_towns=True))
