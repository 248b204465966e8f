#!/usr/bin/python3
"""An independent census of an OpenStreetMap extract by the sample atlas's
rules: reads the bzip2 OSM XML itself, cuts roads at junctions and at
barriers closed to cars, and assembles
multipolygon rings on its own, and prints per (category, class) the count
and the sorted OSM ids:

  C K COUNT ID ID ...     ID: "node:N", "way:W", "relation:R", and for road
                          edges "way:W:FIRST:LAST"

usage: osm_census.py OSM_FILE

As a module: census(path) -> {(category, class): [element, ...]} with each
element (id text, points in ms of arc as the atlas stores them: rounded,
consecutive repeats dropped, rings without the closing point).
"""
import bz2
import sys
import xml.etree.ElementTree as ET


def milli_arc(text):
    """floor(degrees x 3,600,000 + 0.5) of a decimal text, in integers."""
    negative = text.startswith("-")
    whole, _, fraction = text.lstrip("+-").partition(".")
    fraction = (fraction + "0" * 12)[:12]
    scaled = (int(whole or "0") * 10 ** 12 + int(fraction)) * 3600000  # units of 1e-12 ms
    if negative:
        scaled = -scaled
    return (scaled + 5 * 10 ** 11) // 10 ** 12


def read(path):
    nodes, node_tags, ways, relations = {}, {}, {}, {}
    with bz2.open(path, "rb") as stream:
        for _, el in ET.iterparse(stream):
            if el.tag == "node":
                nodes[el.get("id")] = (milli_arc(el.get("lon")), milli_arc(el.get("lat")))
                tags = {t.get("k"): t.get("v") for t in el.iter("tag")}
                if tags:
                    node_tags[el.get("id")] = tags
                el.clear()
            elif el.tag == "way":
                ways[el.get("id")] = ([n.get("ref") for n in el.iter("nd")],
                                      {t.get("k"): t.get("v") for t in el.iter("tag")})
                el.clear()
            elif el.tag == "relation":
                relations[el.get("id")] = ([(m.get("type"), m.get("ref"), m.get("role")) for m in el.iter("member")],
                                           {t.get("k"): t.get("v") for t in el.iter("tag")})
                el.clear()
    return nodes, node_tags, ways, relations


def first_match(table, tags):
    for cls, test in table:
        if test(tags):
            return cls
    return None


def value_in(key, *values):
    return lambda t: t.get(key) in values


NOT_AREA = lambda t: t.get("area") != "yes"  # noqa: E731
ROAD = [(8, value_in("highway", "motorway", "motorway_link")), (7, value_in("highway", "trunk", "trunk_link")),
        (6, value_in("highway", "primary", "primary_link")), (5, value_in("highway", "secondary", "secondary_link")),
        (4, value_in("highway", "tertiary", "tertiary_link")), (3, value_in("highway", "unclassified", "road")),
        (2, value_in("highway", "residential")), (1, value_in("highway", "living_street")),
        (0, value_in("highway", "service"))]
PATH = [(0, value_in("highway", "track")), (1, value_in("highway", "footway", "path", "bridleway")),
        (2, value_in("highway", "cycleway")), (3, value_in("highway", "steps")),
        (4, value_in("highway", "pedestrian"))]
RAIL = [(k, value_in("railway", v)) for k, v in enumerate(("rail", "narrow_gauge", "light_rail", "subway", "tram",
                                                          "monorail", "funicular"))]
WATERWAY = [(0, value_in("waterway", "river", "canal")), (1, value_in("waterway", "stream")),
            (2, value_in("waterway", "drain", "ditch"))]
WATER = [(0, lambda t: t.get("natural") == "water" or t.get("waterway") == "riverbank"
          or t.get("landuse") in ("reservoir", "basin"))]
FOREST = [(0, value_in("landuse", "forest")), (1, value_in("natural", "wood")), (2, value_in("natural", "scrub"))]
LAND_USE = [(0, value_in("landuse", "residential")), (1, value_in("landuse", "industrial", "commercial", "retail")),
            (2, value_in("landuse", "farmland", "meadow", "farmyard", "vineyard", "orchard", "allotments", "grass")),
            (3, lambda t: t.get("landuse") == "cemetery" or t.get("amenity") == "grave_yard"),
            (4, lambda t: "leisure" in t), (5, lambda t: "landuse" in t)]
BUILDING = [(0, lambda t: t.get("building", "no") != "no")]
POI = [(1, value_in("amenity", "fuel")), (2, value_in("amenity", "parking")),
       (3, value_in("amenity", "restaurant", "cafe", "fast_food", "pub", "bar", "biergarten")),
       (4, value_in("tourism", "hotel", "hostel", "guest_house", "alpine_hut", "camp_site", "motel")),
       (5, lambda t: "shop" in t), (6, value_in("amenity", "place_of_worship")),
       (7, value_in("amenity", "school", "kindergarten", "college", "university", "preschool")),
       (8, value_in("amenity", "post_office")), (9, value_in("amenity", "bank", "atm")),
       (10, value_in("amenity", "hospital", "doctors", "pharmacy", "dentist", "clinic")),
       (11, value_in("amenity", "police", "fire_station", "townhall", "public_building", "courthouse")),
       (12, value_in("tourism", "museum", "attraction", "viewpoint", "information", "artwork", "zoo"))]
PLACE = [(4, value_in("place", "city")), (3, value_in("place", "town")), (2, value_in("place", "village")),
         (1, value_in("place", "hamlet", "suburb")),
         (0, value_in("place", "locality"))]
AREA_CATEGORIES = [(11, FOREST), (12, LAND_USE), (13, BUILDING), (14, WATER)]
# Barriers a car cannot pass unless the node's access tags let it; gates
# that those tags close to cars (no, private, agricultural, forestry).
SOLID_BARRIERS = {"bollard", "block", "cycle_barrier", "jersey_barrier", "log", "chain", "stile", "turnstile",
                  "full-height_turnstile", "kissing_gate", "bus_trap", "sump_buster", "motorcycle_barrier"}
GATE_BARRIERS = {"gate", "lift_gate", "swing_gate", "sliding_gate"}


def car_access(tags):
    """The access value that applies to a car: motorcar, else motor_vehicle,
    else vehicle, else access."""
    for key in ("motorcar", "motor_vehicle", "vehicle", "access"):
        if key in tags:
            return tags[key]
    return None


def closed_to_cars(node_tags):
    kind, access = node_tags.get("barrier"), car_access(node_tags)
    if kind in SOLID_BARRIERS:
        return access not in ("yes", "permissive", "designated", "destination")
    return kind in GATE_BARRIERS and access in ("no", "private", "agricultural", "forestry")


def squeeze(points, ring):
    out = [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]
    if ring and len(out) > 1 and out[-1] == out[0]:
        out = out[:-1]
    return out


def assemble(way_lists):
    """Rings from lists of node ids, joined at shared ends; open leftovers
    are dropped."""
    pending = [list(w) for w in way_lists]
    rings = []
    while pending:
        ring = pending.pop(0)
        grown = True
        while ring[0] != ring[-1] and grown:
            grown = False
            for other in pending:
                if ring[-1] in (other[0], other[-1]):
                    ring.extend(other[1:] if other[0] == ring[-1] else list(reversed(other))[1:])
                    pending.remove(other)
                    grown = True
                    break
        if ring[0] == ring[-1]:
            rings.append(ring)
    return rings


def even_odd(point, ring):
    x, y = point
    hits = 0
    for i in range(len(ring) - 1):
        (ax, ay), (bx, by) = ring[i], ring[i + 1]
        if (ay > y) != (by > y) and x < ax + (bx - ax) * (y - ay) / (by - ay):
            hits += 1
    return hits % 2 == 1


def census(path, data=None):
    """The census of the extract at `path`, or of its `read` result."""
    nodes, node_tags, ways, relations = data or read(path)
    out = {}

    def put(category, cls, ident, refs=None, points=None, ring=False, need=2):
        pts = squeeze(points if points is not None else [nodes[r] for r in refs], ring)
        if len(pts) >= need:
            out.setdefault((category, cls), []).append((ident, pts))

    by_id = sorted(ways, key=int)
    roads = {w: first_match(ROAD, ways[w][1]) for w in by_id if NOT_AREA(ways[w][1])}
    roads = {w: c for w, c in roads.items() if c is not None}
    seen = {}
    for w in roads:
        for r in ways[w][0]:
            seen[r] = seen.get(r, 0) + 1
    for r, tags in node_tags.items():
        if r in seen and closed_to_cars(tags):
            seen[r] += 1  # a cut as at a junction
    for w, cls in roads.items():
        refs = ways[w][0]
        start = 0
        for i in range(1, len(refs)):
            if i == len(refs) - 1 or seen[refs[i]] > 1:
                put(1, cls, "way:%s:%s:%s" % (w, refs[start], refs[i]), refs[start:i + 1])
                start = i
    for w in by_id:
        refs, tags = ways[w]
        for category, table in ((2, PATH), (3, RAIL), (4, WATERWAY)):
            if category == 2 and not NOT_AREA(tags):
                continue
            cls = first_match(table, tags)
            if cls is not None:
                put(category, cls, "way:" + w, refs)
        if refs[0] == refs[-1]:
            for category, table in AREA_CATEGORIES:
                cls = first_match(table, tags)
                if cls is not None:
                    put(category, cls, "way:" + w, refs, ring=True, need=3)
    for r in sorted(relations, key=int):
        members, tags = relations[r]
        if tags.get("type") != "multipolygon":
            continue
        outers = [ref for kind, ref, role in members if kind == "way" and role in ("outer", "") and ref in ways]
        for category, table in AREA_CATEGORIES:
            cls = first_match(table, tags)
            if cls is None:
                continue
            for ring in assemble([ways[w][0] for w in outers]):
                if any(ways[w][0] == ring for w in outers if first_match(table, ways[w][1]) is not None):
                    continue
                put(category, cls, "relation:" + r, ring, ring=True, need=3)
    # Borders: the country's ways, then its municipalities' (whole in the
    # extract, centred inside the country off its outline).
    border = {}
    country = [r for r, (m, t) in relations.items() if t.get("boundary") == "administrative"
               and t.get("admin_level") == "2" and t.get("name") == "Liechtenstein"]
    outline_rings, outline_nodes = [], set()
    for r in country:
        for kind, ref, role in relations[r][0]:
            if kind == "way" and ref in ways:
                border[ref] = 0
        for ring in assemble([ways[ref][0] for kind, ref, role in relations[r][0]
                              if kind == "way" and ref in ways and role in ("outer", "")]):
            outline_rings.append([nodes[n] for n in ring])
            outline_nodes.update(ring)
    for r, (members, tags) in relations.items():
        if tags.get("boundary") != "administrative" or tags.get("admin_level") != "8":
            continue
        member_ways = [ref for kind, ref, _ in members if kind == "way"]
        if any(w not in ways for w in member_ways):
            continue
        off = [nodes[n] for w in member_ways for n in ways[w][0] if n not in outline_nodes]
        if not off:
            continue
        centre = (sum(p[0] for p in off) / len(off), sum(p[1] for p in off) / len(off))
        if any(even_odd(centre, ring) for ring in outline_rings):
            for w in member_ways:
                border.setdefault(w, 1)
    for w, cls in border.items():
        put(5, cls, "way:" + w, ways[w][0])
    # Icons.
    for n in sorted(node_tags, key=int):
        cls = first_match(POI, node_tags[n])
        if cls is not None:
            put(10, cls, "node:" + n, points=[nodes[n]], need=1)
    for w in by_id:
        refs, tags = ways[w]
        cls = first_match(POI, tags)
        if cls is not None and refs[0] == refs[-1]:
            pts = [nodes[r] for r in refs[:-1]]
            k = len(pts)
            mean = ((2 * sum(p[0] for p in pts) + k) // (2 * k), (2 * sum(p[1] for p in pts) + k) // (2 * k))
            put(10, cls, "way:" + w, points=[mean], need=1)
    for n in sorted(node_tags, key=int):
        cls = first_match(PLACE, node_tags[n])
        if cls is not None:
            put(21, cls, "node:" + n, points=[nodes[n]], need=1)
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for (category, cls), elements in sorted(census(argv[1]).items()):
        ids = sorted(ident for ident, _ in elements)
        print(category, cls, len(ids), " ".join(ids))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
