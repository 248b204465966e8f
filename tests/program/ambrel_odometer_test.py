"""The odometer in the running program, on live fixes that python writes
into a socat pty standing for COM1, one at a time on the program's virtual
clock (each fix written, waited for in the GPS dump, then the clock moved on
by the fixes' interval).

A document that lacks its values is written whole at exit. A run killed
with SIGKILL after two minutes of driving leaves, for the next start, at
least the distance counted up to the last 60 s. A fix 2 km off the drive
from Vaduz to Malbun adds nothing: the odometer grows by the undisturbed
drive's length. The lengths are python's great-circle sums over the fixes
written (sphere of radius 6,380,935.276 m).

A minute northwards at 7, 20, 30, 50 and 130 km/h, a fix a second, counts
each minute's length within 0.5 %. A receiver without speeds (GGA only)
that drives 20 s at 50 km/h and then stands for a minute, its fixes
scattered up to 3 m around where it stands, counts the drive within 1 % and
the minute standing under 5 m."""
import math
import os
import random
import sys
import unittest

import ambrel_guidance_test as guidance
from ambrel_gps_test import GPS_TRACKING, STEP_MAS, ClockedProgram, arc_metres, equator_pair, nmea_positions
from ambrel_navigation_test import FIND_ROUTE, MALBUN, MAS, RADIUS, VADUZ, NavigationSession, points_file
from ambrel_outlier_test import fix_position, moved_east
from driver_session import wait_for

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "fixtures"))
import mknmea  # noqa: E402

# The longest a run may go without saving what it counted.
SAVE_PERIOD_S = 60
# Where the drives northwards start: 47 degrees north, 9.5 east (ms of arc).
NORTH_START = (34200000, 169200000)


def northwards(second, north, kmh, gga_only=False, east=0.0):
    """The sentences of a fix `second` s after 12:00:00 UTC on 15 September
    2007, `north` and `east` metres from NORTH_START, heading north at `kmh`
    (an RMC and a GGA sentence; the GGA alone with `gga_only`), and the
    position the sentences carry (x, y in ms of arc)."""
    y = NORTH_START[1] + north / RADIUS / MAS
    x = NORTH_START[0] + east / (RADIUS * math.cos(y * MAS)) / MAS
    lat, lon = mknmea.nmea_angle(y, 2, "NS"), mknmea.nmea_angle(x, 3, "EW")
    clock = "%02d%02d%02d.00" % (12 + second // 3600, second // 60 % 60, second % 60)
    gga = mknmea.sentence("GPGGA,%s,%s,%s,1,08,1.0,450.0,M,0.0,M,," % (clock, lat, lon))
    rmc = mknmea.sentence("GPRMC,%s,A,%s,%s,%.1f,0.0,150907,," % (clock, lat, lon, kmh / 1.852))
    carried = fix_position(gga)
    return (gga if gga_only else rmc + gga).encode("ascii"), (carried[1] * 3600000, carried[0] * 3600000)


def great_circle(a, b):
    """Metres between two points (x, y in ms of arc) on the sphere."""
    (x1, y1), (x2, y2) = [(x * MAS, y * MAS) for x, y in (a, b)]
    h = math.sin((y2 - y1) / 2) ** 2 + math.cos(y1) * math.cos(y2) * math.sin((x2 - x1) / 2) ** 2
    return 2 * RADIUS * math.asin(math.sqrt(h))


def fix_time(pair):
    """The "HH:MM:SS" of the GPS dump for an RMC and GGA pair."""
    text = pair.split(b",")[1][:6].decode()
    return "%s:%s:%s" % (text[:2], text[2:4], text[4:6])


class OdometerTest(unittest.TestCase):
    def new_session(self, with_port=False):
        session = NavigationSession(with_port=with_port)
        self.addCleanup(session.close)
        session.write_settings()
        return session

    def start(self, session):
        program = ClockedProgram(self, session)
        self.addCleanup(lambda: program.driver.process.poll() is None and program.finish())
        return program

    def receiver(self, program, session):
        """Connects the receiver; answers the pty end to write fixes into."""
        program.menu_item(GPS_TRACKING)
        self.assertEqual(program.dump()["gps"]["state"], 1)
        port = os.open(session.port.b, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, port)
        return port

    def feed(self, program, port, pair, seconds):
        """Writes one fix, waits (bounded) until the program has it, then
        moves the clock on by `seconds`."""
        os.write(port, pair)
        self.assertTrue(wait_for(lambda: program.dump()["gps"]["fix"]["time"] == fix_time(pair), 10), pair)
        program.send("wait %d" % (seconds * 1000))

    def test_a_document_without_values_is_written_whole(self):
        session = self.new_session()
        saved = os.path.join(session.user, "odometer.xml")
        with open(saved, "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<odometer/>\n')
        program = self.start(session)
        odometer = program.dump()["odometer"]
        self.assertEqual((odometer["private"], odometer["business"], odometer["total"]), (0, 0, 0))
        program.send("quit")
        self.assertEqual(program.finish(), 0)
        values = [session.xpath(saved, "string(/odometer/distance/%s)" % name)
                  for name in ("private", "business", "total")]
        self.assertEqual(values, ["0", "0", "0"])
        self.assertEqual(session.xpath(saved, "string(/odometer/counter)"), "none")
        self.assertFalse([line for line in session.log_lines() if line.startswith("ERR")], session.log_lines())

    def test_a_killed_run_keeps_all_but_the_last_minute(self):
        session = self.new_session(with_port=True)
        program = self.start(session)
        port = self.receiver(program, session)
        # Two minutes eastwards along the equator at 36 km/h, a fix every 5 s.
        drive, every = 120, 5
        for second in range(0, drive + 1, every):
            self.feed(program, port, equator_pair(second, STEP_MAS * second), every)
        step = arc_metres(STEP_MAS * every)
        self.assertEqual(program.dump()["odometer"]["private"], round(drive // every * step))
        program.driver.process.kill()
        program.driver.process.wait(timeout=10)
        program.driver.sock.close()

        program = self.start(session)
        kept = program.dump()["odometer"]
        self.assertGreaterEqual(kept["private"], round((drive - SAVE_PERIOD_S) // every * step), kept)
        self.assertLessEqual(kept["private"], round(drive // every * step), kept)
        self.assertEqual(kept["total"], kept["private"], kept)
        program.send("quit")
        self.assertEqual(program.finish(), 0)

    def test_a_minute_at_each_speed_counts_its_length(self):
        session = self.new_session(with_port=True)
        program = self.start(session)
        port = self.receiver(program, session)
        second, north, driven, last = 0, 0.0, 0.0, None
        for kmh in (7, 20, 30, 50, 130):
            length = 0.0
            for _ in range(60 if last else 61):
                pair, position = northwards(second, north, kmh)
                if last:
                    length += great_circle(last, position)
                self.feed(program, port, pair, 1)
                second, north, last = second + 1, north + kmh / 3.6, position
            driven += length
            counted = program.dump()["odometer"]["private"]
            self.assertLessEqual(abs(counted - driven), length * 0.005, (kmh, counted, driven, length))
        program.send("quit")
        self.assertEqual(program.finish(), 0)

    def test_a_receiver_without_speeds_standing_counts_nothing(self):
        session = self.new_session(with_port=True)
        program = self.start(session)
        port = self.receiver(program, session)
        scatter = random.Random(149)
        positions = []
        for second in range(21):
            pair, position = northwards(second, 50 / 3.6 * second, 50, gga_only=True)
            self.feed(program, port, pair, 1)
            positions.append(position)
        driven = sum(great_circle(a, b) for a, b in zip(positions, positions[1:]))
        at_stop = program.dump()["odometer"]["private"]
        self.assertLess(abs(at_stop - driven), driven / 100, (at_stop, driven))
        for second in range(21, 81):
            while True:
                dx, dy = scatter.uniform(-3, 3), scatter.uniform(-3, 3)
                if dx * dx + dy * dy <= 9:
                    break
            pair, _ = northwards(second, 50 / 3.6 * 20 + dy, 0, gga_only=True, east=dx)
            self.feed(program, port, pair, 1)
        standing = program.dump()["odometer"]["private"] - at_stop
        self.assertLess(standing, 5)
        program.send("quit")
        self.assertEqual(program.finish(), 0)

    def test_a_fix_2_km_off_adds_nothing(self):
        session = self.new_session(with_port=True)
        session.write_points(points_file(VADUZ, MALBUN))
        program = self.start(session)
        program.menu_item(FIND_ROUTE)
        # The drive's files go into the session's folder.
        self.session = session
        # The whole route at 90 km/h, a fix every 8 s.
        log, _ = guidance.drive_file(self.session, program, "whole", None, 90, 8)
        with open(log, "rb") as f:
            lines = f.read().splitlines(keepends=True)
        positions = nmea_positions(log)
        undisturbed = sum(great_circle(a, b) for a, b in zip(positions, positions[1:]))
        pairs = [lines[i] + lines[i + 1] for i in range(0, len(lines) - 1, 2)]
        bad = len(pairs) // 2
        pairs[bad] = b"".join(moved_east(line.decode(), 2000).encode() for line in lines[2 * bad:2 * bad + 2])

        port = self.receiver(program, session)
        for pair in pairs:
            self.feed(program, port, pair, 8)
        counted = program.dump()["odometer"]["private"]
        self.assertLess(abs(counted - undisturbed), undisturbed / 100, (counted, undisturbed))
        program.send("quit")
        self.assertEqual(program.finish(), 0)


if __name__ == "__main__":
    unittest.main()
