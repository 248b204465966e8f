"""A destination found by the search is named after what the driver chose,
in the running program: for addresses that the sample's roads used to name
after another street (Städtle 32), Landstrasse 152, a lettered and a ranged
one, Set as destination names the routing point "municipality, street
number", the itinerary's last row shows that name, and so do
last_pts.nn2.xml and the routing point after a restart. The oracle is the
extract read by osm_names.py: each address's street, number as tagged and
municipality (by the municipal boundaries, with shapely)."""
import os
import sys
import unittest

import ambrel_navigation_test as navigation
import ambrel_route_screens_test as route_screens
from ambrel_navigation_test import FIND_ROUTE, MALBUN, TEXTS, VADUZ, NavigationSession, Program

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "atlas"))
import osm_names  # noqa: E402

OSM = os.environ.get("AMBREL_SAMPLE_OSM", "")
COLLATE = os.path.join(HERE, "..", "query", "collate_table.py")

ADDRESS, SET_AS_DESTINATION = 135, 144
# The main menu's Route item and the route menu's Itinerary item.
ROUTE, ITINERARY = 160, 170
# A list's scroll-down button.
LIST_DOWN_BUTTON = 102
HOME = 1009
# (street, number as tagged) of the extract.
CHOSEN = [("Städtle", "32"), ("Landstrasse", "71-75"), ("Landstrasse", "152")]
LETTERED = "a"


def oracle():
    """(street, number) -> municipality of every address of the extract."""
    names = osm_names.Names(OSM, COLLATE)
    return names, {(street, number): municipality for street, number, municipality, _ in names.addresses}


class DestinationNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.environ.setdefault("LC_ALL", "en_US.UTF-8")
        cls.session = NavigationSession()
        cls.session.write_settings(route_screens.settings())
        names, cls.places = oracle()
        # One lettered address of the extract, whichever it is.
        lettered = sorted(k for k in cls.places if k[1][-1:] == LETTERED and (k[0], cls.places[k]) in names.edges)
        cls.chosen = CHOSEN + lettered[:1]
        cls.session.write_points(navigation.points_file(VADUZ, MALBUN))

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def search_page(self, program):
        screen = program.dump()["screens"][-1]
        return screen["pages"][screen["current"]]

    def tap_search_row(self, screens, text):
        """Taps the row `text` of the search screen's visible list."""
        texts = [row[0] for row in screens.rows()]
        self.assertIn(text, texts)
        screens.tap_row(texts.index(text))

    def set_destination(self, program, street, number, municipality):
        program.send("operation 16")
        screens = route_screens.Screens(self, program)
        # The screen opens where the last search ended: home to the menu.
        if TEXTS[ADDRESS] not in [i["text"] for i in self.search_page(program).get("items", [])]:
            screens.tap_host(HOME)
        screens.tap_item(ADDRESS)
        for typed in (municipality, street, number):
            program.send("char " + typed)
            # Past the typing delay.
            program.send("wait 1000")
            self.tap_search_row(screens, typed)
        screens.tap_item(SET_AS_DESTINATION)
        self.assertEqual(program.screens(), [])

    def destination_name(self, program):
        return [p["name"] for p in program.nav()["routingPoints"] if p["type"] == "destination"]

    def test_destinations_are_named_as_chosen(self):
        program = Program(self, self.session)
        for street, number in self.chosen:
            municipality = self.places[(street, number)]
            want = "%s, %s %s" % (municipality, street, number)
            self.set_destination(program, street, number, municipality)
            self.assertEqual(self.destination_name(program), [want])
            self.assertEqual(self.session.xpath(self.session.points_path(),
                                                "string(/routing_points/default_set/destination/name)"), want)
        program.menu_item(FIND_ROUTE)
        screens = route_screens.Screens(self, program)
        screens.open_from_main_menu(ROUTE, ITINERARY)
        # Paged down to the last row: the arrival.
        for _ in range(20):
            down = screens.control(LIST_DOWN_BUTTON)
            if not down["enabled"]:
                break
            screens.tap_control(LIST_DOWN_BUTTON)
        self.assertEqual(screens.rows()[-1][0], want)
        screens.close_all()
        self.assertEqual(program.finish(), 0)
        again = Program(self, self.session)
        self.assertEqual(self.destination_name(again), [want])
        self.assertEqual(again.finish(), 0)


if __name__ == "__main__":
    unittest.main()
