"""The names of the sample's search lists, read from the extract on its own:
the census's elements (osm_census.py) placed in the municipalities by
python3-shapely, and found by sqlite3's FTS5 over names folded by the
wide collation table's second transcription (tests/query/collate_table.py;
FTS5's own folding of diacritics differs from the system's).

As a module: Names(osm_path, collate_table_path) with
  rows[kind]       kind "area", "city", "street", "poi": [(name, municipality)]
  pois             [(name, municipality, category caption)]
  category_texts(captions) -> the expected texts of the POI list under those
                   categories, sorted
  find(kind, prefix) -> the expected texts of the list, sorted
  municipality_of(point) -> the municipality's name (else the nearest's)
  edges            {(street name, municipality): [edge id text, ...]}
  edge_points      {edge id text: points}
  addresses        [(street, number, municipality, point)] of the objects
                   with "addr:street" and "addr:housenumber" (a closed way
                   at the mean of its ring's nodes)
  postcode_objects() -> (tags, points) of the objects with "addr:postcode"
  nearest_edge(address) -> the edge id of the address's street row nearest
                   to it (local flat metres), None when it has no row
"""
import contextlib
import io
import math
import re
import sqlite3

from shapely.geometry import LineString, Point
from shapely.ops import polygonize, unary_union

import osm_census

CAPTIONS = [None, "Fuel station", "Parking", "Food and drink", "Lodging", "Shop", "Place of worship", "Education",
            "Post office", "Bank", "Health", "Public service", "Tourism"]


METRES_PER_MS = 40007863.0 / (360 * 3600000)


def street_fold(name):
    """A street name folded for joining an address to its road."""
    text = name.casefold().replace("ß", "ss")
    text = re.sub(r"str\.?(?=$|\s|-)", "strasse", text)
    text = re.sub(r"gass(?=$|\s|-)", "gasse", text)
    text = re.sub(r"[\s\-'.]", "", text)
    return text[:-7] if text.endswith("strasse") and len(text) > 7 else text


def load_fold(path):
    scope = {}
    with contextlib.redirect_stdout(io.StringIO()):
        exec(open(path).read(), scope)
    table = scope["fold"]
    return lambda text: "".join(table.get(ord(ch), " ") if ord(ch) < 0x500 else " " for ch in text)


def first_text(tags, keys):
    for key in keys:
        value = tags.get(key, "").strip()
        if value:
            return value
    return ""


def list_texts(found, poi):
    """The sorted texts of a list of {name: municipalities}: "name (k)" for
    k > 1 municipalities; else a POI's name, ", " and its municipality,
    the name alone when both are equal (the details skip a text equal to
    the name)."""
    texts = []
    for name, places in found.items():
        place = next(iter(places))
        if len(places) > 1:
            texts.append("%s (%d)" % (name, len(places)))
        elif poi and place != name:
            texts.append(name + ", " + place)
        else:
            texts.append(name)
    return sorted(texts)


class Names:
    def __init__(self, osm_path, collate_path):
        data = osm_census.read(osm_path)
        self.nodes, self.node_tags, self.ways, self.relations = data
        self.fold = load_fold(collate_path)
        self.places = self.municipalities()
        self.rows = {"area": [(name, name) for name, _, _ in self.places]}
        elements = osm_census.census(osm_path, data)
        self.edges, self.edge_points = {}, {}
        # (name, municipality) -> the edges homed in another municipality
        # that pass through this one too, which its row lists as well.
        self.passing = {}
        for cls in range(7):
            for ident, points in elements.get((1, cls), []):
                self.edge_points[ident] = points
                name = first_text(self.ways[ident.split(":")[1]][1], ("name",))
                if name:
                    where = self.municipality_of(points[len(points) // 2])
                    self.edges.setdefault((name, where), []).append(ident)
                    for other in self.crossed(points):
                        if other != where:
                            self.passing.setdefault((name, other), []).append(ident)
        self.rows["street"] = sorted(set(self.edges) | set(self.passing))
        self.rows["city"] = [(first_text(self.tags(ident), ("name",)), self.municipality_of(points[0]))
                             for cls in range(4) for ident, points in elements.get((21, cls), [])]
        self.pois = [(first_text(self.tags(ident), ("name", "brand", "operator")) or CAPTIONS[cls],
                      self.municipality_of(points[0]), CAPTIONS[cls])
                     for cls in range(1, 13) for ident, points in elements.get((10, cls), [])]
        self.rows["poi"] = [(name, place) for name, place, _ in self.pois]
        self.addresses = []
        for tags, points in self.objects():
            street, number = tags.get("addr:street", "").strip(), tags.get("addr:housenumber", "").strip()
            if street and number:
                x = sum(p[0] for p in points) / len(points)
                y = sum(p[1] for p in points) / len(points)
                self.addresses.append((street, number, self.municipality_of((x, y)), (x, y)))
        self.db = sqlite3.connect(":memory:")
        self.db.execute("CREATE VIRTUAL TABLE names USING fts5(folded, kind UNINDEXED, name UNINDEXED, "
                        "place UNINDEXED)")
        for kind, rows in self.rows.items():
            self.db.executemany("INSERT INTO names VALUES (?, ?, ?, ?)",
                                [(self.fold(name), kind, name, place) for name, place in rows])

    def tags(self, ident):
        kind, number = ident.split(":")[:2]
        return self.node_tags[number] if kind == "node" else self.ways[number][1]

    def polygon(self, members, roles):
        lines = [[self.nodes[n] for n in self.ways[str(ref)][0]] for kind, ref, role in members
                 if kind == "way" and (role or "") in roles]
        return unary_union(list(polygonize(lines)))

    def area(self, members):
        return self.polygon(members, ("outer", "")).difference(self.polygon(members, ("inner",)))

    def municipalities(self):
        """(name, district, polygon) of the level-8 boundaries held whole that
        lie in the country relation "Liechtenstein"."""
        def complete(members):
            return all(kind != "way" or str(ref) in self.ways for kind, ref, _ in members)
        boundaries = [(members, tags) for members, tags in self.relations.values()
                      if tags.get("boundary") == "administrative" and complete(members)]
        country = unary_union([self.area(m) for m, t in boundaries
                               if t.get("admin_level") == "2" and t.get("name") == "Liechtenstein"])
        districts = [(t.get("name"), self.area(m)) for m, t in boundaries if t.get("admin_level") == "6"]
        out = []
        for members, tags in boundaries:
            if tags.get("admin_level") != "8":
                continue
            shape = self.area(members)
            probe = shape.representative_point()
            if not country.buffer(1).contains(probe):
                continue
            district = [name for name, d in districts if d.contains(probe)]
            out.append((tags["name"], district[0] if district else "", shape))
        return sorted(out, key=lambda m: m[0])

    def crossed(self, points):
        """The municipalities holding a part of the line of some length."""
        line = LineString(points)
        return [name for name, _, shape in self.places if shape.intersection(line).length > 0]

    def municipality_of(self, point):
        p = Point(point)
        for name, _, shape in self.places:
            if shape.contains(p):
                return name
        return min(self.places, key=lambda m: m[2].distance(p))[0]

    def find(self, kind, prefix):
        """The texts the list of `kind` shows for the typed prefix: each
        distinct name once, "name (k)" when its rows lie in k > 1
        municipalities, a POI's name followed by ", " and its municipality
        (the details skip a text equal to the name)."""
        query = '"%s"*' % self.fold(prefix).strip().replace('"', '""')
        found = {}
        for name, place in self.db.execute("SELECT name, place FROM names WHERE names MATCH ? AND kind = ?",
                                           ("folded: " + query, kind)):
            found.setdefault(name, set()).add(place)
        return list_texts(found, kind == "poi")

    def category_texts(self, captions):
        """The texts of the POI list under the categories of `captions`."""
        found = {}
        for name, place, caption in self.pois:
            if caption in captions:
                found.setdefault(name, set()).add(place)
        return list_texts(found, True)

    def objects(self):
        """(tags, points) of the tagged nodes and closed ways (without the
        closing node)."""
        out = [(tags, [self.nodes[n]]) for n, tags in self.node_tags.items()]
        out += [(tags, [self.nodes[n] for n in refs[:-1]]) for refs, tags in self.ways.values()
                if len(refs) > 3 and refs[0] == refs[-1]]
        return out

    def postcode_objects(self):
        """(tags, points) of the objects carrying "addr:postcode"."""
        return [(tags, points) for tags, points in self.objects() if "addr:postcode" in tags]

    def joined_street(self, address):
        """The street name an address joins in its municipality: its own,
        else one alike once both are folded (case, "ß", spaces, hyphens,
        dots, "str."/"strasse", "gass"/"gasse", a closing "strasse"
        dropped), else one alike whose road passes within 100 m in another
        municipality, as (name, municipality); None when no road is alike."""
        street, number, place, point = address
        if (street, place) in self.edges:
            return street, place
        alike = [key for key in self.edges if street_fold(key[0]) == street_fold(street)]
        own = [key for key in alike if key[1] == place]
        if own:
            return min(own, key=lambda key: self.metres_to(key, point))
        near = [key for key in alike if self.metres_to(key, point) <= 100]
        return min(near, key=lambda key: self.metres_to(key, point)) if near else None

    def metres_to(self, key, point):
        """Metres from the point to the nearest edge of the street row `key`."""
        ident = self.nearest_edge((key[0], None, key[1], point))
        x, y = point
        east = math.cos(math.radians(y / 3600000.0)) * METRES_PER_MS
        best = float("inf")
        for (ax, ay), (bx, by) in zip(self.edge_points[ident], self.edge_points[ident][1:]):
            dx, dy = (bx - ax) * east, (by - ay) * METRES_PER_MS
            px, py = (x - ax) * east, (y - ay) * METRES_PER_MS
            length = dx * dx + dy * dy
            t = 0 if length == 0 else max(0, min(1, (px * dx + py * dy) / length))
            best = min(best, math.hypot(px - t * dx, py - t * dy))
        return best

    def nearest_edge(self, address):
        street, _, place, (x, y) = address
        if (street, place) not in self.edges:
            return None
        east = math.cos(math.radians(y / 3600000.0))

        def distance(points):
            best = float("inf")
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                dx, dy = (bx - ax) * east, by - ay
                length = dx * dx + dy * dy
                t = 0 if length == 0 else max(0, min(1, ((x - ax) * east * dx + (y - ay) * dy) / length))
                best = min(best, math.hypot((x - ax) * east - t * dx, y - ay - t * dy))
            return best
        return min(self.edges[(street, place)], key=lambda ident: distance(self.edge_points[ident]))
