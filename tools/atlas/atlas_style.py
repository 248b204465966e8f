"""The style of the compiled atlas: its categories with one main drawer per
class used, the text drawers of roads, places and POIs, and the icons.

Zooms are in scale units (the document's text; the reader multiplies by
1000). The whole country (about 66 at 800 x 480) shows the roads of classes
3-8, water, forest, the country border and the places; a town (4) shows
everything but the POIs, which a street's view adds kind by kind (POI_ZOOMS).

The night style is the day style with every colour replaced through NIGHT,
so that the two documents differ in their colours only.
"""
import copy

import osm_rules as rules
from speed_cameras import CATEGORY as CAMERAS

ALL = "maximum"
NEAR = "20"      # detail: shown up to zoom 20,000
LABELS = "8"     # street names: up to zoom 8,000
# POI icons and their labels, by kind id: the zoom up to which they show.
# The renderer draws every icon without placing it against the others, so
# each kind shows only while the sample's densest streets (Schaan, Vaduz,
# Triesen at 800 x 480) keep its icons from covering each other by more
# than a quarter: what a driver looks for (fuel, parking, health) up to
# 2,000; food, lodging, education, post offices and sights up to 1,600;
# places of worship, banks and public services up to 1,200; shops, the
# densest kind, at the closest view only (below 1,050). POIs a few metres
# apart (a cafe in a bakery, a node mapped twice) overlap at any zoom that
# shows them. A town's view (4,000) shows none, so none covers a street name.
POI_ZOOMS = {1: "2", 2: "2", 10: "2", 3: "1.6", 4: "1.6", 7: "1.6", 8: "1.6", 12: "1.6",
             6: "1.2", 9: "1.2", 11: "1.2", 5: "1.05"}
CACHE = "8,16384"
FONT = {"font_face": "DejaVu Sans", "font_style": "Book"}
# Text halos: an outline of 1.5 pixels (in 1/64 pixel) in the fill colour.
HALO = {"surround": "outline", "font_outline": 96, "vertical_align": "middle"}

# The page under the map; no road colour and no area fill equals it, so that
# every road stands out from what it crosses.
BACKGROUND = "F2EFE9"

# Roads: (colour, frame colour, width at zoom 1000, minimum width, zoom_max).
# Their frames are drawn at every zoom (the category's "frame_zoom").
ROADS = {8: ("E892A2", "A24B5C", 36, 3, ALL), 7: ("F9B29C", "A8664E", 33, 3, ALL),
         6: ("F7C36B", "A06B00", 30, 3, ALL), 5: ("FFE08A", "A08A30", 26, 3, ALL),
         4: ("FFFFB0", "909060", 22, 2, ALL), 3: ("FFFFFF", "808080", 18, 2, ALL),
         2: ("FFFFFF", "8C8C8C", 16, 1, NEAR), 1: ("EDEDED", "8C8C8C", 14, 1, NEAR),
         0: ("FFFFFF", "A0A0A0", 10, 1, NEAR)}
LINES = {rules.PATHS: ("B07050", 6, 1, NEAR), rules.RAIL: ("555555", 8, 1, NEAR),
         rules.WATERWAYS: ("7AA6E0", 12, 1, NEAR), rules.BORDERS: ("9E4C9E", 8, 1, NEAR)}
AREAS = {rules.WATER: ("AAD3F2", ALL), rules.FOREST: ("A8D08D", ALL), rules.LAND_USE: ("E6E1D6", NEAR),
         rules.BUILDINGS: ("D9C8B8", LABELS)}
FOREST_FILLS = {0: "A8D08D", 1: "B5D69A", 2: "C8DEB0"}
LAND_USE_FILLS = {0: "E8E0D8", 1: "E8D6DE", 2: "E6EFCF", 3: "C8DCC0", 4: "CDEBC5", 5: "E6E1D6"}
# POI icons by kind id: (symbol of third_party/map-symbols, colour). Both
# styles draw the same icon files, so each colour keeps a contrast of at
# least 3:1 with the night page (NIGHT_BACKGROUND) as well as with the white
# halo it stands on by day.
POI_ICONS = {1: ("fuel.svg", (200, 60, 60)), 2: ("parking.svg", (76, 103, 204)),
             3: ("restaurant.svg", (200, 110, 30)), 4: ("hotel.svg", (146, 81, 190)),
             5: ("supermarket.svg", (170, 90, 160)), 6: ("place_of_worship.svg", (110, 110, 110)),
             7: ("library.svg", (40, 130, 130)), 8: ("post_office.svg", (190, 150, 20)),
             9: ("bank.svg", (40, 130, 60)), 10: ("hospital.svg", (210, 40, 40)),
             11: ("town_hall.svg", (101, 101, 193)), 12: ("museum.svg", (162, 92, 46))}
CAMERA_COLOUR = (230, 0, 0)
PLACE_FONT = {4: 18, 3: 16, 2: 13, 1: 11, 0: 10}


def icon_name(category, cls):
    return "c%03d_%02d.png" % (category, cls)


def icons(used):
    """{file name: (symbol or None, colour or None)} of the icons the used
    classes draw: POIs their symbol in their colour, places their dot (towns
    and cities the larger one) in its own colours, speed cameras a square."""
    out = {icon_name(rules.POIS, k): POI_ICONS[k] for k in used.get(rules.POIS, ())}
    out.update({icon_name(rules.PLACES, k): ("place-6.svg" if k >= rules.PLACE_CLASSES["town"] else "place-4.svg",
                                            None) for k in used.get(rules.PLACES, ())})
    out.update({icon_name(CAMERAS, k): (None, CAMERA_COLOUR) for k in used.get(CAMERAS, ())})
    return out


def step(zoom_max, **values):
    out = {"zoom_min": "0", "zoom_max": zoom_max}
    out.update(values)
    return out


def line(colour, frame, width, minimum, zoom_max):
    return {"drawer_type": "line", "purpose": "main", "steps": [step(
        zoom_max, fill_color=colour, frame_color=frame, line_width=width, line_width_min=minimum,
        size_shrinking=40)]}


def area(colour, zoom_max):
    return {"drawer_type": "area", "purpose": "main", "steps": [step(zoom_max, fill_color=colour,
                                                                     frame_color=colour)]}


def text(purpose, zoom_max, size, **values):
    values = dict(FONT, font_size=size, font_size_min=size, size_shrinking=0, **HALO, **values)
    return {"drawer_type": "text", "purpose": purpose, "steps": [step(zoom_max, **values)]}


def icon(category, cls, zoom_max):
    return {"drawer_type": "icon", "purpose": "main", "steps": [step(zoom_max, filename=icon_name(category, cls))]}


def drawers(category, cls):
    if category == rules.ROADS:
        colour, frame, width, minimum, zoom_max = ROADS[cls]
        return [line(colour, frame, width, minimum, zoom_max),
                text("streetname", LABELS, 11, fill_color="FFFFFF", text_color="000000"),
                text("roadnumber", NEAR, 10, fill_color="FFFFFF", text_color="000000")]
    if category in LINES:
        colour, width, minimum, zoom_max = LINES[category]
        if category == rules.BORDERS and cls == 0:
            zoom_max = ALL
        return [line(colour, colour, width, minimum, zoom_max)]
    if category in AREAS:
        colour, zoom_max = AREAS[category]
        colour = {rules.FOREST: FOREST_FILLS, rules.LAND_USE: LAND_USE_FILLS}.get(category, {}).get(cls, colour)
        return [area(colour, zoom_max)]
    if category == CAMERAS:
        return [icon(category, cls, NEAR)]
    if category == rules.PLACES:
        return [icon(category, cls, ALL),
                text("horizontaltext", ALL, PLACE_FONT[cls], horizontal_align="left", fill_color="FFFFFF",
                     text_color="000000")]
    return [icon(category, cls, POI_ZOOMS[cls]),
            text("horizontaltext", POI_ZOOMS[cls], 10, horizontal_align="left", fill_color="FFFFFF",
                 text_color="202020")]


MEANINGS = {rules.POIS: "icon", rules.PLACES: "icon", CAMERAS: "icon", rules.WATER: "area", rules.FOREST: "area",
            rules.LAND_USE: "area", rules.BUILDINGS: "area"}


def categories(used):
    """The style's category list (make_map.py's form), in drawing order:
    areas, then lines, then icons."""
    order = [rules.LAND_USE, rules.FOREST, rules.WATER, rules.BUILDINGS, rules.WATERWAYS, rules.BORDERS,
             rules.RAIL, rules.PATHS, rules.ROADS, rules.POIS, rules.PLACES, CAMERAS]
    out = []
    for category in order:
        if category not in used:
            continue
        entry = {"num_id": category, "data_meaning": MEANINGS.get(category, "line"), "cache": CACHE,
                 "models": [{"index": cls, "drawers": drawers(category, cls)} for cls in sorted(used[category])]}
        if category == rules.ROADS:
            entry["effect"] = {"frame_zoom": ALL}
        if category == rules.PLACES:
            entry["effect"] = {"label_rank": 0}  # town names win their place
        out.append(entry)
    return out


# Night colours of the day colours, by drawer type; the night page is dark and
# labels are light on a dark halo.
NIGHT_BACKGROUND = "1A1D22"
NIGHT = {
    "line": {"E892A2": "9A4A58", "A24B5C": "4A1E26", "F9B29C": "A0604C", "A8664E": "4C2C20", "F7C36B": "B07A2A",
             "A06B00": "4A3408", "FFE08A": "A08A40", "A08A30": "50461A", "FFFFB0": "8A8A60",
             "909060": "45452E", "FFFFFF": "6A6E76", "808080": "3E4248", "8C8C8C": "44484E", "EDEDED": "5E6268",
             "A0A0A0": "4A4E54", "B07050": "7A5040", "555555": "8A8A8A", "7AA6E0": "3A6A9A", "9E4C9E": "8A4A8A"},
    "area": {"AAD3F2": "1F3A52", "A8D08D": "23402A", "B5D69A": "2A4630", "C8DEB0": "314C36", "E8E0D8": "2A2A2E",
             "E8D6DE": "302830", "E6EFCF": "2C3428", "C8DCC0": "26362A", "CDEBC5": "28382A", "E6E1D6": "2C2C2C",
             "D9C8B8": "3A3430"},
    "text": {"FFFFFF": "101418", "000000": "E8E8E8", "202020": "D0D0D0"},
}
COLOUR_KEYS = ("fill_color", "frame_color", "text_color")


def night(categories):
    """The night form of a category list: each step's colours through NIGHT
    (a day colour without a night one is a fault of this table: KeyError)."""
    out = copy.deepcopy(categories)
    for category in out:
        for model in category["models"]:
            for drawer in model["drawers"]:
                for step in drawer["steps"]:
                    for key in COLOUR_KEYS:
                        if key in step:
                            step[key] = NIGHT[drawer["drawer_type"]][step[key]]
    return out
