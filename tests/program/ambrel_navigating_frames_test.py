"""The navigating frame benchmark draws what the program shows: the running
program navigates the sample journey (Find route from the routing points'
file, Replay journey of nmea/vaduz-malbun.nmea through the driver's
`gps-replay`, Navigate, then a `wait 1000` per fix on the virtual clock)
and its snapshots at five seconds of the drive, through Vaduz, out of it and
up the hairpins to Malbun, equal pixel for pixel the screens that
`navigating_frames` composes at those seconds in its own process through
the benchmark's drawing path (bench/navigating_journey.h), with the same
settings, routing points and clock."""
import os
import subprocess
import unittest

from ambrel_guidance_test import ClockProgram
from ambrel_navigation_test import FIND_ROUTE, NAVIGATE, NavigationSession
from ambrel_session import PROGRAM_DIR, differing_pixels

FRAMES = os.path.join(PROGRAM_DIR, "navigating_frames")
JOURNEY = os.path.join(PROGRAM_DIR, "nmea", "vaduz-malbun.nmea")
SECONDS = (30, 150, 400, 700, 1000)


class NavigatingFramesTest(unittest.TestCase):
    def setUp(self):
        self.session = NavigationSession()
        self.program = None

    def tearDown(self):
        try:
            if self.program:
                self.program.driver.finish()
        finally:
            self.session.close()

    def test_snapshots_equal_the_benchmark_frames(self):
        frames = self.session.path("frames")
        os.makedirs(frames)
        subprocess.run([FRAMES, frames, *map(str, SECONDS)], check=True, capture_output=True, text=True,
                       env=dict(self.session.env(), LC_ALL="C"), timeout=600)
        os.makedirs(self.session.user)
        for name in ("settings.xml", "last_pts.nn2.xml"):
            with open(os.path.join(frames, name), encoding="utf-8") as f, \
                    open(os.path.join(self.session.user, name), "w", encoding="utf-8") as out:
                out.write(f.read())
        with open(os.path.join(frames, "clock_start.txt")) as f:
            start = f.read().strip()
        program = self.program = ClockProgram(self, self.session, start)
        program.menu_item(FIND_ROUTE)
        program.send("gps-replay " + JOURNEY)
        program.menu_item(NAVIGATE)
        self.assertEqual(program.nav()["mode"], 2)
        for second in range(1, SECONDS[-1] + 1):
            program.send("wait 1000")
            if second in SECONDS:
                snapshot = self.session.path("snap_%d.png" % second)
                program.send("snap " + snapshot)
                frame = os.path.join(frames, "frame_%d.png" % second)
                self.assertEqual(differing_pixels(snapshot, frame), 0, second)


if __name__ == "__main__":
    unittest.main()
