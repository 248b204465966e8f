"""A receiver that sends no speed (GGA sentences only) guides as well as one
that does: the journey from Vaduz to Malbun (the fastest route's geometry,
tools/fixtures/mknmea.py `drive`) replayed once as recorded (RMC and GGA)
and once as its GGA sentences alone, at 50 km/h a fix a second and at
90 km/h a fix every 4 s. Without speeds every instruction spoken with them
is spoken too, in the same order and no later (the sounds dump read every
4 s of the drive; an instruction due at the first fix, which no fix before
it gives a speed, by the next reading). With a fix every 4 s the speed of
the way through fixes 100 m apart reads low where the road bends, so
there an instruction may come one fix (one reading) later. And "you have reached your destination" is spoken as
navigation ends at the destination.

The first fix of a receiver without speeds tells none, and no fix before
it does: the first manoeuvre is still said no more than one fix's travel
after a receiver with speeds says it, on the sample journey and on drives
of a fix every 4 s at 90 km/h from the route's start and from 700 m on
(the first fix 44 m before a roundabout that the next fix is past)."""
import os
import unittest

import ambrel_guidance_test as guidance
from ambrel_navigation_test import FIND_ROUTE, NAVIGATE, Program, VaduzMalbunCase
from ambrel_session import PROGRAM_DIR

SAMPLE_JOURNEY = os.path.join(PROGRAM_DIR, "nmea", "vaduz-malbun.nmea")

ARRIVAL = "destination_reached.wav"
STEP_MS = 4000


class SpeedlessTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
                          "<pane1>DST</pane1><pane2>TTA</pane2>")

    def spoken(self, log, fixes, every):
        """Navigates the replayed `log` to its end: the spoken navigation
        jobs' files with the step of the drive they came in, and whether
        navigation ended."""
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        self.assertEqual(program.nav()["mode"], 2)
        jobs = []
        for step in range(fixes * every * 1000 // STEP_MS + 3):
            program.send("wait %d" % STEP_MS)
            dump = program.dump()
            navigation = [job["files"] for job in dump["sounds"] if job["name"] == "navigation"]
            jobs += [(files, step) for files in navigation[len(jobs):]]
            if dump["navigation"]["mode"] == 0:
                break
        ended = program.nav()["mode"] == 0
        self.assertEqual(program.finish(), 0)
        return jobs, ended

    def check(self, name, kmh, every, late=0):
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = guidance.drive_file(self.session, program, name, None, kmh, every)
        self.assertEqual(program.finish(), 0)
        with open(log, newline="") as f:
            lines = f.readlines()
        gga = os.path.join(self.session.folder, name + "_gga.nmea")
        with open(gga, "w", newline="") as f:
            f.writelines(line for line in lines if line.startswith("$GPGGA"))

        with_speed, ended = self.spoken(log, fixes, every)
        self.assertTrue(ended)
        without_speed, ended = self.spoken(gga, fixes, every)
        self.assertTrue(ended)
        self.assertGreaterEqual(len(with_speed), 5, with_speed)
        self.assertIn(ARRIVAL, without_speed[-1][0], without_speed)
        # Each instruction of the drive with speeds, in order, no later.
        at = 0
        for files, step in with_speed:
            while at < len(without_speed) and without_speed[at][0] != files:
                at += 1
            self.assertLess(at, len(without_speed), (files, step, with_speed, without_speed))
            self.assertLessEqual(without_speed[at][1], max(step, 1) + late, (files, with_speed, without_speed))
            at += 1

    def test_a_fix_a_second_at_50_kmh(self):
        self.check("second", 50, 1)

    def test_a_fix_every_4_s_at_90_kmh(self):
        self.check("four", 90, 4, late=1)


    def first_said(self, log, seconds):
        """(the manoeuvre shown, its distance in metres) at the fix on which
        navigation first spoke, navigating before the first fix of the
        replayed `log`; None when nothing was said in `seconds`."""
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        program.menu_item(NAVIGATE)
        program.send("gps-replay " + log)
        # Halfway between fixes: each reading follows one new fix at most.
        program.send("wait 500")
        said = None
        for _ in range(seconds):
            dump = program.dump()
            if any(job["name"] == "navigation" for job in dump["sounds"]):
                said = dump["navigation"]["record"]["text"], dump["navigation"]["record"]["distance"]
                break
            program.send("wait 1000")
        self.assertEqual(program.finish(), 0)
        return said

    def test_the_first_manoeuvre_is_said_as_with_speeds(self):
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        # (journey, metres a fix drives)
        journeys = [(SAMPLE_JOURNEY, 50 / 3.6)]
        for skip in (0, 700):
            log, _ = guidance.drive_file(self.session, program, "skip%d" % skip, 3000, 90, 4, skip)
            journeys.append((log, 100))
        self.assertEqual(program.finish(), 0)
        for log, travel in journeys:
            with open(log, newline="") as f:
                lines = f.readlines()
            # The replay sends a fix the time after the one before it has
            # passed, and the second fix with the first; a fix without a
            # position (which moves nothing) ahead of them makes the first
            # fix of the drive come alone.
            stamp = lines[0].split(",")[1]
            second = int(stamp[:2]) * 3600 + int(stamp[2:4]) * 60 + int(stamp[4:6]) - 1
            before = "%02d%02d%02d%s" % (second // 3600, second // 60 % 60, second % 60, stamp[6:])
            rmc, gga = log + ".rmc", log + ".gga"
            for path, kind, blank in ((rmc, "$GP", "GPRMC,%s,V,,,,,,,150907,,"),
                                      (gga, "$GPGGA", "GPGGA,%s,,,,,0,00,,,M,,M,,")):
                with open(path, "w", newline="") as f:
                    f.write(guidance.mknmea.sentence(blank % before))
                    f.writelines(line for line in lines if line.startswith(kind))
            with_speed, without_speed = self.first_said(rmc, 20), self.first_said(gga, 20)
            self.assertIsNotNone(with_speed, log)
            self.assertIsNotNone(without_speed, log)
            self.assertEqual(without_speed[0], with_speed[0], log)
            self.assertGreaterEqual(without_speed[1], with_speed[1] - travel, (log, with_speed, without_speed))


if __name__ == "__main__":
    unittest.main()
