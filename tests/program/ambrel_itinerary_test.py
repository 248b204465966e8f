"""Itinerary rows act on their own manoeuvre (Vaduz to Malbun, fastest):
Show on map centres the map within 20 m of the row's junction, and Avoid
road avoids the road that leaves that junction on the route. The oracle
joins the route's items (the navigation dump) over the road geometry of
`ambrel-dev mef dump`, each item turned so that it ends where the next one
starts; a row keyed "leg item" names the item that ends at its manoeuvre."""
import math
import unittest

import ambrel_navigation_test as navigation
import ambrel_route_screens_test as route_screens
from ambrel_navigation_test import FIND_ROUTE, MALBUN, MAS, RADIUS, VADUZ, NavigationSession, Program

SHOW_ON_MAP, AVOID_ROAD = 142, 360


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
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        items = program.nav()["route"]
        lines = oriented_items(items, navigation.road_geometry())
        screens = route_screens.Screens(self, program)
        for row in range(3):
            screens.open_from_main_menu(160, 170)
            key = screens.rows()[row][1]
            leg, item = map(int, key.split())
            self.assertEqual(leg, 0)
            screens.tap_row(row)
            screens.tap_host(route_screens.NEXT)
            screens.tap_item(SHOW_ON_MAP)
            self.assertEqual(program.screens(), [])
            centre = program.dump()["mapScreen"]["centre"]
            self.assertLess(metres(centre, lines[item][-1]), 20, (row, key))

        screens.open_from_main_menu(160, 170)
        key = screens.rows()[1][1]
        item = int(key.split()[1])
        screens.tap_row(1)
        screens.tap_host(route_screens.NEXT)
        screens.tap_item(AVOID_ROAD)
        screens.close_all()
        leaving = items[item + 1]
        self.assertEqual([a["id"] for a in program.nav()["avoided"]],
                         ["switzerland_ta,%d,%d" % (leaving["parcel"], leaving["edge"])])
        # That road starts at the row's junction.
        self.assertLess(metres(lines[item + 1][0], lines[item][-1]), 1)
        self.assertEqual(program.finish(), 0)


if __name__ == "__main__":
    unittest.main()
