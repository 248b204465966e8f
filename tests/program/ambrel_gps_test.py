"""GPS journeys in the running program. One start for recording and
replaying: Save journey proposes its name from the virtual clock (against GNU date) and records into
"nmea/" below the program folder; Replay journey asks for the log and the
speed (1x preselected) and replays it, each fix moving the car (tour 43, its
head picture and angle) with the status strip shown; the end of the replay
hides the car and tells the driver; names that would leave the folder
are refused with a message while the name screen stays open; after quit the recording's sentences check and carry the
replayed positions, and the chosen factor is saved. The build's sample
journey runs from Vaduz to Malbun. Live fixes from a
socat pty set the clock once and count on the odometer, a replay asks
before it stops them, and 20 s without data tell the driver; a second
recording under a taken name keeps the first; the replay factor without a
stored one.

The drive is tools/fixtures/mknmea.py `drive` along a straight street line
in Vaduz at 36 km/h, one fix a second, 9 satellites."""
import math
import os
import subprocess
import unittest

from ambrel_navigation_test import MALBUN, MAS, RADIUS, TEXTS, VADUZ, NavigationSession, Program, find_control
from ambrel_session import PROGRAM_DIR, SocketDriver, centre, default_settings
from driver_session import private_mounts, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
MKNMEA = os.path.join(HERE, "..", "..", "tools", "fixtures", "mknmea.py")
START = "2007-09-15T14:32:00"
# Main menu items; the input and list dialogs' controls.
ODOMETER, GPS_TRACKING, REPLAY_JOURNEY, SAVE_JOURNEY = 5, 7, 8, 9
EDIT = 1059
NEXT, CLOSE = 1008, 1006
FIRST_ITEM = 1048
# The odometer menu's items.
USE_BUSINESS, RESET_ALL = FIRST_ITEM + 2, FIRST_ITEM + 4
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

    def __init__(self, test, session, wrapper=()):
        """`wrapper`: a command line that runs the program, given as its
        last word."""
        self.test, self.session, self.count = test, session, 0
        socket_path = session.path("runtime/driver.sock")
        if os.path.exists(socket_path):
            os.remove(socket_path)
        program = session.program
        if wrapper:
            session.program = wrapper[0]
        try:
            self.driver = SocketDriver(session, [*wrapper[1:], program] if wrapper else [], AMBREL_CLOCK_START=START)
        finally:
            session.program = program

    def tap_front(self, control_id):
        """Taps the control of the dialog in front."""
        self.send("tap %d %d" % centre(front_control(self.dump(), control_id)["rect"]))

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
        # A replay neither sets the clock nor counts, whatever the settings.
        cls.session.write_settings(default_settings().replace("<timesync>no</timesync>", "<timesync>yes</timesync>"))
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
        # Names that would leave the folder are refused with a message, the
        # name screen staying open with the name as typed; Close records
        # nothing.
        program.menu_item(SAVE_JOURNEY)
        self.assertEqual(front_control(program.dump(), EDIT)["text"], expected)
        for name in ("../x", "a/b"):
            self.set_edit(program, name)
            program.tap_control(NEXT)
            self.assertEqual(program.message(), (TEXTS[227], TEXTS[497]), name)
            program.answer()
            self.assertIsNone(program.message(), name)
            self.assertEqual(front_control(program.dump(), EDIT)["text"], name)
            self.assertFalse(program.dump()["gps"]["recording"], name)
        # A name the file system refuses is told there too, with its reason.
        long_name = "x" * 300
        self.set_edit(program, long_name)
        program.tap_control(NEXT)
        self.assertEqual(program.message(), (TEXTS[227], TEXTS[506] + "\nFile name too long"))
        program.answer()
        self.assertEqual(front_control(program.dump(), EDIT)["text"], long_name)
        self.assertFalse(program.dump()["gps"]["recording"])
        program.tap_control(CLOSE)  # the menu stays open
        self.assertFalse(program.dump()["gps"]["recording"])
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
            strip, = [sprite for sprite in dump["aurora"]["sprites"] if sprite["z"] == 4096]
            self.assertEqual((strip["position"], strip["size"], strip["opacity"], strip["visible"]),
                             ([0, 380], [800, 100], 192, True))
            program.send("wait 1000")
        self.assertEqual(program.message(), (TEXTS[124], TEXTS[353]))
        dump = program.dump()
        car = [t for t in dump["tours"] if t["id"] == 43][0]
        self.assertEqual((dump["gps"]["state"], car["visible"], car["count"]), (0, False, 0))
        self.assertEqual(dump["gps"]["clockSets"], [])
        self.assertEqual((dump["odometer"]["private"], dump["odometer"]["total"]), (0, 0))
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


def sentence(body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "$%s*%02X\r\n" % (body, value)


# 10 m of longitude on the equator, in milliseconds of arc.
STEP_MAS = 324


def arc_metres(mas):
    """Metres of `mas` milliseconds of arc along the equator, by the
    odometer's great-circle formula (the odometer counts their sum rounded
    to the metre)."""
    return math.acos(math.cos(mas * MAS)) * RADIUS


def equator_pair(second, longitude_mas, valid=True):
    """An RMC and a GGA sentence `second` seconds after 12:00:00 UTC on 15
    September 2007, on the equator at `longitude_mas`, 36 km/h eastwards."""
    minutes = longitude_mas / 60000
    lon = "%03d%07.4f" % (minutes // 60, minutes % 60)
    time = "12%02d%02d" % divmod(second, 60)
    rmc = "GPRMC,%s,%s,0000.0000,N,%s,E,19.4,90.0,150907,," % (time, "A" if valid else "V", lon)
    gga = "GPGGA,%s,0000.0000,N,%s,E,%d,09,1.0,400.0,M,0.0,M,," % (time, lon, 1 if valid else 0)
    return (sentence(rmc) + sentence(gga)).encode("ascii")


class LiveTest(unittest.TestCase):
    """COM1 is one end of a socat pair; python writes fixes into the other."""

    def test_live_fixes_set_the_clock_count_and_time_out(self):
        session = NavigationSession(with_port=True)
        self.addCleanup(session.close)
        settings = default_settings().replace("<timesync>no</timesync>", "<timesync>yes</timesync>")
        session.write_settings(settings)
        program = ClockedProgram(self, session)
        program.menu_item(GPS_TRACKING)
        self.assertEqual(program.dump()["gps"]["state"], 1)
        port = os.open(session.port.b, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, port)
        # 10 m a second, as 36 km/h moves: the odometer counts only movement
        # the speed and the time allow.
        for i in range(5):
            os.write(port, equator_pair(i, STEP_MAS * i, valid=i != 2))
            shown = "12:00:%02d" % i
            self.assertTrue(wait_for(lambda: program.dump()["gps"]["fix"]["time"] == shown, 5), i)
            program.send("wait 1000")
        gps = program.dump()["gps"]
        self.assertEqual(gps["clockSets"], [["2007-09-15", "12:00:00"]])
        self.assertTrue(gps["stripVisible"])
        odometer = program.dump()["odometer"]
        # The third fix is not valid: the fourth counts two steps from the
        # second.
        counted = round(2 * arc_metres(STEP_MAS) + arc_metres(2 * STEP_MAS))
        self.assertEqual((odometer["private"], odometer["business"], odometer["total"]), (counted, 0, counted))
        # Replaying while connected asks first; No keeps the receiver.
        program.menu_item(REPLAY_JOURNEY)
        self.assertEqual(program.message(), ("Gps", TEXTS[321]))
        program.tap_control(CLOSE)
        program.tap_control(CLOSE)  # the main menu
        self.assertEqual((program.dump()["gps"]["state"], program.dump().get("screens", [])), (1, []))
        program.send("wait 21000")
        self.assertTrue(wait_for(lambda: program.message() is not None, 5))
        self.assertEqual(program.message(), (TEXTS[322], TEXTS[324]))
        dump = program.dump()
        car = [t for t in dump["tours"] if t["id"] == 43][0]
        self.assertEqual((dump["gps"]["stripVisible"], car["visible"], car["count"]), (False, False, 0))
        program.answer()
        program.send("quit")
        self.assertEqual(program.finish(), 0)
        saved = os.path.join(session.user, "odometer.xml")
        self.assertEqual(session.xpath(saved, "string(/odometer/distance/private)"), str(counted))
        self.assertEqual(session.xpath(saved, "string(/odometer/counter)"), "private")


class RecordingNamesTest(unittest.TestCase):
    """Save journey twice within one minute on a live receiver, taking the
    proposed name both times: the second recording goes to the name with
    "-2" and the first stays as it was recorded."""

    def test_a_second_recording_keeps_the_first(self):
        session = NavigationSession(with_port=True)
        self.addCleanup(session.close)
        session.write_settings(default_settings())
        program = ClockedProgram(self, session)
        program.menu_item(GPS_TRACKING)
        port = os.open(session.port.b, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, port)
        proposed = subprocess.run(["date", "-d", START.replace("T", " "), "+gps-%y%m%d-%H%M"], capture_output=True,
                                  text=True, check=True).stdout.strip()
        for recording in range(2):
            program.menu_item(SAVE_JOURNEY)
            self.assertEqual(front_control(program.dump(), EDIT)["text"], proposed)
            program.tap_control(NEXT)
            self.assertTrue(program.dump()["gps"]["recording"])
            for second in range(3 * recording, 3 * recording + 3):
                os.write(port, equator_pair(second, STEP_MAS * second))
                shown = "12:00:%02d" % second
                self.assertTrue(wait_for(lambda: program.dump()["gps"]["fix"]["time"] == shown, 5), second)
                program.send("wait 1000")
            program.menu_item(SAVE_JOURNEY)  # stops the recording; the menu stays
            self.assertFalse(program.dump()["gps"]["recording"])
            program.tap_control(CLOSE)
        program.send("quit")
        self.assertEqual(program.finish(), 0)
        folder = os.path.join(session.path("program"), "nmea")
        self.assertEqual(sorted(os.listdir(folder)), [proposed + "-2.nmea", proposed + ".nmea"])
        for name, seconds in ((proposed + ".nmea", range(3)), (proposed + "-2.nmea", range(3, 6))):
            self.assertEqual([(round(x), round(y)) for x, y in nmea_positions(os.path.join(folder, name))],
                             [(STEP_MAS * second, 0) for second in seconds], name)


class ReplayFoldersTest(unittest.TestCase):
    """Replay journey lists the journeys of the program folder's "nmea/"
    and of the per-user "nmea/" together, a name both hold by its paths,
    and replays the one chosen from the per-user folder."""

    def test_both_folders_are_listed(self):
        session = NavigationSession()
        self.addCleanup(session.close)
        program_logs = os.path.join(session.use_program_folder(), "nmea")
        user_logs = os.path.join(session.user, "nmea")
        session.write_settings(default_settings())
        path = session.path("line.txt")
        with open(path, "w") as f:
            f.write("".join("%d,%d\n" % p for p in LINE))
        for folder, names in ((program_logs, ["a.nmea", "both.nmea"]), (user_logs, ["b.nmea", "both.nmea"])):
            os.makedirs(folder, exist_ok=True)
            for name in names:
                subprocess.run(["/usr/bin/python3", MKNMEA, "drive", os.path.join(folder, name), "--path", path,
                                "--speed", "36", "--every", "1", "--start", "2007-09-15T12:00:00"], check=True)
        files = [(name, os.path.join(folder, name)) for folder in (program_logs, user_logs)
                 for name in os.listdir(folder) if name.endswith(".nmea")]
        names = [name for name, _ in files]
        expected = sorted(path if names.count(name) > 1 else name for name, path in files)
        program = ClockedProgram(self, session)
        program.send("show-next chooser")
        program.menu_item(REPLAY_JOURNEY)
        chooser = [w for w in program.dump()["windows"] if w["visible"] and
                   any(c["text"] == "Previous" for c in w.get("children", []))][0]
        rows = [c for c in sorted(chooser["children"], key=lambda c: c["id"]) if c["id"] >= 100 and c["visible"]]
        self.assertEqual(sorted(r["text"] for r in rows), expected)
        program.send("tap %d %d" % centre([r for r in rows if r["text"] == "b.nmea"][0]["rect"]))
        program.send("tap %d %d" % centre([c for c in chooser["children"] if c["text"] == "OK"][0]["rect"]))
        program.tap_control(NEXT)
        self.assertEqual(program.dump()["gps"]["state"], 2)
        program.send("quit")
        self.assertEqual(program.finish(), 0)


class FullRecordingFolderTest(unittest.TestCase):
    """A recording onto a folder that fills while it runs: every fix
    received before the disk filled is in the file, recording stops and
    says so with the system's reason."""

    def test_a_recording_keeps_the_fixes_before_the_disk_filled(self):
        mounts = private_mounts()
        if mounts is None:
            self.skipTest("no private mount namespace here")
        session = NavigationSession(with_port=True)
        self.addCleanup(session.close)
        session.write_settings(default_settings())
        logs = os.path.join(session.path("program"), "nmea")
        os.makedirs(logs, exist_ok=True)
        marker = session.path("fill")
        # "nmea/" is a small file system of its own, filled when the test
        # makes the marker; its journeys are copied out at the end.
        fill = ('mount -t tmpfs -o size=64k none "$1" || exit 9; folder="$1" mark="$2"; shift 2; "$@" & pid=$!; '
                'while [ ! -e "$mark" ]; do sleep 0.05; done; (dd if=/dev/zero of="$folder/fill" bs=4k 2>/dev/null; '
                'true); : > "$mark.full"; wait $pid; status=$?; rm "$folder/fill"; cp -a "$folder"/. "$mark.after"; '
                'exit $status')
        program = ClockedProgram(self, session, [*mounts, "sh", "-c", fill, "sh", logs, marker])
        program.menu_item(GPS_TRACKING)
        port = os.open(session.port.b, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, port)
        program.menu_item(SAVE_JOURNEY)
        name = front_control(program.dump(), EDIT)["text"]
        program.tap_control(NEXT)
        self.assertTrue(program.dump()["gps"]["recording"])

        def feed(second):
            os.write(port, equator_pair(second, STEP_MAS * second))
            shown = "12:%02d:%02d" % divmod(second, 60)
            seen = wait_for(lambda: program.dump()["gps"]["fix"]["time"] == shown, 5)
            program.send("wait 1000")
            return seen

        before = 3
        for second in range(before):
            self.assertTrue(feed(second), second)
        open(marker, "w").close()
        self.assertTrue(wait_for(lambda: os.path.exists(marker + ".full")))
        # The file's last page still takes a few fixes.
        second = before
        while program.message() is None and second < 200:
            self.assertTrue(feed(second), second)
            second += 1
        self.assertEqual(program.message(), (TEXTS[227], TEXTS[506] + "\nNo space left on device"))
        program.answer()
        self.assertFalse(program.dump()["gps"]["recording"])
        self.assertEqual(program.finish(), 0)
        # The write that found the disk full may have left the start of a
        # sentence after the last whole line; the lines before it are whole.
        with open(os.path.join(marker + ".after", name + ".nmea"), "rb") as f:
            data = f.read()
        whole = session.path("whole.nmea")
        with open(whole, "wb") as f:
            f.write(data[:data.rfind(b"\n") + 1])
        recorded = nmea_positions(whole)
        self.assertGreaterEqual(len(recorded), before)
        self.assertEqual([(round(x), round(y)) for x, y in recorded],
                         [(STEP_MAS * s, 0) for s in range(len(recorded))])


class FactorTest(unittest.TestCase):
    """Without "/GPS/acceleratereplay" no speed is preselected, OK waits
    for a row and the factor is saved as 1; a chosen 10x is kept and
    saved, and with "/GPS/rotatemap" "yes" the map turns by the course."""

    def test_factor(self):
        session = NavigationSession()
        self.addCleanup(session.close)
        # The map turns with the course: a drive eastwards puts east at the top.
        settings = default_settings().replace("<acceleratereplay>1</acceleratereplay>", "")
        session.use_defaults(settings)
        session.write_settings(settings.replace("<rotatemap>no</rotatemap>", "<rotatemap>yes</rotatemap>"))
        path = session.path("line.txt")
        with open(path, "w") as f:
            f.write("".join("%d,%d\n" % p for p in LINE))
        log = session.path("drive.nmea")
        subprocess.run(["/usr/bin/python3", MKNMEA, "drive", log, "--path", path, "--speed", "36", "--every", "1",
                        "--start", "2007-09-15T12:00:00"], check=True)
        program = ClockedProgram(self, session)
        program.send("answer-open " + log)
        program.menu_item(REPLAY_JOURNEY)
        dump = program.dump()
        self.assertEqual(dump["lists"][-1]["selected"], -1)
        self.assertFalse(front_control(dump, NEXT)["enabled"])
        program.tap_control(CLOSE)
        self.assertEqual(program.dump()["gps"]["state"], 0)
        program.send("quit")
        self.assertEqual(program.finish(), 0)
        self.assertEqual(session.setting("/settings/GPS/acceleratereplay"), "1")

        program = ClockedProgram(self, session)
        program.send("answer-open " + log)
        program.menu_item(REPLAY_JOURNEY)
        listing = program.dump()["lists"][-1]
        self.assertEqual(listing["selected"], 0)
        rect = listing["rect"]
        program.send("tap %d %d" % (rect[0] + 100, rect[1] + 3 * listing["rowHeight"] + listing["rowHeight"] // 2))
        program.tap_control(NEXT)
        self.assertEqual(program.dump()["gps"]["replayFactor"], 10)
        program.send("wait 150")
        program.send("wait 300")
        dump = program.dump()
        car = [t for t in dump["tours"] if t["id"] == 43][0]
        self.assertAlmostEqual(dump["gps"]["angle"], 3 * math.pi / 2, places=5)
        self.assertEqual((car["headIndex"], round(math.degrees(car["headAngle"])) % 360), (2, 0))
        self.assertEqual(program.dump()["gps"]["state"], 2)
        program.send("quit")
        self.assertEqual(program.finish(), 0)
        self.assertEqual(session.setting("/settings/GPS/acceleratereplay"), "10")


class SampleJourneyTest(unittest.TestCase):
    """The journey the build leaves in the program folder's "nmea/" runs
    from Vaduz to Malbun in sentences whose checksums hold, a fix a second
    at 50 km/h."""

    def test_vaduz_to_malbun(self):
        path = os.path.join(PROGRAM_DIR, "nmea", "vaduz-malbun.nmea")
        positions = nmea_positions(path)
        metres = lambda a, b: math.hypot((a[0] - b[0]) * math.cos(math.radians(47.1)), a[1] - b[1]) * MAS * RADIUS
        self.assertLess(metres(positions[0], (VADUZ[1], VADUZ[0])), 100)
        self.assertLess(metres(positions[-1], (MALBUN[1], MALBUN[0])), 100)
        steps = [metres(a, b) for a, b in zip(positions, positions[1:-1])]
        self.assertGreater(len(steps), 500)
        # Along the road: straight across a bend a step is shorter.
        self.assertLess(max(steps), 50 / 3.6 + 0.5)
        self.assertAlmostEqual(sorted(steps)[len(steps) // 2], 50 / 3.6, delta=0.5)


class OdometerScreenTest(unittest.TestCase):
    """The odometer screen shows the stored counters, resets them after
    asking and switches the active one; the file keeps the result."""

    def test_counters_shown(self):
        session = NavigationSession()
        self.addCleanup(session.close)
        session.write_settings()
        with open(os.path.join(session.user, "odometer.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<odometer><distance><private>1114</private>'
                    "<business>500</business><total>1614</total></distance><counter>private</counter></odometer>\n")
        program = ClockedProgram(self, session)
        program.menu_item(ODOMETER)
        dump = program.dump()
        shown = [front_control(dump, control)["text"] for control in (1072, 1074, 1076, 1077)]
        self.assertEqual(shown, ["1.11 km", "500 m", "1.61 km", TEXTS[194]])
        # Reset all: No keeps the counters, Yes clears them; the screen goes
        # back to its first page either way.
        for answer, expected in ((CLOSE, ["1.11 km", "500 m", "1.61 km"]), (NEXT, ["0.00 m"] * 3)):
            program.tap_control(NEXT)
            program.tap_control(RESET_ALL)
            self.assertEqual(program.message(), (TEXTS[172], TEXTS[196]))
            program.tap_front(answer)
            dump = program.dump()
            self.assertEqual([front_control(dump, control)["text"] for control in (1072, 1074, 1076)], expected)
        # Use business switches the active counter.
        program.tap_control(NEXT)
        program.tap_control(USE_BUSINESS)
        self.assertEqual(front_control(program.dump(), 1077)["text"], TEXTS[185])
        program.send("quit")
        program.finish()
        saved = os.path.join(session.user, "odometer.xml")
        self.assertEqual(session.xpath(saved, "string(/odometer/distance/total)"), "0")
        self.assertEqual(session.xpath(saved, "string(/odometer/counter)"), "business")

    def test_no_active_counter(self):
        """"none" shows no active counter and is left as it was."""
        session = NavigationSession()
        self.addCleanup(session.close)
        session.write_settings()
        saved = os.path.join(session.user, "odometer.xml")
        with open(saved, "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<odometer><distance><private>1114</private>'
                    "<business>500</business><total>1614</total></distance><counter>none</counter></odometer>\n")
        program = ClockedProgram(self, session)
        program.menu_item(ODOMETER)
        dump = program.dump()
        shown = [front_control(dump, control)["text"] for control in (1072, 1074, 1076, 1077)]
        self.assertEqual(shown, ["1.11 km", "500 m", "1.61 km", ""])
        self.assertEqual(dump["odometer"]["active"], 2)
        program.send("quit")
        self.assertEqual(program.finish(), 0)
        self.assertEqual(session.xpath(saved, "string(/odometer/counter)"), "none")
        self.assertEqual(session.xpath(saved, "string(/odometer/distance/total)"), "1614")


if __name__ == "__main__":
    unittest.main()
