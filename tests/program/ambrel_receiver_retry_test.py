"""A live receiver that falls silent while navigating: COM1 is one end of a
socat pair and python writes the first fixes of the drive from Vaduz to
Malbun (tools/fixtures/mknmea.py `drive` over the route's geometry) into
the other. After 30 s without data (the program's clock) no dialog covers
the navigation screen, the receiver is opened again by itself, and once
data flows again guidance goes on within 5 s."""
import os
import unittest

import ambrel_guidance_test as guidance
from ambrel_navigation_test import FIND_ROUTE, NAVIGATE, Program, VaduzMalbunCase, fix_pairs
from driver_session import wait_for


class ReceiverRetryTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
                          "<pane1>DST</pane1><pane2>TTA</pane2>", with_port=True)

    def test_silence_then_data_again(self):
        program = ReceiverRetryTest.program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = guidance.drive_file(self.session, program, "start", 800, 36, 1)
        pairs = fix_pairs(log)
        program.menu_item(NAVIGATE)
        self.assertEqual(program.dump()["gps"]["state"], 1)
        port = os.open(self.session.port.b, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, port)

        for i in range(8):
            program.feed_fix(port, pairs, i, 1000)
        before = program.nav()["record"]
        self.assertNotEqual(before["remainingTime"], 4294967295, before)

        # 30 s of silence: the time-out leaves no dialog, navigation runs on
        # and the receiver is opened again.
        program.send("wait 30000")
        reopened = lambda: any("opening it again" in w for w in self.session.warnings())  # noqa: E731
        self.assertTrue(wait_for(lambda: program.send("wait 200") or reopened(), 10))
        self.assertTrue(wait_for(lambda: program.send("wait 200") or program.dump()["gps"]["state"] == 1, 10))
        self.assertIsNone(program.message())
        self.assertEqual(program.nav()["mode"], 2)

        for i in range(8, 12):
            program.feed_fix(port, pairs, i, 1000)
        after = program.nav()["record"]
        self.assertNotEqual(after["remainingTime"], 4294967295, after)
        self.assertLess(after["remainingDistance"], before["remainingDistance"])
        self.assertIsNone(program.message())


if __name__ == "__main__":
    unittest.main()
