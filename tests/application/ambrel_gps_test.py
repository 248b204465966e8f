"""GPS journeys in the running program, one start for the lot: Save journey
proposes its name from the virtual clock (against GNU date) and records into
"nmea/" below the program folder; Replay journey asks for the log and the
speed (1x preselected) and replays it, each fix moving the car (tour 43, its
head picture and angle) with the status strip shown; the end of the replay
hides the car and tells the driver; names that would leave the folder
record nothing; after quit the recording's sentences check and carry the
replayed positions, and the chosen factor is saved.

The drive is tools/fixtures/mknmea.py `drive` along a straight street line
in Vaduz at 36 km/h, one fix a second, 9 satellites."""
import math
import os
import subprocess
import unittest

from ambrel_navigation_test import TEXTS, NavigationSession, Program, find_control
from ambrel_session import SocketDriver, centre, default_settings

HERE = os.path.dirname(os.path.abspath(__file__))
MKNMEA = os.path.join(HERE, "..", "..", "tools", "fixtures", "mknmea.py")
START = "2007-09-15T14:32:00"
# Main menu items; the input and list dialogs' controls.
REPLAY_JOURNEY, SAVE_JOURNEY = 8, 9
EDIT = 1059
NEXT, CLOSE = 1008, 1006
FIRST_ITEM = 1048
# Eastwards in Vaduz: about 200 m at 36 km/h, some 20 fixes.
LINE = [(34281198, 169699872), (34290700, 169699872)]


def front_control(dump, control_id):
    """The control of the newest visible dialog host."""
    hosts = [w for w in dump["windows"] if w["class"] == "#32770" and w["visible"]]
    return find_control([max(hosts, key=lambda w: w["handle"])], control_id)


def nmea_positions(path):
    """(lon, lat) in ms of arc of the RMC sentences, with each checksum
    checked."""
    positions = []
    with open(path, encoding="ascii") as f:
        for line in f.read().splitlines():
            body, _, given = line[1:].partition("*")
            value = 0
            for c in body:
                value ^= ord(c)
            assert "%02X" % value == given.upper(), line
            fields = body.split(",")
            if fields[0].endswith("RMC") and fields[3]:
                lat = (int(fields[3][:2]) + float(fields[3][2:]) / 60) * 3600000
                lon = (int(fields[5][:3]) + float(fields[5][3:]) / 60) * 3600000
                positions.append((lon if fields[6] == "E" else -lon, lat if fields[4] == "N" else -lat))
    return positions


class ClockedProgram(Program):
    """A run whose virtual clock starts at START (local time)."""

    def __init__(self, test, session):
        self.test, self.session, self.count = test, session, 0
        self.driver = SocketDriver(session, [], AMBREL_CLOCK_START=START)

    def menu_item(self, index):
        """Chooses item `index` of the main menu, opening it unless it is
        open (it keeps the page it showed last)."""
        screens = self.dump().get("screens", [])
        if not screens:
            self.send("tap %d %d" % centre(self.dump()["application"]["buttons"]["menu"]["rect"]))
        while self.dump()["screens"][-1]["current"] != index // 6:
            self.tap_control(NEXT)
        self.tap_control(FIRST_ITEM + index % 6)


class JourneyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = NavigationSession()
        cls.folder = cls.session.use_program_folder()
        cls.session.write_settings(default_settings())
        path = cls.session.path("line.txt")
        with open(path, "w") as f:
            f.write("".join("%d,%d\n" % p for p in LINE))
        cls.log = cls.session.path("drive.nmea")
        subprocess.run(["/usr/bin/python3", MKNMEA, "drive", cls.log, "--path", path, "--speed", "36", "--every", "1",
                        "--start", "2007-09-15T12:00:00", "--satellites", "9"], check=True)
        cls.replayed = nmea_positions(cls.log)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_record_while_replaying(self):
        program = ClockedProgram(self, self.session)
        expected = subprocess.run(["date", "-d", "2007-09-15 14:32", "+gps-%y%m%d-%H%M"], capture_output=True,
                                  text=True, check=True).stdout.strip()
        # Names that would leave the folder, and cancel, record nothing.
        for name in ("../x", "a/b", None):
            program.menu_item(SAVE_JOURNEY)
            dump = program.dump()
            self.assertEqual(front_control(dump, EDIT)["text"], expected)
            if name is None:
                program.tap_control(CLOSE)  # the menu stays open
            else:
                self.set_edit(program, name)
                program.tap_control(NEXT)
            self.assertFalse(program.dump()["gps"]["recording"], name)
        program.menu_item(SAVE_JOURNEY)
        program.tap_control(NEXT)
        self.assertTrue(program.dump()["gps"]["recording"])
        recording = os.path.join(self.folder, "nmea", expected + ".nmea")
        self.assertTrue(os.path.exists(recording))

        program.send("answer-open " + self.log)
        program.menu_item(REPLAY_JOURNEY)
        dump = program.dump()
        listing = dump["lists"][-1]
        self.assertEqual([row["text"] for row in listing["rows"]], ["1x", "2x", "5x", "10x"])
        self.assertEqual(listing["selected"], 0)
        program.tap_control(NEXT)
        self.assertEqual(program.dump().get("screens", []), [])
        program.send("wait 150")
        count = 0
        for fix in range(len(self.replayed)):
            dump = program.dump()
            gps, car = dump["gps"], [t for t in dump["tours"] if t["id"] == 43][0]
            self.assertEqual(gps["state"], 2, fix)
            self.assertTrue(gps["stripVisible"], fix)
            self.assertEqual(car["count"], count + 1, fix)
            self.assertTrue(car["visible"], fix)
            self.assertEqual(car["headIndex"], 2, fix)
            # The head turns by the course (east) on a north-up map.
            self.assertAlmostEqual(math.degrees(car["headAngle"]) % 360, 90, delta=0.01, msg=fix)
            count = car["count"]
            program.send("wait 1000")
        self.assertEqual(program.message(), (TEXTS[124], TEXTS[353]))
        dump = program.dump()
        car = [t for t in dump["tours"] if t["id"] == 43][0]
        self.assertEqual((dump["gps"]["state"], car["visible"], car["count"]), (0, False, 0))
        program.answer()
        program.send("quit")
        self.assertEqual(program.finish(), 0)

        recorded = nmea_positions(recording)
        self.assertEqual(len(recorded), len(self.replayed))
        for (x, y), (rx, ry) in zip(recorded, self.replayed):
            self.assertLess(abs(x - rx), 6, (x, rx))  # 0.0001' is 6 ms of arc
            self.assertLess(abs(y - ry), 6, (y, ry))
        self.assertEqual(self.session.setting("/settings/GPS/acceleratereplay"), "1")
        os.remove(recording)

    def set_edit(self, program, text):
        """Replaces the focused edit's text by `text`."""
        for _ in range(20):
            program.send("key Back")
        program.send("char " + text)


if __name__ == "__main__":
    unittest.main()
