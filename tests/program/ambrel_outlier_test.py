"""One bad fix does not derail guidance: the whole route from Vaduz to
Malbun driven at 90 km/h (a fix every 4 s, tools/fixtures/mknmea.py `drive`
over the route's own geometry), once as recorded and once with one fix in
the middle moved 2 km east. The program speaks the same instructions in
both runs (the sounds dump's "navigation" jobs, in order), never "please
turn around", and both runs arrive."""
import math
import os
import sys
import unittest

import ambrel_guidance_test as guidance
from ambrel_navigation_test import FIND_ROUTE, NAVIGATE, Program, VaduzMalbunCase

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "fixtures"))
import mknmea  # noqa: E402

RADIUS = 6380935.276


def fix_position(line):
    """(latitude, longitude) in degrees of the RMC or GGA sentence `line`."""
    fields = line.strip()[1:].split("*")[0].split(",")
    lat_at, lon_at = (3, 5) if fields[0].endswith("RMC") else (2, 4)
    lat = int(fields[lat_at][:2]) + float(fields[lat_at][2:]) / 60
    lon = int(fields[lon_at][:3]) + float(fields[lon_at][3:]) / 60
    return lat, lon


def placed_at(line, lat, lon):
    """The RMC or GGA sentence `line` at (lat, lon) in degrees of the
    northern and eastern hemispheres, checksum written anew."""
    fields = line.strip()[1:].split("*")[0].split(",")
    lat_at, lon_at = (3, 5) if fields[0].endswith("RMC") else (2, 4)
    fields[lat_at] = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    fields[lon_at] = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    return mknmea.sentence(",".join(fields))


def moved_east(line, metres):
    """The RMC or GGA sentence `line` with its longitude `metres` further
    east on the sphere."""
    lat, lon = fix_position(line)
    return placed_at(line, lat, lon + math.degrees(metres / (RADIUS * math.cos(math.radians(lat)))))


class OutlierTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
                          "<pane1>DST</pane1><pane2>TTA</pane2>")

    def drive(self, log, fixes, every=4):
        """Navigates the replayed `log` (a fix every `every` seconds) to its
        end: the spoken navigation jobs' files and whether it arrived."""
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        self.assertEqual(program.nav()["mode"], 2)
        # Ten fixes a step, so that each answer comes within the driver's time.
        for _ in range(0, fixes + 2, 10):
            program.send("wait %d" % (10 * every * 1000))
        arrived = program.nav()["mode"] == 0
        spoken = [job["files"] for job in program.dump()["sounds"] if job["name"] == "navigation"]
        self.assertEqual(program.finish(), 0)
        return spoken, arrived

    def test_a_fix_2_km_off_changes_nothing_spoken(self):
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = guidance.drive_file(self.session, program, "whole", None, 90, 4)
        self.assertEqual(program.finish(), 0)
        with open(log, newline="") as f:
            lines = f.readlines()
        # Each fix is an RMC and a GGA sentence.
        bad = fixes // 2
        lines[2 * bad:2 * bad + 2] = [moved_east(line, 2000) for line in lines[2 * bad:2 * bad + 2]]
        disturbed = os.path.join(self.session.folder, "disturbed.nmea")
        with open(disturbed, "w", newline="") as f:
            f.writelines(lines)

        clean_words, clean_arrived = self.drive(log, fixes)
        bad_words, bad_arrived = self.drive(disturbed, fixes)
        self.assertTrue(clean_arrived and bad_arrived)
        self.assertGreaterEqual(len(clean_words), 5, clean_words)
        self.assertEqual(bad_words, clean_words)
        self.assertFalse(any("opposite_direction.wav" in files for files in bad_words))


if __name__ == "__main__":
    unittest.main()
