"""Itinerary rows act on their own manoeuvre (Vaduz to Malbun, fastest).
The oracle is `ambrel-dev route plan --items`: the route between the same
places with the manoeuvre of each item (the turn at its end); plain
guidance lists those of weight 170 and more, so the itinerary's rows are
those items' manoeuvres in order. For each of the first three rows, Show on
map centres the map within 20 m of the row's junction, and Avoid road
avoids the road that leaves that junction on the route; Add to favourites
offers the row's text as the name and stores the junction (read back with
`ambrel-dev favourites list`). Row texts wrap before the distance column. The junction is
where the manoeuvre's item ends on the route's polyline: route plan's items
joined over the road geometry of `ambrel-dev mef dump`, each item turned so
that it ends where the next one starts. A double tap on the route menu's
Itinerary item opens one itinerary."""
import math
import os
import subprocess
import unittest

from PIL import Image

import ambrel_navigation_test as navigation
import ambrel_route_screens_test as route_screens
from ambrel_navigation_test import FIND_ROUTE, MALBUN, MAS, RADIUS, TEXTS, VADUZ, NavigationSession, Program
from ambrel_session import AMBREL_DEV, SAMPLE, centre

SHOW_ON_MAP, ADD_TO_FAVOURITES, AVOID_ROAD = 142, 146, 360
# The favourite's group chooser item and name edit.
NEW_GROUP, NAME_EDIT = 405, 1059
# A list's scroll-up button, and the width of the itinerary's distance
# column in pixels at 96 dpi.
LIST_UP_BUTTON, DISTANCE_COLUMN = 101, 256
FASTEST = 1
# The least weight of a manoeuvre that plain guidance says.
PLAIN_WEIGHT = 170
# The main menu's Route item and the route menu's Itinerary item.
ROUTE, ITINERARY = 160, 170
# Manoeuvre kinds that say something: a turn, keep, ramp and roundabout.
SPOKEN_KINDS = (2, 3, 4, 5)


def planned_items(departure, destination):
    """The items of route plan's fastest route as dicts of the navigation
    dump's keys, each with its manoeuvre's kind and weight."""
    def degrees(at):
        return "%.7f,%.7f" % (at[0] / 3600000, at[1] / 3600000)
    out = subprocess.run([AMBREL_DEV, "route", "plan", "--atlas", os.path.join(SAMPLE, "atlas.xml"), "--style",
                          os.path.join(SAMPLE, "style.xml"), "--type", str(FASTEST), "--items", degrees(departure),
                          degrees(destination)], capture_output=True, text=True, check=True).stdout
    items = []
    for line in out.splitlines():
        words = line.split()
        if words[:1] == ["item"]:
            map_id, parcel, edge, direction = map(int, words[3].split(":"))
            length, _, kind, _, _, weight = map(int, words[4:10])
            items.append({"map": map_id, "parcel": parcel, "edge": edge, "direction": direction, "length": length,
                          "kind": kind, "weight": weight})
    return items


def blots(points):
    """The count of 8-connected groups of the points."""
    points, count = set(points), 0
    while points:
        count += 1
        stack = [points.pop()]
        while stack:
            x, y = stack.pop()
            for near in ((x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if near in points:
                    points.remove(near)
                    stack.append(near)
    return count


def metres(a, b):
    """Distance in metres of two nearby points (x, y in ms of arc)."""
    dx = (a[0] - b[0]) * MAS * RADIUS * math.cos(a[1] * MAS)
    dy = (a[1] - b[1]) * MAS * RADIUS
    return math.hypot(dx, dy)


def oriented_items(items, roads):
    """Each item's polyline in the order the route drives it."""
    lines = [roads[(item["parcel"], item["edge"])] for item in items]
    out = []
    for i, line in enumerate(lines):
        if i + 1 < len(lines):
            after = lines[i + 1]
            forward = min(metres(line[-1], after[0]), metres(line[-1], after[-1]))
            backward = min(metres(line[0], after[0]), metres(line[0], after[-1]))
            out.append(line if forward <= backward else list(reversed(line)))
        else:
            out.append(line if metres(line[0], out[-1][-1]) <= metres(line[-1], out[-1][-1]) else
                       list(reversed(line)))
    return out


class ItineraryRowsTest(unittest.TestCase):
    def setUp(self):
        self.session = NavigationSession()
        self.session.write_settings(route_screens.settings())
        self.session.write_points(navigation.points_file(VADUZ, MALBUN))

    def tearDown(self):
        self.session.close()

    def test_rows_act_on_their_own_manoeuvre(self):
        planned = planned_items(VADUZ, MALBUN)
        manoeuvres = [i for i, item in enumerate(planned)
                      if item["kind"] in SPOKEN_KINDS and item["weight"] >= PLAIN_WEIGHT]
        self.assertGreaterEqual(len(manoeuvres), 3, planned)
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        items = program.nav()["route"]
        # The program drives the route the oracle planned.
        keys = ("map", "parcel", "edge", "direction", "length")
        self.assertEqual([tuple(i[k] for k in keys) for i in items], [tuple(i[k] for k in keys) for i in planned])
        lines = oriented_items(planned, navigation.road_geometry())
        screens = route_screens.Screens(self, program)
        avoided = []
        for row, item in enumerate(manoeuvres[:3]):
            screens.open_from_main_menu(ROUTE, ITINERARY)
            self.assertEqual(screens.rows()[row][1], "0 %d" % item, row)
            screens.tap_row(row)
            screens.tap_host(route_screens.NEXT)
            screens.tap_item(SHOW_ON_MAP)
            self.assertEqual(program.screens(), [])
            centre = program.dump()["mapScreen"]["centre"]
            self.assertLess(metres(centre, lines[item][-1]), 20, (row, item))
            if row == 1:
                self.add_to_favourites(program, screens, row, lines[item][-1])

            screens.open_from_main_menu(ROUTE, ITINERARY)
            screens.tap_row(row)
            screens.tap_host(route_screens.NEXT)
            screens.tap_item(AVOID_ROAD)
            screens.close_all()
            leaving = planned[item + 1]
            avoided.append("switzerland_ta,%d,%d" % (leaving["parcel"], leaving["edge"]))
            self.assertEqual([a["id"] for a in program.nav()["avoided"]], avoided, row)
            # That road starts at the row's junction.
            self.assertLess(metres(lines[item + 1][0], lines[item][-1]), 1, row)
        self.assertEqual(program.finish(), 0)

    def test_a_double_tap_on_its_menu_item_opens_it_once(self):
        """Both taps of a double tap on Itinerary are aimed at the route
        menu at once; the second waits behind the itinerary the first one
        opened, and must neither open another nor free the one shown."""
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        screens = route_screens.Screens(self, program)
        screens.open_from_main_menu(ROUTE)
        menu = program.screens()
        item, = [i for i in screens.items() if i["text"] == TEXTS[ITINERARY] and i["visible"]]
        program.send("dbl %d %d" % centre(item["rect"]))
        self.assertEqual(len(program.screens()), len(menu) + 1)
        self.assertEqual(screens.title(), TEXTS[ITINERARY])
        screens.close_all()
        self.assertEqual(program.screens(), [])
        self.assertEqual(program.finish(), 0)

    def test_row_texts_end_before_the_distance_column(self):
        """The distances stand in a column 128 units (256 pixels) wide at
        the right of the rows, which end at the scroll buttons. In the
        frame, no row's text reaches into the last pixels before the
        column, and the column holds the distance's glyphs alone: as many
        separate blots of ink (dark on the light row) as the distance has
        characters that are not blank, where a text running under it would
        add or merge some."""
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        screens = route_screens.Screens(self, program)
        screens.open_from_main_menu(ROUTE, ITINERARY)
        dump = program.dump()
        listing = screens.listing(dump)
        # A text long enough to reach the column unless it wraps before it.
        self.assertTrue(any(len(row["text"]) >= 30 for row in listing["rows"]), listing["rows"])
        window, = [w for w in screens.all_windows(dump["windows"])
                   if w["class"] == "KorvaneListView" and w["visible"] and w["rect"] == listing["rect"]]
        up, = [c for c in window["children"] if c["id"] == LIST_UP_BUTTON]
        column = up["rect"][0] - DISTANCE_COLUMN
        png = self.session.path("itinerary.png")
        program.send("snap " + png)
        image = Image.open(png).convert("L")
        pixels = image.load()
        for slot in range(min(len(listing["rows"]), listing["rowsPerPage"])):
            row = listing["rows"][listing["firstVisible"] + slot]
            top = listing["rect"][1] + 1 + slot * listing["rowHeight"]
            band = range(top + 1, top + listing["rowHeight"] - 2)
            gap = {pixels[x, y] for x in range(column - 7, column - 1) for y in band}
            self.assertEqual(len(gap), 1, (slot, row["text"]))
            ink = {(x, y) for x in range(column, up["rect"][0]) for y in band if pixels[x, y] < 100}
            self.assertEqual(blots(ink), len(row["rightText"].replace(" ", "")), (slot, row))
        self.assertEqual(program.finish(), 0)

    def add_to_favourites(self, program, screens, row, junction):
        """Add to favourites on the row, into a new group: the name offered
        is the row's text, and the favourite lies at its junction."""
        screens.open_from_main_menu(ROUTE, ITINERARY)
        text = screens.rows()[row][0]
        screens.tap_row(row)
        screens.tap_host(route_screens.NEXT)
        screens.tap_item(ADD_TO_FAVOURITES)
        program.send("wait 1000")
        screens.tap_item(NEW_GROUP)
        program.send("char Trip")
        screens.tap_host(route_screens.NEXT)
        screens.tap_row(0)
        screens.tap_host(route_screens.NEXT)
        self.assertEqual(screens.control(NAME_EDIT)["text"], text)
        screens.tap_host(route_screens.NEXT)
        screens.close_all()
        listing = subprocess.run([AMBREL_DEV, "favourites", "list", os.path.join(self.session.user, "favourites")],
                                 capture_output=True, text=True, check=True).stdout
        saved = [line.split("\t")[2:] for line in listing.splitlines() if line.startswith("\t")]
        self.assertEqual([name for name, _, _ in saved], [text])
        self.assertLess(metres(tuple(map(int, saved[0][1:])), junction), 1, saved)


if __name__ == "__main__":
    unittest.main()
