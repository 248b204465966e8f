"""The route screens in the running program over the sample atlas: the
routing points screen with its named sets (read back with xmllint and
python's ElementTree, the file's sha256sum unchanged when a replacement is
declined) and its order actions, the itinerary and the avoided roads across
a restart, the navigation settings and the info-pane choice (the settings
document read with xmllint after each run).

One program start serves the checks of each run; the registry maps COM1 to
a silent socat pty so that navigation can start."""
import hashlib
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

from ambrel_navigation_test import TEXTS, NavigationSession, Program, nav_settings
from ambrel_session import AMBREL_DEV, centre

# Sample points (x, y in ms of arc): the Agip fuel station and nodes 7039,
# 228 and 223.
A = (34251561, 169723628)
B = (34400821, 169952553)
C = (34405363, 169953273)
D = (34432783, 169971801)
CLOSE, BACK, NEXT = 1006, 1007, 1008
DEPARTURE_ICON, DESTINATION_ICON, WAYPOINT_ICON = 154, 155, 156
AVOIDED_ICON = 220


def points_file(departure, waypoints, destination):
    def point(name, at):
        return "<%s><lat>%d</lat><lon>%d</lon></%s>" % (name, at[1], at[0], name)
    body = point("departure", departure) + "".join(point("waypoint", w) for w in waypoints)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<routing_points><default_set>%s%s</default_set>'
            "</routing_points>\n" % (body, point("destination", destination)))


def settings(extra=""):
    return nav_settings("<autozoom>yes</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>" + extra)


class Screens:
    """The front screen of a program run and the steps on it."""

    def __init__(self, test, program):
        self.test, self.program = test, program

    def front(self, dump=None):
        dump = dump or self.program.dump()
        return dump["screens"][-1]

    def page(self, dump=None):
        screen = self.front(dump)
        return screen["pages"][screen["current"]]

    def title(self):
        return self.page()["title"]

    def host_control(self, control_id, dump=None):
        dump = dump or self.program.dump()
        host = max((w for w in dump["windows"] if w["class"] == "#32770" and w["visible"]),
                   key=lambda w: w["handle"])
        return [c for c in host["children"] if c["id"] == control_id][0]

    def control(self, control_id):
        """A visible control of the front screen, at any depth."""
        dump = self.program.dump()
        host = max((w for w in dump["windows"] if w["class"] == "#32770" and w["visible"]),
                   key=lambda w: w["handle"])
        return [c for c in self.all_windows([host]) if c["id"] == control_id and c["visible"]][-1]

    def tap_control(self, control_id):
        # Far from the last tap in time, so that it stays a single tap.
        self.program.send("wait 1000")
        self.program.send("tap %d %d" % centre(self.control(control_id)["rect"]))

    def tap_host(self, control_id):
        self.program.send("tap %d %d" % centre(self.host_control(control_id)["rect"]))

    def listing(self, dump=None):
        dump = dump or self.program.dump()
        visible = [e for e in dump["lists"] if e["rect"][2] > e["rect"][0]]
        shown = [w["rect"] for w in self.all_windows(dump["windows"])
                 if w["class"] == "KorvaneListView" and w["visible"]]
        return [e for e in visible if e["rect"] in shown][-1]

    @staticmethod
    def all_windows(windows):
        for window in windows:
            yield window
            yield from Screens.all_windows(window.get("children", []))

    def rows(self):
        return [(row["text"], row["key"], row["icon"]) for row in self.listing()["rows"]]

    def tap_row(self, index, double=False):
        listing = self.listing()
        slot = index - listing["firstVisible"]
        self.test.assertTrue(0 <= slot < listing["rowsPerPage"], index)
        rect = listing["rect"]
        at = (rect[0] + 100, rect[1] + slot * listing["rowHeight"] + listing["rowHeight"] // 2)
        # Far from the last tap in time, so that a single tap stays one.
        self.program.send("wait 1000")
        self.program.send(("dbl %d %d" if double else "tap %d %d") % at)

    def items(self):
        return self.page()["items"]

    def tap_item(self, text_id):
        """Chooses the item of text `text_id`, paging the menu forward to
        it, or back from the last page."""
        forward = True
        for _ in range(6):
            found = [i for i in self.items() if i["text"] == TEXTS[text_id] and i["visible"]]
            if found:
                self.program.send("tap %d %d" % centre(found[0]["rect"]))
                return
            forward = forward and self.host_control(NEXT)["enabled"]
            self.tap_host(NEXT if forward else BACK)
        self.test.fail("no item %d" % text_id)

    def open_from_main_menu(self, *text_ids):
        dump = self.program.dump()
        if dump["application"]["buttonsHidden"]:
            self.program.send("tap 400 300")
            dump = self.program.dump()
        self.program.send("tap %d %d" % centre(dump["application"]["buttons"]["menu"]["rect"]))
        for text_id in text_ids:
            self.tap_item(text_id)

    def close_all(self):
        for _ in range(6):
            if not self.program.screens():
                return
            self.tap_host(CLOSE)


class RouteScreensTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = NavigationSession(with_port=True)
        cls.program = None

    @classmethod
    def tearDownClass(cls):
        if cls.program:
            cls.program.finish()
        cls.session.close()

    def start(self, screen=None):
        """A program run; `screen` ("WxH") sets the screen's size."""
        if screen:
            os.environ["AMBREL_SCREEN"] = screen
        try:
            RouteScreensTest.program = Program(self, self.session)
        finally:
            os.environ.pop("AMBREL_SCREEN", None)
        return Screens(self, self.program)

    def finish(self):
        self.assertEqual(RouteScreensTest.program.finish(), 0)
        RouteScreensTest.program = None

    def xpath(self, path, expression):
        return self.session.xpath(path, expression)

    def settle(self):
        """Lets a running program handle what was sent before a file is read."""
        if RouteScreensTest.program:
            RouteScreensTest.program.dump()

    def default_set(self):
        self.settle()
        root = ElementTree.parse(self.session.points_path()).getroot()
        return [(e.tag, int(e.find("lon").text), int(e.find("lat").text)) for e in root.find("default_set")]

    def named_sets(self):
        self.settle()
        root = ElementTree.parse(self.session.points_path()).getroot()
        return [(s.find("name").text, [(e.tag, int(e.find("lon").text), int(e.find("lat").text))
                                       for e in s if e.tag != "name"]) for s in root.findall("set")]

    def sha256(self):
        self.settle()
        out = subprocess.run(["sha256sum", self.session.points_path()], capture_output=True, text=True,
                             check=True).stdout
        return out.split()[0]

    def save_set(self, screens, name):
        screens.tap_item(129)
        self.assertEqual(screens.title(), TEXTS[410])
        self.program.send("char " + name)
        screens.tap_host(NEXT)

    def test_1_routing_points_and_named_sets(self):
        self.session.write_settings(settings("<pane2>LON</pane2>"))
        self.session.write_points(points_file(A, [B], D))
        screens = self.start()
        screens.open_from_main_menu(160, 158)
        self.assertEqual(screens.title(), TEXTS[158])
        self.assertEqual([icon for _, _, icon in screens.rows()], [DEPARTURE_ICON, WAYPOINT_ICON, DESTINATION_ICON])
        screens.tap_host(NEXT)
        self.assertTrue(screens.title().startswith(TEXTS[158]))
        enabled = {i["text"]: i["enabled"] for i in screens.items()}
        for text_id in (184, 142, 146):
            self.assertFalse(enabled[TEXTS[text_id]], text_id)
        self.assertTrue(enabled[TEXTS[393]])
        # Save set "Home": the default set's points under the name.
        self.save_set(screens, "Home")
        kept = [(tag, x, y) for tag, x, y in self.default_set()]
        self.assertEqual(self.named_sets(), [("Home", kept)])
        # The same name asks; no keeps the file as it was, yes replaces.
        before = self.sha256()
        self.save_set(screens, "Home")
        self.assertEqual(self.program.message(), (TEXTS[227], TEXTS[411]))
        screens.tap_host(CLOSE)
        self.assertEqual(self.sha256(), before)
        self.save_set(screens, "Home")
        self.program.answer()
        self.assertEqual(len(self.named_sets()), 1)
        # Delete all, then load the set back, then delete the set.
        screens.tap_item(393)
        self.assertEqual(screens.rows(), [])
        self.assertEqual(screens.front()["current"], 0)
        screens.tap_host(NEXT)
        enabled = {i["text"]: i["enabled"] for i in screens.items()}
        self.assertTrue(enabled[TEXTS[393]])
        screens.tap_item(409)
        self.assertEqual(screens.title(), TEXTS[409])
        self.assertEqual([text for text, _, _ in screens.rows()], ["Home"])
        screens.tap_row(0)
        screens.tap_host(NEXT)
        self.assertEqual([icon for _, _, icon in screens.rows()], [DEPARTURE_ICON, WAYPOINT_ICON, DESTINATION_ICON])
        self.assertEqual([(p["type"], p["x"], p["y"]) for p in self.program.nav()["routingPoints"]],
                         [("departure",) + A, ("waypoint",) + B, ("destination",) + D])
        screens.tap_host(NEXT)
        screens.tap_item(441)
        self.assertEqual(screens.title(), TEXTS[441])
        screens.tap_row(0)
        screens.tap_host(NEXT)
        self.assertEqual(self.named_sets(), [])
        self.assertEqual(self.xpath(self.session.points_path(), "count(/routing_points/set)"), "0")
        self.assertEqual(len(self.program.nav()["routingPoints"]), 3)
        # Add to favourites: the chooser, a new group, the point's name.
        while screens.front()["current"] != 0:
            screens.tap_host(BACK)
        screens.tap_row(1)
        waypoint = screens.rows()[1][0]
        screens.tap_host(NEXT)
        screens.tap_item(146)
        self.assertEqual(screens.title(), TEXTS[131])
        self.program.send("wait 1000")
        screens.tap_item(405)
        self.assertEqual(screens.title(), TEXTS[405])
        self.program.send("char Trip")
        screens.tap_host(NEXT)
        screens.tap_row(0)
        screens.tap_host(NEXT)
        self.assertEqual(screens.title(), TEXTS[224])
        self.assertEqual(screens.control(1059)["text"], waypoint)
        screens.tap_host(NEXT)
        self.assertTrue(screens.title().startswith(waypoint))
        listing = subprocess.run([AMBREL_DEV, "favourites", "list", os.path.join(self.session.user, "favourites")],
                                 capture_output=True, text=True, check=True).stdout
        self.assertEqual([line.split("\t")[2] for line in listing.splitlines() if line.startswith("\t")], [waypoint])
        # Show on map with a point chosen: the menu titled with its name,
        # the selection items on; the screen, the route menu and the main
        # menu end.
        while screens.front()["current"] != 0:
            screens.tap_host(BACK)
        screens.tap_row(1)
        name = screens.rows()[1][0]
        screens.tap_host(NEXT)
        self.assertTrue(screens.title().startswith(name))
        self.assertTrue(all(i["enabled"] for i in screens.items()))
        screens.tap_item(142)
        self.assertEqual(self.program.screens(), [])

    def test_2_navigation_settings_and_panes(self):
        screens = Screens(self, self.program)
        screens.open_from_main_menu(125, 168)
        self.assertTrue(screens.title().startswith(TEXTS[169]))
        texts = []
        for _ in range(3):
            texts += [i["text"] for i in screens.items()]
            if len(texts) >= 10:
                break
            screens.tap_host(NEXT)
        # Auto-zoom on, 2D view, car, detail navigation off, snap off, both
        # road bans off: each shows what a press does.
        self.assertEqual(texts, [TEXTS[n] for n in (229, 127, 206, 234, 315, 336, 337, 338, 368, 370)])
        screens.close_all()
        screens.open_from_main_menu(125, 168)
        screens.tap_item(229)
        self.assertEqual(screens.title(), TEXTS[229])
        self.assertEqual([(text, key) for text, key, _ in screens.rows()],
                         [(TEXTS[230], "4"), (TEXTS[231], "3"), (TEXTS[232], "5"), (TEXTS[414], "pedestrian")])
        # The sample's "fastest" is preselected as the fastest route.
        self.assertEqual(screens.listing()["selected"], 0)
        screens.tap_row(3)
        screens.tap_host(NEXT)
        nav = self.program.nav()
        self.assertEqual((nav["vehicle"], nav["routeType"]), (2, 0))
        screens.tap_item(315)
        screens.tap_item(368)
        # Info pane 2 over "LON": the position row is selected.
        screens.tap_item(338)
        self.assertEqual(screens.title(), TEXTS[344])
        self.assertEqual([key for _, key, _ in screens.rows()],
                         ["3", "0", "1", "2", "4", "5", "7", "6", "8", "10", "11", "12"])
        self.assertEqual(screens.rows()[screens.listing()["selected"]][1], "8")
        screens.tap_row(5)
        self.assertEqual(screens.rows()[5][0], TEXTS[330])
        screens.tap_host(NEXT)
        screens.tap_item(337)
        screens.tap_row(3)
        self.assertEqual(screens.rows()[3][0], TEXTS[328])
        screens.tap_host(NEXT)
        screens.close_all()
        self.finish()
        path = self.session.settings_path()
        for key, value in (("mode", "pedestrian"), ("vehicle_type", "truck"), ("tollrdprohibited", "yes"),
                           ("detailnav", "yes"), ("pane1", "TTM"), ("pane2", "SPD")):
            self.assertEqual(self.xpath(path, "string(/*/NAV/%s)" % key), value, key)

    def test_3_route_mode_across_a_restart_and_the_position_pane(self):
        screens = self.start()
        screens.open_from_main_menu(125, 168)
        screens.tap_item(229)
        self.assertEqual(screens.rows()[screens.listing()["selected"]][1], "pedestrian")
        screens.tap_row(0)
        screens.tap_host(NEXT)
        screens.tap_item(338)
        screens.tap_row(8)
        screens.tap_host(NEXT)
        screens.close_all()
        self.finish()
        path = self.session.settings_path()
        for key, value in (("mode", "fastest-transit"), ("vehicle_type", "car"), ("pane1", "LAT"),
                           ("pane2", "LON")):
            self.assertEqual(self.xpath(path, "string(/*/NAV/%s)" % key), value, key)

    def test_4_order_itinerary_and_avoided_roads(self):
        self.session.write_settings(settings())
        self.session.write_points(points_file(A, [B, C], D))
        screens = self.start()
        # Find route, then the itinerary: its header and an avoided road.
        self.program.menu_item(1)
        self.assertIsNone(self.program.message())
        screens.open_from_main_menu(160, 170)
        self.assertEqual(screens.title(), TEXTS[170])
        header = screens.page()["items"]
        lines = header.split("\n")
        self.assertTrue(lines[0].startswith(TEXTS[301]), header)
        self.assertTrue(lines[1].startswith(TEXTS[326]), header)
        screens.tap_row(1)
        text = screens.rows()[1][0]
        screens.tap_host(NEXT)
        screens.tap_item(360)
        suffix = " (%s)" % TEXTS[396]
        self.assertEqual(screens.rows()[1][0], text + suffix)
        self.assertEqual(screens.rows()[1][2], AVOIDED_ICON)
        # Show on map: the screens end, the map centred close on the arrow.
        screens.tap_row(2)
        screens.tap_host(NEXT)
        screens.tap_item(142)
        self.assertEqual(self.program.screens(), [])
        # The centred scale, as the view reads it back at the junction.
        self.assertAlmostEqual(self.program.dump()["mapScreen"]["scale"], 2000, delta=1)
        self.assertEqual([link["name"] for link in self.program.nav()["avoided"]], [text])
        # Avoided roads: the link, key "0"; a tap and Next open its menu.
        screens.open_from_main_menu(160, 394)
        self.assertEqual([(t, k) for t, k, _ in screens.rows()], [(text, "0")])
        screens.tap_row(0)
        screens.tap_host(NEXT)
        self.assertIn(TEXTS[184], [i["text"] for i in screens.items() if i["visible"]])
        screens.close_all()
        # Order: C up, then reverse.
        screens.open_from_main_menu(160, 158)
        ids = [key for _, key, _ in screens.rows()]
        screens.tap_row(2)
        self.program.tap_control(1076)
        self.assertEqual([key for _, key, _ in screens.rows()], [ids[0], ids[2], ids[1], ids[3]])
        screens.tap_host(NEXT)
        screens.tap_item(244)
        self.assertEqual(screens.front()["current"], 0)
        self.assertEqual([key for _, key, _ in screens.rows()], [ids[3], ids[1], ids[2], ids[0]])
        self.assertTrue(self.program.nav()["highlight"])
        screens.close_all()
        # The route through the points as they were is gone until found again.
        self.assertEqual((self.program.nav()["highlight"], self.program.nav()["route"]), (False, []))
        self.finish()
        self.assertEqual(self.default_set()[0], ("departure",) + D)
        self.assertEqual(self.default_set()[-1], ("destination",) + A)
        links = os.path.join(self.session.user, "disabled_links.xml")
        root = ElementTree.parse(links).getroot()
        self.assertEqual([link.find("name").text for link in root.findall("link")], [text])
        self.assertRegex(root.find("link/id").text, re.compile(r"^switzerland_ta,[0-9]+,[0-9]+$"))
        # Next run: allowing the road again leaves no file.
        screens = self.start()
        screens.open_from_main_menu(160, 394)
        screens.tap_row(0, double=True)
        screens.tap_item(184)
        self.assertEqual(screens.rows(), [])
        self.assertFalse(screens.host_control(NEXT)["enabled"])
        screens.close_all()
        self.finish()
        self.assertFalse(os.path.exists(links))

    def test_5_square_screen_and_a_set_loaded_while_navigating(self):
        self.session.write_settings(settings())
        self.session.write_points(points_file(A, [B], D))
        screens = self.start("480x480")
        # Nine actions on three pages of four: reverse on the second.
        screens.open_from_main_menu(160, 158)
        ids = [key for _, key, _ in screens.rows()]
        screens.tap_host(NEXT)
        screens.tap_host(NEXT)
        self.assertIn(TEXTS[244], [i["text"] for i in screens.items()])
        screens.tap_item(244)
        self.assertEqual(screens.front()["current"], 0)
        self.assertEqual([key for _, key, _ in screens.rows()], list(reversed(ids)))
        screens.tap_host(NEXT)
        self.save_set(screens, "Back")
        screens.close_all()
        # Navigating, load the set: navigation stops, the points are
        # replaced, and it runs again.
        self.program.menu_item(2)
        self.assertEqual(self.program.nav()["mode"], 2)
        screens.open_from_main_menu(160, 158)
        screens.tap_host(NEXT)
        screens.tap_item(409)
        screens.tap_row(0)
        screens.tap_host(NEXT)
        nav = self.program.nav()
        self.assertEqual(nav["mode"], 2)
        self.assertEqual([(p["type"], p["x"], p["y"]) for p in nav["routingPoints"]],
                         [("departure",) + D, ("waypoint",) + B, ("destination",) + A])
        screens.close_all()
        self.finish()


if __name__ == "__main__":
    unittest.main()
