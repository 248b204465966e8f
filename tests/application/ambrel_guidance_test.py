"""Navigating in the running program on replayed fixes: the navigation
screen's panel and panes follow a drive along the first 2 km of the route
from Vaduz to Malbun (the shortest route), the shown manoeuvre holds while
it is passed, at most two arrows are drawn, and the whole route at 90 km/h
ends navigation at the destination.

The drive is the route's own road geometry (tools/fixtures/sample_drive.py
over the route's items) turned into NMEA sentences by tools/fixtures/mknmea.py
`drive`; the hub replays it (`gps-replay`) on the program's virtual clock,
one fix per `wait`."""
import os
import subprocess
import unittest

from ambrel_navigation_test import (FIND_ROUTE, MALBUN, NAVIGATE, VADUZ, NavigationSession, Program, nav_settings,
                                    points_file)
from ambrel_session import AMBREL_DEV, SAMPLE

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tools", "fixtures")


def fixture(script, *args):
    subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, script)] + [str(a) for a in args], check=True,
                   env=dict(os.environ, AMBREL_DEV=AMBREL_DEV))


class DriveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = NavigationSession()
        cls.session.write_settings(nav_settings(
            "<autozoom>yes</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode>"
            "<pane1>DST</pane1><pane2>TTA</pane2>"))
        cls.session.write_points(points_file(VADUZ, MALBUN))
        cls.program = None

    @classmethod
    def tearDownClass(cls):
        if cls.program:
            cls.program.finish()
        cls.session.close()

    def drive_file(self, program, name, metres, speed, every):
        """The route's first `metres` (all of it for None) as an NMEA log."""
        items = os.path.join(self.session.folder, name + ".items")
        with open(items, "w") as f:
            for item in program.nav()["route"]:
                f.write("%d %d %d %d %d 0\n" % (item["map"], item["parcel"], item["edge"], item["direction"],
                                                item["length"]))
        path = os.path.join(self.session.folder, name + ".path")
        fixture("sample_drive.py", os.path.join(SAMPLE, "liechtenstein", "cat001.mef"), items, path,
                *(["--metres", metres] if metres else []))
        log = os.path.join(self.session.folder, name + ".nmea")
        fixture("mknmea.py", "drive", log, "--path", path, "--speed", speed, "--every", every,
                "--start", "2007-09-15T12:00:00")
        with open(log) as f:
            return log, len(f.read().splitlines()) // 2

    def test_1_panel_follows_the_drive(self):
        program = DriveTest.program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = self.drive_file(program, "first2km", 2000, 50, 2)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        nav = program.nav()
        self.assertEqual(nav["mode"], 2)
        self.assertEqual(nav["record"]["text"], "Waiting for the route...")
        samples = []
        for _ in range(fixes):
            program.send("wait 2000")
            samples.append(program.nav())
        shown = [s for s in samples if s["screen"] is not None and s["record"]["remainingTime"] != 4294967295]
        self.assertGreater(len(shown), fixes // 2)
        keys = [s["key"] for s in shown]
        self.assertGreaterEqual(sum(1 for a, b in zip(keys, keys[1:]) if a != b), 3, keys)
        for a, b in zip(shown, shown[1:]):
            ra, rb = a["record"], b["record"]
            if a["key"] == b["key"] and (ra["kind"], ra["words"]) == (rb["kind"], rb["words"]):
                self.assertLessEqual(rb["distance"], ra["distance"], (ra, rb))
            # A passed roundabout stays shown for its way through.
            if a["key"] != b["key"] and ra["kind"] == 5 and a["extraLength"] > 0:
                self.assertEqual(rb["kind"], 5, (ra, rb))
                self.assertLessEqual(rb["distance"], ra["words"][1] & 0xFFFF, (ra, rb))
        self.assertLessEqual(max(s["arrows"] for s in samples), 2)
        self.assertLess(shown[-1]["record"]["remainingTime"], shown[0]["record"]["remainingTime"])
        panes = shown[-1]["screen"]
        self.assertEqual((panes["pane1"]["title"], panes["pane2"]["title"]), ("DST", "TTA"))
        self.assertNotEqual(panes["pane2"]["value"], "")
        aurora = program.dump()["aurora"]["sprites"]
        self.assertTrue(any(s["z"] == 149 and s["visible"] for s in aurora))

    def test_2_whole_route_arrives(self):
        program = DriveTest.program
        program.menu_item(NAVIGATE)
        program.tap_control(1006)
        program.menu_item(FIND_ROUTE)
        log, fixes = self.drive_file(program, "whole", None, 90, 4)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        self.assertEqual(program.nav()["mode"], 2)
        program.send("wait %d" % ((fixes + 2) * 4000))
        self.assertEqual(program.nav()["mode"], 0)


if __name__ == "__main__":
    unittest.main()
