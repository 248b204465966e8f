"""Navigating in the running program on replayed fixes: the navigation
screen's panel and panes follow a drive along the first 2 km of the route
from Vaduz to Malbun (the shortest route), the shown manoeuvre holds while
it is passed, the voice (tools/fixtures/mkvoice.py) speaks the manoeuvres
with its own phrases, at most two arrows are drawn, and the whole route at 90 km/h
ends navigation at the destination.

The drive is the route's own road geometry (tools/fixtures/sample_drive.py
over the route's items) turned into NMEA sentences by tools/fixtures/mknmea.py
`drive`; the hub replays it (`gps-replay`) on the program's virtual clock,
one fix per `wait`."""
import json
import os
import re
import subprocess
import sys
import unittest

from ambrel_navigation_test import (FIND_ROUTE, MALBUN, NAVIGATE, NEXT, VADUZ, NavigationSession, Program,
                                    VaduzMalbunCase, nav_settings, points_file)
from ambrel_gps_test import REPLAY_JOURNEY, ClockedProgram
from ambrel_session import AMBREL, AMBREL_DEV, SAMPLE, SocketDriver

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tools", "fixtures")
sys.path.insert(0, FIXTURES)
import mknmea  # noqa: E402


def fixture(script, *args):
    subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, script)] + [str(a) for a in args], check=True,
                   env=dict(os.environ, AMBREL_DEV=AMBREL_DEV))


class ClockProgram(Program):
    """A run whose virtual clock starts at `start` (local time), with the
    C locale's time and date formats."""

    def __init__(self, test, session, start):
        self.test, self.session, self.count = test, session, 0
        socket_path = session.path("runtime/driver.sock")
        if os.path.exists(socket_path):
            os.remove(socket_path)
        self.driver = SocketDriver(session, [], AMBREL_CLOCK_START=start, LC_ALL="C")


def wait_for_message(program):
    """The message screen's (title, text) within 20 fixes, or None."""
    for _ in range(20):
        program.send("wait 2000")
        asked = program.message()
        if asked:
            return asked
    return None


def drive_file(session, program, name, metres, speed, every, skip=0):
    """The route of `program` (its first `metres`, all of it for None) as an
    NMEA log in `session`'s folder, starting at its first joint `skip` metres
    or more along it; and its number of fixes."""
    items = os.path.join(session.folder, name + ".items")
    with open(items, "w") as f:
        for item in program.nav()["route"]:
            f.write("%d %d %d %d %d 0\n" % (item["map"], item["parcel"], item["edge"], item["direction"],
                                            item["length"]))
    path = os.path.join(session.folder, name + ".path")
    fixture("sample_drive.py", os.path.join(SAMPLE, "liechtenstein", "cat001.mef"), items, path,
            *(["--metres", metres] if metres else []))
    if skip:
        with open(path) as f:
            points = [tuple(map(int, line.split(","))) for line in f if line.strip()]
        walked = [0.0]
        for a, b in zip(points, points[1:]):
            walked.append(walked[-1] + mknmea.metres(a, b))
        with open(path, "w") as f:
            f.writelines("%d,%d\n" % p for p, at in zip(points, walked) if at >= skip)
    log = os.path.join(session.folder, name + ".nmea")
    fixture("mknmea.py", "drive", log, "--path", path, "--speed", speed, "--every", every,
            "--start", "2007-09-15T12:00:00")
    with open(log) as f:
        return log, len(f.read().splitlines()) // 2


class DriveTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>yes</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode>"
                          "<pane1>DST</pane1><pane2>TTA</pane2>")

    def test_1_panel_follows_the_drive(self):
        program = DriveTest.program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = drive_file(self.session, program, "first2km", 2000, 50, 2)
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
        spoken = [job for job in program.dump()["sounds"] if job["name"] == "navigation"]
        self.assertGreaterEqual(len(spoken), 3, spoken)
        voice = os.listdir(os.path.join(SAMPLE, "voices", "en"))
        for job in spoken:
            self.assertTrue(set(job["files"]) <= set(voice), job)
        aurora = program.dump()["aurora"]["sprites"]
        self.assertTrue(any(s["z"] == 149 and s["visible"] for s in aurora))

    def test_3_clock_panes(self):
        DriveTest.program.finish()
        DriveTest.program = None
        self.session.write_settings(nav_settings(
            "<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode>"
            "<pane1>TIME</pane1><pane2>DATE</pane2>"))
        program = DriveTest.program = ClockProgram(self, self.session, "2007-09-15T14:32:00")
        program.menu_item(FIND_ROUTE)
        log, _ = drive_file(self.session, program, "clock", 200, 50, 2)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        panes = program.nav()["screen"]
        self.assertEqual((panes["pane1"]["title"], panes["pane1"]["value"]), ("TIME", "14:32"))
        self.assertEqual((panes["pane2"]["title"], panes["pane2"]["value"]), ("DATE", "09/15/07"))

    def test_2_whole_route_arrives(self):
        program = DriveTest.program
        # The first drive's replay may have ended: its message is answered.
        if program.message():
            program.answer()
        program.menu_item(NAVIGATE)
        program.tap_control(1006)
        program.menu_item(FIND_ROUTE)
        log, fixes = drive_file(self.session, program, "whole", None, 90, 4)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        self.assertEqual(program.nav()["mode"], 2)
        program.send("wait %d" % ((fixes + 2) * 4000))
        self.assertEqual(program.nav()["mode"], 0)



class TrafficDiversionTest(unittest.TestCase):
    """A TMC message closing a road element about 1 km along the route (the
    location table D01 of a copy of the sample atlas, the groups replayed
    from "my.tmc"): "on" routes around it at the next fixes; "ask" asks once
    (429, the message's text) and a "no" keeps the route."""

    @classmethod
    def setUpClass(cls):
        cls.session = NavigationSession()
        cls.session.write_points(points_file(VADUZ, MALBUN))
        cls.session.write_settings(nav_settings(
            "<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode>"))
        program = Program(unittest.TestCase(), cls.session)
        program.menu_item(FIND_ROUTE)
        cls.items = program.nav()["route"]
        program.finish()
        walked, cls.element = 0, None
        for item in cls.items:
            if walked >= 1000:
                cls.element = (item["map"], item["parcel"], item["edge"])
                break
            walked += item["length"]
        tables = os.path.join(cls.session.folder, "tmc")
        os.makedirs(tables)
        table = {"id": "D01", "p": {"rows": [list(cls.element) + [0x0D]], "index": {"100": [0]}},
                 "m": {"rows": [list(cls.element) + [0x0D]], "index": {"100": [0]}}}
        subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, "mktmcloc.py"), tables], input=json.dumps(table),
                       text=True, check=True)
        cls.tmc = os.path.join(cls.session.folder, "my.tmc")
        subprocess.run(["/usr/bin/python3", os.path.join(FIXTURES, "mktmc.py"), cls.tmc], check=True, text=True,
                       input="3010 0040 CD46 D123\n8008 0191 0064 D123\n8008 0191 0064 D123\n")
        with open(os.path.join(SAMPLE, "atlas.xml"), encoding="utf-8") as f:
            atlas = f.read().replace("<app>", "<app><tmc_path>%s/</tmc_path>" % tables, 1)
        path = os.path.join(cls.session.folder, "atlas_tmc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(atlas)
        cls.session.use_program_folder(atlas=path)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def planned(self, divertor, program_class=Program):
        """A run with the divertor mode and the route planned, and the drive
        along its first 2 km at 50 km/h, a fix every 2 s, as an NMEA log."""
        settings = re.sub(r"<TMC>.*?</TMC>", "", nav_settings(
            "<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode>"
            "<tmc_divertor>%s</tmc_divertor>" % divertor), flags=re.S)
        self.session.write_settings(settings.replace(
            "</settings>", "<TMC><mode>file</mode><replay_path>%s</replay_path></TMC></settings>" % self.tmc))
        program = program_class(self, self.session)
        program.menu_item(FIND_ROUTE)
        path = os.path.join(self.session.folder, "drive.path")
        items = os.path.join(self.session.folder, "drive.items")
        with open(items, "w") as f:
            f.write("".join("%d %d %d %d 0 0\n" % (i["map"], i["parcel"], i["edge"], i["direction"])
                            for i in self.items))
        fixture("sample_drive.py", os.path.join(SAMPLE, "liechtenstein", "cat001.mef"), items, path, "--metres", 2000)
        log = os.path.join(self.session.folder, "drive.nmea")
        fixture("mknmea.py", "drive", log, "--path", path, "--speed", 50, "--every", 2, "--start",
                "2007-09-15T12:00:00")
        return program, log

    def drive(self, divertor):
        """A run with the divertor mode, navigating along the first 2 km."""
        program, log = self.planned(divertor)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        return program

    def on_route(self, nav):
        return any((i["map"], i["parcel"], i["edge"]) == self.element for i in nav["route"])

    def rerouted(self, program):
        """Whether a fix within 20 brings a route without the element."""
        for _ in range(20):
            program.send("wait 2000")
            nav = program.nav()
            if nav["route"] and not self.on_route(nav):
                return True
        return False

    def test_on_routes_around_the_closed_element(self):
        self.assertIsNotNone(self.element)
        program = self.drive("on")
        self.assertTrue(self.rerouted(program))
        self.assertEqual(program.nav()["divertorMode"], 1)
        program.send("wait 4000")
        self.assertEqual(program.nav()["mode"], 2)
        program.finish()

    def test_replayed_journey_drives_navigation(self):
        """Main menu → Replay journey at 1x, then Navigate with no receiver:
        the strip stays hidden, the car gains a position a fix, the
        manoeuvre moves on and is spoken, and the closed element leaves the
        route within two fixes of the message (its three groups, 100 ms
        apart from the start, are in by the end of the first wait)."""
        program, log = self.planned("on", ClockedProgram)
        program.send("answer-open " + log)
        program.menu_item(REPLAY_JOURNEY)
        self.assertEqual(program.dump()["lists"][-1]["selected"], 0)  # 1x
        program.tap_control(NEXT)
        self.assertEqual(program.dump()["gps"]["state"], 2)
        program.menu_item(NAVIGATE)
        keys, counts, rerouted_at = [], [], None
        for fix in range(1, 13):
            program.send("wait 2000")
            dump = program.dump()
            car = [t for t in dump["tours"] if t["id"] == 43][0]
            self.assertEqual((dump["gps"]["state"], dump["gps"]["stripVisible"]), (2, False), fix)
            self.assertEqual(dump["navigation"]["mode"], 2, fix)
            counts.append(car["count"])
            keys.append(dump["navigation"]["key"])
            if rerouted_at is None and dump["navigation"]["route"] and not self.on_route(dump["navigation"]):
                rerouted_at = fix
        self.assertEqual([b - a for a, b in zip(counts, counts[1:])], [1] * (len(counts) - 1), counts)
        self.assertIsNotNone(rerouted_at)
        self.assertLessEqual(rerouted_at, 3)
        self.assertGreaterEqual(len(set(keys)), 2, keys)
        self.assertTrue([job for job in program.dump()["sounds"] if job["name"] == "navigation"])
        program.finish()

    def test_ask_yes_routes_around(self):
        program = self.drive("ask")
        self.assertTrue(wait_for_message(program))
        program.answer()
        self.assertTrue(self.rerouted(program))
        program.finish()

    def test_ask_no_keeps_the_route_and_asks_once(self):
        program = self.drive("ask")
        asked = wait_for_message(program)
        self.assertIsNotNone(asked)
        self.assertEqual(asked[0], "Traffic message")
        self.assertIn("closed", asked[1])
        program.tap_control(1006)
        self.assertIsNone(program.message())
        for _ in range(3):
            program.send("wait 2000")
            self.assertIsNone(program.message())
        self.assertTrue(self.on_route(program.nav()))
        program.finish()


# Runs inside xvfb-run: navigation starts through the driver socket, the
# volume button is clicked through X; every step is bounded in time.
INSIDE = r'''
import json, os, socket, subprocess, sys, time
from driver_session import PATIENCE, run_tool as run
program, folder, log = sys.argv[1], sys.argv[2], sys.argv[3]
path = os.path.join(folder, "runtime", "xvfb.sock")
p = subprocess.Popen([program], env=dict(os.environ, AMBREL_TEST_SOCKET=path), stdout=subprocess.DEVNULL,
                     stderr=open(os.path.join(folder, "err.txt"), "w"))
deadline = time.monotonic() + PATIENCE
while not os.path.exists(path) and time.monotonic() < deadline:
    time.sleep(0.1)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(PATIENCE)
s.connect(path)
lines = s.makefile("r")
def send(line):
    s.sendall((line + "\n").encode())
    return lines.readline().strip()
def dump():
    out = os.path.join(folder, "xvfb_dump.json")
    send("dump " + out)
    with open(out) as f:
        return json.load(f)
def find(windows, ident):
    for w in windows:
        if w["id"] == ident:
            return w
        found = find(w["children"], ident)
        if found:
            return found
def tap(rect):
    send("tap %d %d" % ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2))
def pixel():
    shot = os.path.join(folder, "xvfb.png")
    run("import", "-window", "root", shot)
    text = run("convert", shot, "-alpha", "off", "-format", "%[pixel:p{300,440}]", "info:").stdout.strip()
    return [int(v) for v in text[text.index("(") + 1:-1].split(",")]
def poll(predicate):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        value = pixel()
        if predicate(value):
            return value
        time.sleep(0.2)
    return pixel()
print("REPLAY", send("gps-replay " + log))
tap(dump()["application"]["buttons"]["menu"]["rect"])
tap(find(dump()["windows"], 1050)["rect"])
print("MODE", dump()["navigation"]["mode"])
run("xdotool", "mousemove", "790", "470", "click", "1")
print("OPEN", " ".join(map(str, poll(lambda v: v == [255, 255, 255]))))
run("xdotool", "mousemove", "790", "470", "click", "1")
print("CLOSED", " ".join(map(str, poll(lambda v: max(v) < 100))))
send("quit")
print("STATUS", p.wait(timeout=PATIENCE))
'''


class VolumeWindowTest(unittest.TestCase):
    """The volume button in a real window under Xvfb: a click opens the
    controls (the first level bar white, the volume at 100 at the start), a
    second click closes them."""

    def test_volume_button(self):
        session = NavigationSession()
        try:
            session.write_settings(nav_settings(
                "<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode>"))
            session.write_points(points_file(VADUZ, MALBUN))
            log = os.path.join(session.folder, "still.nmea")
            path = os.path.join(session.folder, "still.path")
            with open(path, "w") as f:
                f.write("%d,%d\n%d,%d\n" % (VADUZ[1], VADUZ[0], VADUZ[1], VADUZ[0] + 300))
            fixture("mknmea.py", "drive", log, "--path", path, "--speed", 5, "--every", 1, "--start",
                    "2007-09-15T12:00:00")
            report, err = session.run_in_xvfb(INSIDE, AMBREL, session.folder, log)
            self.assertEqual(report.get("REPLAY"), "ok", err)
            self.assertEqual(report.get("MODE"), "2", err)
            self.assertEqual(report.get("OPEN"), "255 255 255", err)
            self.assertTrue(all(int(v) < 100 for v in report.get("CLOSED", "255").split()), report)
            self.assertEqual(report.get("STATUS"), "0", err)
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()
