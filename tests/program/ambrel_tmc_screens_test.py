"""The TMC screens of the running program. The traffic message list orders
the messages of a replayed TMC file nearest the map centre first (location
table D01 of an atlas copy, distances by a python3 great circle); a tap and
Next open a message, whose Show on map centres the map on its road. The TMC
settings menu: the protocol list with the tuner item, a document without
"/TMC/mode", and the diversions with the navigation controller's
divertor."""
import json
import math
import os
import re
import subprocess
import unittest

from ambrel_gps_settings_test import NEXT, SETTINGS_PAGE, ScreensCase
from ambrel_navigation_test import RADIUS, road_geometry
from ambrel_session import SAMPLE, default_settings

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tools", "fixtures")
MAS = math.pi / 180 / 3600000
# The main menu's page with Route.
ROUTE_PAGE = 0


def metres(a, b):
    """Great-circle distance of two (x, y) points in ms of arc."""
    (x1, y1), (x2, y2) = ((p[0] * MAS, p[1] * MAS) for p in (a, b))
    c = math.sin(y1) * math.sin(y2) + math.cos(y1) * math.cos(y2) * math.cos(x2 - x1)
    return RADIUS * math.acos(max(-1.0, min(1.0, c)))


class TrafficMessagesTest(ScreensCase):
    """Locations 100 and 101 of table D01 hold road elements about 5 km and
    1 km from the map centre; "my.tmc" announces a closure at each."""

    CENTRE = (34282066, 169701430)  # the sample's "/APP/x", "/APP/y"

    def element_at(self, roads, low, high):
        """A road element all of whose points lie `low`..`high` metres from
        the centre, and its distance."""
        for (plot, edge), points in sorted(roads.items()):
            distances = [metres(self.CENTRE, p) for p in points]
            if points and low <= min(distances) and max(distances) <= high:
                return (78, plot, edge), sum(distances) / len(distances)
        self.fail("no road element %d-%d m from the centre" % (low, high))

    def test_the_nearer_message_comes_first(self):
        roads = road_geometry()
        far, far_metres = self.element_at(roads, 4900, 5100)
        near, near_metres = self.element_at(roads, 950, 1050)
        tables = self.session.path("tmc")
        os.makedirs(tables)
        rows = [list(far) + [0x0D], list(near) + [0x0D]]
        table = {"id": "D01", "p": {"rows": rows, "index": {"100": [0], "101": [1]}},
                 "m": {"rows": rows, "index": {"100": [0], "101": [1]}}}
        subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, "mktmcloc.py"), tables], input=json.dumps(table),
                       text=True, check=True)
        groups = self.session.path("my.tmc")
        subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, "mktmc.py"), groups], check=True, text=True,
                       input="3010 0040 CD46 D123\n" + "8008 0191 0064 D123\n" * 2 + "8008 0191 0065 D123\n" * 2)
        with open(os.path.join(SAMPLE, "atlas.xml"), encoding="utf-8") as f:
            atlas = f.read().replace("<app>", "<app><tmc_path>%s/</tmc_path>" % tables, 1)
        atlas_path = self.session.path("atlas_tmc.xml")
        with open(atlas_path, "w", encoding="utf-8") as f:
            f.write(atlas)
        self.session.use_program_folder(atlas=atlas_path)
        settings = default_settings("<warn_drivers>no</warn_drivers><has_tmc>yes</has_tmc>").replace(
            "<TMC><mode>none</mode></TMC>", "<TMC><mode>file</mode><replay_path>%s</replay_path></TMC>" % groups)
        self.start(settings)
        self.send("wait 1000")
        self.open_menu(ROUTE_PAGE)
        self.tap_item(160)
        self.tap_item(397)
        self.assertEqual(self.page()["title"], self.texts[398])
        shown, = [info for info in self.dump()["lists"] if info["rows"]]
        self.assertEqual(len(shown["rows"]), 2)
        # Ids by arrival: location 100's message came first.
        self.assertEqual([r["key"] for r in shown["rows"]], ["2", "1"])
        for row, expected in zip(shown["rows"], (near_metres, far_metres)):
            value, unit = re.match(r"\s*([\d.]+)\s*(k?m)", row["rightText"]).groups()
            shown_metres = float(value) * (1000 if unit == "km" else 1)
            self.assertLess(abs(shown_metres - expected), 0.05 * expected, row)
        # One tap and Next open a message; Show on map centres the map on
        # its roads: location 100's message reaches on to location 101.
        for key, elements in (("1", (far, near)), ("2", (near,))):
            if key == "2":
                self.open_menu(ROUTE_PAGE)
                self.tap_item(160)
                self.tap_item(397)
            listing, = [info for info in self.dump()["lists"] if info["rows"]]
            slot = [r["key"] for r in listing["rows"]].index(key) - listing["firstVisible"]
            rect = listing["rect"]
            self.send("tap %d %d" % (rect[0] + 100, rect[1] + slot * listing["rowHeight"] + listing["rowHeight"] // 2),
                      "wait 600")
            self.assertEqual(self.page()["title"], self.texts[398])
            self.tap_control(NEXT)
            self.tap_item(142)
            self.assertEqual(self.dump()["screens"], [])
            points = [p for element in elements for p in roads[element[1:]]]
            box_centre = tuple((min(c) + max(c)) / 2 for c in zip(*points))
            self.assertLess(metres(self.dump()["mapScreen"]["centre"], box_centre), 25, key)
        self.finish()


class TmcSettingsTest(ScreensCase):
    def open_tmc_settings(self):
        self.open_menu(SETTINGS_PAGE)
        self.tap_item(125)
        self.tap_item(397)
        self.assertEqual(self.page()["title"], self.texts[423])

    def tuner_enabled(self):
        item, = [i for i in self.page()["items"] if i["text"] == self.texts[428]]
        return item["enabled"]

    def choose_protocol(self, key, preselected):
        self.tap_item(424)
        self.assertEqual(self.page()["title"], self.texts[419])
        protocols = self.list_with(["none"])
        self.assertEqual([(r["text"], r["key"]) for r in protocols["rows"]],
                         [(self.texts[420], "none"), ("GSat BTT100", "btt100"), ("Open TMC", "opentmc"),
                          ("GNS", "gns"), ("Navilock", "navilock")])
        self.assertEqual(protocols["rows"][protocols["selected"]]["key"], preselected)
        self.choose(protocols, key)
        self.tap_control(NEXT)
        self.assertEqual(self.page()["title"], self.texts[423])

    def test_protocol_and_tuner_item(self):
        self.start(default_settings())
        self.open_tmc_settings()
        self.assertFalse(self.tuner_enabled())
        self.choose_protocol("gns", "none")
        self.assertTrue(self.tuner_enabled())
        self.close_all()
        self.finish()
        self.assertEqual(self.saved("/settings/TMC/mode"), "gns")
        self.start(self.session_settings())
        self.open_tmc_settings()
        self.assertTrue(self.tuner_enabled())
        self.choose_protocol("btt100", "gns")
        self.assertFalse(self.tuner_enabled())
        self.close_all()
        self.finish()

    def session_settings(self):
        with open(self.session.settings_path(), encoding="utf-8") as f:
            return f.read()

    def test_a_document_without_a_tmc_mode_never_gets_one(self):
        settings = re.sub(r"<TMC>.*?</TMC>", "", default_settings())
        self.session.use_defaults(settings)
        self.start(settings)
        self.open_tmc_settings()
        self.choose_protocol("gns", "none")
        self.close_all()
        self.finish()
        self.assertEqual(self.saved("count(/settings/TMC/mode)"), "0")

    def test_diversions_follow_at_once(self):
        self.start(default_settings())
        self.assertEqual(self.dump()["navigation"]["divertorMode"], 0)
        self.open_tmc_settings()
        for key, mode in (("ask", 2), ("off", 0), ("ask", 2)):
            self.tap_item(412)
            self.assertEqual(self.page()["title"], self.texts[412])
            modes = self.list_with(["on", "off", "ask"])
            self.choose(modes, key)
            self.tap_control(NEXT)
            self.assertEqual(self.dump()["navigation"]["divertorMode"], mode, key)
        self.close_all()
        self.finish()
        self.assertEqual(self.saved("/settings/NAV/tmc_divertor"), "ask")


if __name__ == "__main__":
    unittest.main()
