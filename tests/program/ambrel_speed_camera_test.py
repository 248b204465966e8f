"""The speed-camera warnings in the running program: with every warning
distance switched on, a replayed drive east along Vorarlberger Strasse
(OSM way 2025) from node 7039 to node 223, navigating to node 223 through
the command server, warns of the cameras ahead in the route corridor: first
the 100 m warning of camera 4 (18 m away), then the 500 m warnings of
cameras 6, 5, 2 and 3; cameras 0 and 1, which face the other way, never
warn, so once the car has passed camera 3 no warning comes; each of the
four warns once more as it comes within 100 m. The warning
icon and the speed-limit sign are sprites in the top left corner.

The oracle is python over the OSM extract: every camera lies within 8 m of
the way, and those that warn have an unknown angle or one within 90 degrees
of the way's eastward bearing at their nearest segment."""
import math
import os
import socket
import subprocess
import sys
import unittest

from ambrel_navigation_test import NavigationSession, Program, nav_settings
from ambrel_session import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
MKNMEA = os.path.join(HERE, "..", "..", "tools", "fixtures", "mknmea.py")
OSM = os.environ.get("AMBREL_SAMPLE_OSM", "")

sys.path.insert(0, os.path.join(HERE, "..", "atlas"))
import osm_census  # noqa: E402

WAY = "2025"
START, END = "7039", "223"
# The cameras by ordinal: their nodes, and the angles of the camera table.
CAMERAS = ["11093", "11094", "11095", "11096", "24064", "24109", "24132"]
ANGLES = [209, 209, 65, 65, 65535, 64, 64]
UNKNOWN_ANGLE = 65535
STANDING_FIXES = 10
SCOUT = "<SCOUT><warn100>yes</warn100><warn500>yes</warn500><warn1000>yes</warn1000></SCOUT>"
ICON_Z = 224
METRES_PER_MS = math.pi / 180.0 * 6380935.276 / 3600000.0


def flat(p, at):
    """p relative to `at`, in metres flattened at `at`'s latitude."""
    k = math.cos(math.radians(at[1] / 3600000.0))
    return (p[0] - at[0]) * k * METRES_PER_MS, (p[1] - at[1]) * METRES_PER_MS


def nearest_segment(p, points):
    """(metres, index) of the segment of `points` nearest to p."""
    best = None
    for i, (a, b) in enumerate(zip(points, points[1:])):
        (ax, ay), (bx, by) = flat(a, p), flat(b, p)
        dx, dy = bx - ax, by - ay
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, -(ax * dx + ay * dy) / (dx * dx + dy * dy)))
        d = math.hypot(ax + t * dx, ay + t * dy)
        if best is None or d < best[0]:
            best = (d, i)
    return best


def bearing(a, b):
    """Degrees clockwise from north of the flattened segment ab."""
    x, y = flat(b, a)
    return math.degrees(math.atan2(x, y)) % 360


class SpeedCameraTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        nodes, _, ways, _ = osm_census.read(OSM)
        refs = ways[WAY][0]
        # The drive runs against the way's order: from node 7039 back to 223.
        start, end = refs.index(START), refs.index(END)
        section = refs[min(start, end):max(start, end) + 1]
        if start > end:
            section.reverse()
        cls.path = [nodes[r] for r in section]
        cls.cameras = [nodes[c] for c in CAMERAS]

    def test_cameras_lie_on_the_way_and_face_the_drive_or_not(self):
        facing = []
        for ordinal, camera in enumerate(self.cameras):
            metres, index = nearest_segment(camera, self.path)
            self.assertLess(metres, 8, ordinal)
            turn = abs((ANGLES[ordinal] - bearing(self.path[index], self.path[index + 1]) + 180) % 360 - 180)
            if ANGLES[ordinal] == UNKNOWN_ANGLE or turn <= 90:
                facing.append(ordinal)
        self.assertEqual(facing, [2, 3, 4, 5, 6])

    def write_log(self, folder):
        """Ten standing fixes at node 7039, then the drive to node 223 at
        50 km/h, one fix a second."""
        path = os.path.join(folder, "way.path")
        with open(path, "w") as f:
            f.write("".join("%d,%d\n" % p for p in self.path))
        drive = os.path.join(folder, "drive.nmea")
        subprocess.run(["/usr/bin/python3", MKNMEA, "drive", drive, "--path", path, "--speed", "50", "--every",
                        "1", "--start", "2007-09-15T12:00:%02d" % STANDING_FIXES], check=True)
        x, y = self.path[0]
        lat = "%02d%07.4f,N" % (y // 3600000, (y % 3600000) / 60000.0)
        lon = "%03d%07.4f,E" % (x // 3600000, (x % 3600000) / 60000.0)
        course = bearing(self.path[0], self.path[1])
        bodies = []
        for second in range(STANDING_FIXES):
            clock = "1200%02d.00" % second
            bodies.append("GPRMC,%s,A,%s,%s,0.0,%.1f,150907,," % (clock, lat, lon, course))
            bodies.append("GPGGA,%s,%s,%s,1,08,1.0,450,M,0.0,M,," % (clock, lat, lon))
        standing = subprocess.run(["/usr/bin/python3", MKNMEA, "sentence"] + bodies, check=True,
                                  capture_output=True).stdout
        log = os.path.join(folder, "cameras.nmea")
        with open(log, "wb") as out, open(drive, "rb") as rest:
            out.write(standing + rest.read())
        with open(drive) as f:
            return log, len(f.read().splitlines()) // 2

    def passed_camera_3(self, dump):
        """Whether the car is beyond camera 3 along the drive."""
        position = dump["gps"]["fix"]["position"]
        if position is None:
            return False
        _, car = nearest_segment(position, self.path)
        _, camera = nearest_segment(self.cameras[3], self.path)
        return car > camera + 1

    def test_drive_warns_of_the_cameras_ahead_once_each(self):
        session = NavigationSession()
        self.addCleanup(session.close)
        session.write_settings(nav_settings().replace("</settings>", SCOUT + "</settings>"))
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        program = Program(self, session, "--tcpserver=127.0.0.1:%d" % port)
        self.addCleanup(program.finish)
        log, fixes = self.write_log(session.folder)
        program.send("gps-replay " + log)
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            s.sendall(b"GET /destination=47.2143893;9.5646619 HTTP/1.0\r\n\r\n")
            # The server polls its sockets on the program's (virtual) clock;
            # the standing fixes cover these steps.
            self.assertTrue(wait_for(lambda: program.send("wait 100") or program.nav()["mode"] == 2, 10))

        def scout_jobs(dump):
            return [job["files"] for job in dump["sounds"] if job["name"] == "scout"]

        first = None
        after_camera_3 = None
        for _ in range(STANDING_FIXES + fixes + 2):
            program.send("wait 1000")
            dump = program.dump()
            jobs = scout_jobs(dump)
            if first is None and jobs:
                first = dump
            if after_camera_3 is None and self.passed_camera_3(dump):
                after_camera_3 = len(jobs)
        self.assertIsNotNone(first, "no warning")
        self.assertEqual(scout_jobs(first)[:5], [["scout_100.wav"]] + [["scout_500.wav"]] * 4)
        sprites = [s for s in first["aurora"]["sprites"] if s["z"] == ICON_Z]
        icon = [s for s in sprites if s["position"] == [10, 10]]
        sign = [s for s in sprites if s["position"] == [10, 84]]
        self.assertEqual(len(icon), 1, sprites)
        self.assertEqual((icon[0]["size"], icon[0]["opacity"], icon[0]["skin"], icon[0]["visible"]),
                         ([68, 68], 128, 168, True))
        self.assertEqual(len(sign), 1, sprites)
        self.assertEqual((sign[0]["skin"], sign[0]["visible"]), (410, True))
        # Each of the four comes into the 100 m grade once as the car nears it.
        self.assertEqual(scout_jobs(dump)[5:], [["scout_100.wav"]] * 4)
        self.assertIsNotNone(after_camera_3, "the car never passed camera 3")
        self.assertEqual(len(scout_jobs(dump)), after_camera_3, scout_jobs(dump))


if __name__ == "__main__":
    unittest.main()
