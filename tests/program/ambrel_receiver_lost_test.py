"""A live receiver unplugged 2 km into a drive while navigating: COM1 is
one end of a socat pair and python writes the drive from Vaduz towards
Malbun (tools/fixtures/mknmea.py `drive` over the route's geometry, 72 km/h,
a fix every 2 s) into the other; unplugging ends socat, replugging starts
it again at the same names.

Within the 20 s time-out plus 1 s (the program's clock) the panel drawn on
screen shows no distance (the distance's area of the presented frame holds
no bright pixel, tests/program/ambrel_panel_test.py), the dump's panel says
that no data comes from the receiver with no route values, the panes no
satellites, the car is off the map, and "GPS signal lost" was spoken once;
a minute more of silence speaks it no more and logs the retries once (no
refused thread priority either). Once
the receiver is back, guidance goes on from the fixes that follow."""
import os
import unittest

import ambrel_guidance_test as guidance
from ambrel_navigation_test import FIND_ROUTE, NAVIGATE, Program, SilentPort, VaduzMalbunCase, fix_pairs, strings
from ambrel_panel_test import PanelOnScreenTest
from driver_session import wait_for

UNKNOWN = 4294967295
SIGNAL_LOST = "gps_signal_lost.wav"


class ReceiverLostTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
                          "<pane1>SAT</pane1><pane2>TTA</pane2>", with_port=True)

    def lost_sounds(self, program):
        return [job for job in program.dump()["sounds"] if SIGNAL_LOST in job["files"]]

    def test_unplugged_then_plugged_again(self):
        program = ReceiverLostTest.program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = guidance.drive_file(self.session, program, "drive", 2400, 72, 2)
        pairs = fix_pairs(log)
        program.menu_item(NAVIGATE)
        port = os.open(self.session.port.b, os.O_RDWR | os.O_NOCTTY)

        # 2 km at 40 m a fix.
        for i in range(50):
            program.feed_fix(port, pairs, i, 2000)
        before = program.nav()["record"]
        self.assertNotEqual(before["remainingTime"], UNKNOWN, before)
        self.assertEqual(self.lost_sounds(program), [])
        os.close(port)
        self.session.port.close()

        # The time-out after 20 s (the reader thread notices it in real time,
        # which the program's clock stands still for); shown within one more
        # second.
        texts = strings()
        program.send("wait 19000")
        self.assertTrue(wait_for(lambda: program.nav()["record"]["text"] == texts[324], 10))
        dump = program.dump()
        record = dump["navigation"]["record"]
        self.assertEqual(record["text"], texts[324], record)
        self.assertEqual((record["distance"], record["remainingDistance"], record["remainingTime"]),
                         (UNKNOWN, UNKNOWN, UNKNOWN), record)
        screen = dump["navigation"]["screen"]
        self.assertEqual((screen["pane1"]["value"], screen["pane2"]["value"]), ("", ""), screen)
        car, = [t for t in dump["tours"] if t["id"] == 43]
        self.assertEqual((car["visible"], car["count"]), (False, 0))
        self.assertEqual(dump["navigation"]["mode"], 2)
        self.assertIsNone(program.message())
        panel, = [s for s in dump["aurora"]["sprites"] if s["z"] == 149]
        png = self.session.path("frame.png")
        program.send("snap " + png)
        self.assertEqual(PanelOnScreenTest.bright(png, panel["position"]), set())
        self.assertEqual(len(self.lost_sounds(program)), 1)

        # A minute more without the receiver.
        for _ in range(6):
            program.send("wait 10000")
        self.assertEqual(len(self.lost_sounds(program)), 1)
        warnings = self.session.warnings()
        self.assertEqual(sum(1 for w in warnings if "opening it again" in w), 1, warnings)
        self.assertLessEqual(sum(1 for w in warnings if "Cant connect to the Com port" in w), 1, warnings)
        # Each retry's reader thread ends at once; none is a refused priority.
        self.assertEqual([w for w in warnings if "thread priority" in w], [], warnings)
        self.assertIsNone(program.message())

        # Plugged in again: the next retry opens it, and the drive goes on.
        self.session.port = SilentPort(self.session.folder)
        self.assertTrue(wait_for(lambda: program.send("wait 500") or program.dump()["gps"]["state"] == 1, 20))
        port = os.open(self.session.port.b, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, port)
        program.send("wait 1000")
        for i in range(50, 56):
            program.feed_fix(port, pairs, i, 2000)
        after = program.nav()["record"]
        self.assertNotEqual(after["text"], texts[324], after)
        self.assertNotEqual(after["remainingTime"], UNKNOWN, after)
        self.assertLess(after["remainingDistance"], before["remainingDistance"])
        self.assertIsNone(program.message())


if __name__ == "__main__":
    unittest.main()
