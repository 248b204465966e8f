"""Which map category and class an OpenStreetMap element becomes.

Each category's rule applies on its own (a school building is a building
and a POI); within a category the first class listed wins. A rule answers
the class, or None when the element is not of the category.
"""

ROADS, PATHS, RAIL, WATERWAYS, BORDERS = 1, 2, 3, 4, 5
FOREST, LAND_USE, BUILDINGS, WATER = 11, 12, 13, 14
POIS, PLACES = 10, 21

# Roads and places are numbered by importance, the most important highest: the
# renderer draws a category's classes in ascending order (the highest on top)
# and labels them from the highest down.
# A link road (a ramp or connector) takes the class of its road.
ROAD_CLASSES = {"service": 0, "living_street": 1, "residential": 2, "unclassified": 3, "road": 3, "tertiary": 4,
                "tertiary_link": 4, "secondary": 5, "secondary_link": 5, "primary": 6, "primary_link": 6,
                "trunk": 7, "trunk_link": 7, "motorway": 8, "motorway_link": 8}
PATH_CLASSES = {"track": 0, "footway": 1, "path": 1, "bridleway": 1, "cycleway": 2, "steps": 3, "pedestrian": 4}
WATERWAY_CLASSES = {"river": 0, "canal": 0, "stream": 1, "drain": 2, "ditch": 2}
RAIL_CLASSES = {"rail": 0, "narrow_gauge": 1, "light_rail": 2, "subway": 3, "tram": 4, "monorail": 5,
                "funicular": 6}
PLACE_CLASSES = {"locality": 0, "hamlet": 1, "suburb": 1, "village": 2, "town": 3, "city": 4}

# POI classes in order: (class, key, values or None for any value, caption).
# A POI's class is its kind's id in the search's code tables.
POI_RULES = [
    (1, "amenity", {"fuel"}, "Fuel station"),
    (2, "amenity", {"parking"}, "Parking"),
    (3, "amenity", {"restaurant", "cafe", "fast_food", "pub", "bar", "biergarten"}, "Food and drink"),
    (4, "tourism", {"hotel", "hostel", "guest_house", "alpine_hut", "camp_site", "motel"}, "Lodging"),
    (5, "shop", None, "Shop"),
    (6, "amenity", {"place_of_worship"}, "Place of worship"),
    (7, "amenity", {"school", "kindergarten", "college", "university", "preschool"}, "Education"),
    (8, "amenity", {"post_office"}, "Post office"),
    (9, "amenity", {"bank", "atm"}, "Bank"),
    (10, "amenity", {"hospital", "doctors", "pharmacy", "dentist", "clinic"}, "Health"),
    (11, "amenity", {"police", "fire_station", "townhall", "public_building", "courthouse"}, "Public service"),
    (12, "tourism", {"museum", "attraction", "viewpoint", "information", "artwork", "zoo"}, "Tourism"),
]


def _highway(tags, classes):
    if tags.get("area") == "yes":
        return None
    return classes.get(tags.get("highway"))


def road_class(tags):
    return _highway(tags, ROAD_CLASSES)


def path_class(tags):
    return _highway(tags, PATH_CLASSES)


def rail_class(tags):
    return RAIL_CLASSES.get(tags.get("railway"))


def waterway_class(tags):
    return WATERWAY_CLASSES.get(tags.get("waterway"))


def water_class(tags):
    if (tags.get("natural") == "water" or tags.get("waterway") == "riverbank"
            or tags.get("landuse") in ("reservoir", "basin")):
        return 0
    return None


def forest_class(tags):
    if tags.get("landuse") == "forest":
        return 0
    return {"wood": 1, "scrub": 2}.get(tags.get("natural"))


def land_use_class(tags):
    landuse = tags.get("landuse")
    if landuse == "residential":
        return 0
    if landuse in ("industrial", "commercial", "retail"):
        return 1
    if landuse in ("farmland", "meadow", "farmyard", "vineyard", "orchard", "allotments", "grass"):
        return 2
    if landuse == "cemetery" or tags.get("amenity") == "grave_yard":
        return 3
    if "leisure" in tags:
        return 4
    if landuse is not None:
        return 5
    return None


def building_class(tags):
    building = tags.get("building")
    return 0 if building is not None and building != "no" else None


def poi_class(tags):
    for cls, key, values, _ in POI_RULES:
        value = tags.get(key)
        if value is not None and (values is None or value in values):
            return cls
    return None


def place_class(tags):
    return PLACE_CLASSES.get(tags.get("place"))


def population(tags):
    text = tags.get("population", "").strip()
    return int(text) if text.isdigit() else 0


def main_place(node_tags):
    """The node id of the extract's main named place: the highest place
    class, then a capital, then the largest population, then the smallest
    id; None when the extract has no named place."""
    ranked = [(-PLACE_CLASSES[tags["place"]], tags.get("capital") != "yes", -population(tags), node_id)
              for node_id, tags in node_tags.items()
              if tags.get("place") in PLACE_CLASSES and tags.get("name", "").strip()]
    return min(ranked)[3] if ranked else None


# Line categories of whole ways (roads are cut at junctions apart).
WAY_LINES = [(PATHS, path_class), (RAIL, rail_class), (WATERWAYS, waterway_class)]
AREAS = [(WATER, water_class), (FOREST, forest_class), (LAND_USE, land_use_class), (BUILDINGS, building_class)]

# The keys whose value chooses the class of a way (of a node for "place"),
# with the rules that read them: a value that none of them takes is dropped.
CLASS_KEYS = [("highway", "way", (road_class, path_class)), ("railway", "way", (rail_class,)),
              ("waterway", "way", (waterway_class, water_class)), ("place", "node", (place_class,))]


def dropped(kind, tags):
    """The (key, value) pairs of an element's class keys that no rule takes."""
    return [(key, tags[key]) for key, owner, rules in CLASS_KEYS
            if owner == kind and key in tags and all(rule(tags) is None for rule in rules)]
