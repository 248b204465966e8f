"""Places that cannot become routing points, in the running program: a
recent search stored without a position and a favourite off the map. Set as
destination shows "The routing point could not be placed." as the top
window over the screen that asked; OK closes it and that screen answers taps
again. Navigate to ends the screens first, then says so. No try changes the
routing points of the last run, in the program or in last_pts.nn2.xml. Show
on map of the search without a position says so and the recent searches
stay. The favourites are made from recent searches stored at 0,0 and in
Zurich (off the sample's sheets, as from another atlas); Show on map of
either says that it has no position on the map and the view stays. The screens are opened through the driver's "operation
16" (search) and "operation 17" (favourites)."""
import os
import unittest

from ambrel_session import AmbrelSession, SocketDriver, all_windows, centre, find_control, string_table

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
T = string_table(os.path.join(ROOT, "data", "lang", "en.strings"))
NEXT, BACK, CLOSE, WIDE_CLOSE, MESSAGE_TEXT = 1008, 1007, 1006, 1057, 1078
HISTORY = """<?xml version="1.0" encoding="UTF-8"?>
<search_history><country_id/><last_searched>
<result><name>Nowhere</name><text>Nowhere, Vaduz</text></result>
<result><name>Null Island</name><text>Null Island</text><coord>0,0</coord></result>
<result><name>Zurich</name><text>Zurich</text><coord>30744000,170532000</coord></result>
</last_searched></search_history>
"""
# Vaduz and Malbun, as lat, lon in ms of arc.
POINTS = """<?xml version="1.0" encoding="utf-8"?>
<routing_points><default_set><departure><lat>169699872</lat><lon>34281198</lon></departure>
<destination><lat>169570409</lat><lon>34592175</lon></destination></default_set></routing_points>
"""


def routing_points(dump):
    """Type and position of each routing point of a dump."""
    return [(p["type"], p["x"], p["y"]) for p in dump["navigation"]["routingPoints"]]


class UnplacedPointTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = AmbrelSession()
        cls.session.write_settings()
        with open(os.path.join(cls.session.user, "search_history.xml"), "w", encoding="utf-8") as f:
            f.write(HISTORY)
        cls.points_path = os.path.join(cls.session.user, "last_pts.nn2.xml")
        with open(cls.points_path, "w", encoding="utf-8") as f:
            f.write(POINTS)
        cls.driver = SocketDriver(cls.session)
        cls.points = routing_points(cls.session.dump_now(cls.driver))
        with open(cls.points_path, "rb") as f:
            cls.points_file = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.session.close(cls.driver)

    def send(self, line):
        self.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)

    def assert_points_unchanged(self):
        self.assertEqual(routing_points(self.dump()), self.points)
        with open(self.points_path, "rb") as f:
            self.assertEqual(f.read(), self.points_file)

    def front(self, dump):
        """The newest running screen and its shown page."""
        screen = dump["screens"][-1]
        return screen, screen["pages"][screen["current"]]

    def top_window(self, dump):
        """The visible top-level window above all others."""
        return [w for w in dump["windows"] if w["visible"]][0]

    def tap_control(self, control_id):
        dump = self.dump()
        host = [w for w in dump["windows"] if w["handle"] == self.front(dump)[0]["host"]][0]
        found = [w for w in all_windows([host]) if w["id"] == control_id and w["visible"]]
        self.assertTrue(found, control_id)
        self.send("tap %d %d" % centre(found[-1]["rect"]))

    def tap_item(self, text):
        items = [item for item in self.front(self.dump())[1]["items"] if item["text"] == text]
        self.assertTrue(items, text)
        self.send("tap %d %d" % centre(items[0]["rect"]))

    def tap_row(self, text):
        dump = self.dump()
        host = [w for w in dump["windows"] if w["handle"] == self.front(dump)[0]["host"]][0]
        window = [w for w in all_windows([host]) if w["class"] == "KorvaneListView" and w["visible"]][-1]
        listing = [entry for entry in dump["lists"] if entry["rect"] == window["rect"]][-1]
        texts = [row["text"] for row in listing["rows"]]
        self.assertIn(text, texts)
        slot = texts.index(text) - listing["firstVisible"]
        rect = listing["rect"]
        self.send("tap %d %d" % (rect[0] + 100, rect[1] + slot * listing["rowHeight"] + listing["rowHeight"] // 2))
        # Far enough from the next tap at the same place not to make a double tap.
        self.send("wait 1000")

    def assert_message_on_top(self, over, title=168, text=334):
        """The message (text ids) is the top window and its owner is the
        screen `over` (host handle); OK closes it and answers to that screen
        again."""
        dump = self.dump()
        message, page = self.front(dump)
        self.assertEqual((page["template"], page["title"]), (86, T[title]))
        self.assertEqual(find_control(dump["windows"], MESSAGE_TEXT)["text"], T[text])
        self.assertEqual(self.top_window(dump)["handle"], message["host"])
        self.assertEqual(dump["screens"][-2]["host"], over)
        self.tap_control(NEXT)
        dump = self.dump()
        self.assertEqual(dump["screens"][-1]["host"], over)
        self.assertEqual(self.top_window(dump)["handle"], over)

    def test_0_the_last_runs_points_are_read(self):
        self.assertEqual([p[0] for p in self.points], ["departure", "destination"])

    def open_recent(self, text):
        """The recent searches, opened from the search screen, on the
        actions of the search `text`; answers their screen."""
        self.send("operation 16")
        self.tap_item(T[421])
        recent, page = self.front(self.dump())
        self.assertEqual(page["title"], T[421])
        self.tap_row(text)
        return recent

    def test_1_recent_search_without_a_position(self):
        recent = self.open_recent("Nowhere, Vaduz")
        self.tap_item(T[144])
        self.assert_message_on_top(recent["host"])
        self.assert_points_unchanged()
        # The recent searches answer: Back shows the list again.
        self.tap_control(BACK)
        self.assertEqual([row["text"] for row in self.dump()["lists"][-1]["rows"]][:2],
                         ["Nowhere, Vaduz", "Null Island"])

    def keep_as_favourite(self, text, new_group):
        """The recent search `text`, on the recent searches' list, added to
        the group "Far" (made first when `new_group`)."""
        self.tap_row(text)
        self.tap_item(T[146])
        if new_group:
            self.tap_control(1048)
            self.send("char Far")
            self.tap_control(NEXT)
        self.tap_row("Far")
        self.tap_control(NEXT)
        self.tap_control(NEXT)
        self.assertEqual(self.front(self.dump())[1]["title"], T[421])

    def test_2_favourite_off_the_map(self):
        # Null Island (0,0) and Zurich become favourites of group "Far".
        self.keep_as_favourite("Null Island", True)
        self.tap_control(BACK)
        self.keep_as_favourite("Zurich", False)
        self.tap_control(CLOSE)
        self.tap_control(WIDE_CLOSE)
        self.assertEqual(self.dump()["screens"], [])
        self.send("operation 17")
        self.tap_row("Far")
        self.tap_control(NEXT)
        self.tap_row("Null Island")
        favourites, page = self.front(self.dump())
        self.assertEqual(page["title"], "Far : Null Island - 1/2")
        self.tap_item(T[144])
        self.assert_message_on_top(favourites["host"])
        self.assert_points_unchanged()
        self.assertEqual(self.front(self.dump())[1]["title"], "Far : Null Island - 1/2")
        self.tap_control(CLOSE)
        self.assertEqual(self.dump()["screens"], [])

    def test_3_navigate_to_a_recent_search_without_a_position(self):
        recent = self.open_recent("Nowhere, Vaduz")
        # Refused before any screen ends: the message is over the recent
        # searches, and OK leaves the driver there.
        self.tap_item(T[141])
        self.assert_message_on_top(recent["host"])
        self.assertEqual(self.dump()["navigation"]["mode"], 0)
        self.assert_points_unchanged()
        self.tap_control(BACK)
        self.assertEqual(self.front(self.dump())[1]["title"], T[421])
        self.tap_control(CLOSE)
        self.tap_control(WIDE_CLOSE)
        self.assertEqual(self.dump()["screens"], [])

    def test_4_navigate_to_a_favourite_off_the_map(self):
        self.send("operation 17")
        self.tap_row("Far")
        self.tap_control(NEXT)
        self.tap_row("Null Island")
        favourites = self.front(self.dump())[0]
        self.tap_item(T[141])
        self.assert_message_on_top(favourites["host"])
        self.assertEqual(self.dump()["navigation"]["mode"], 0)
        self.assert_points_unchanged()
        self.tap_control(CLOSE)
        self.assertEqual(self.dump()["screens"], [])

    def test_5_show_on_map_of_a_recent_search_without_a_position(self):
        recent = self.open_recent("Nowhere, Vaduz")
        self.tap_item(T[142])
        self.assert_message_on_top(recent["host"], 227, 503)
        self.tap_control(BACK)
        self.assertEqual(self.front(self.dump())[1]["title"], T[421])
        self.tap_control(CLOSE)
        self.tap_control(WIDE_CLOSE)
        self.assertEqual(self.dump()["screens"], [])

    def test_6_show_on_map_of_favourites_off_the_map(self):
        for name in ("Null Island", "Zurich"):
            view = self.dump()["mapScreen"]["centre"]
            self.send("operation 17")
            self.tap_row("Far")
            self.tap_control(NEXT)
            self.tap_row(name)
            favourites = self.front(self.dump())[0]
            self.tap_item(T[142])
            self.assert_message_on_top(favourites["host"], 227, 503)
            self.tap_control(CLOSE)
            dump = self.dump()
            self.assertEqual(dump["screens"], [])
            self.assertEqual(dump["mapScreen"]["centre"], view, name)


if __name__ == "__main__":
    unittest.main()
