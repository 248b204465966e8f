"""The vehicle-tracking screens in the program on the real clock, with
zqbsim.py as the tracking server on the loopback address: the password
entry, a locate shown as tour 42, the vehicles editor and the cars menu,
then what was saved; tracking turned off while the server is silent; the
cars menu of twelve vehicles, and a locate without a server address or
without vehicles."""
import json
import os
import subprocess
import sys
import time
import unittest

from ambrel_session import AT_ONCE, PATIENCE, AmbrelSession, default_settings, find_control, wait_for
from tracking_program import TEXTS, TRUCK, Program, fleet_tracking, locate_truck, write_documents

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURES = os.path.join(SOURCE, "tools", "fixtures")
sys.path.insert(0, FIXTURES)
import zqbframe  # noqa: E402

KEY = "17,34,51,68,85,102,119,136,153"
SECRET = "secret12345"
# R: 2024-05-06 12:34:56, every validity flag.
RECORD = zqbframe.record((2024, 5, 6, 12, 34, 56), 169723628, 34251561, 0, 0x3F).hex()


def xor_password(text, key):
    return [ord(c) ^ key[i % len(key)] for i, c in enumerate(text)]


def tcp_prefix(registry):
    """The payload prefix: the low bytes of major_ver, minor_ver and
    patch_ver (0xFF for a missing value)."""
    with open(registry) as f:
        values = dict(line.strip().split("=", 1) for line in f if "=" in line)
    return "".join("%02x" % (int(values[name]) & 0xFF if name in values else 0xFF)
                   for name in ("major_ver", "minor_ver", "patch_ver"))


def step(command, ack, replies=()):
    return {"command": command, "ack": ack, "replies": [{"payload": payload} for payload in replies]}


# The server's steps of a connection that succeeds, up to the first locate.
CONNECTION = [step(1, "J1", ["ver_2.1.0".encode().hex()]), step(100, "J1"), step(101, "J1"),
              step(104, "J1", ["ver_9.4.0".encode().hex()]), step(102, "J1", ["0000000000"])]


class TrackingScreensTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()
        self.folder = self.session.use_program_folder()
        self.simulator = None

    def tearDown(self):
        if self.simulator is not None:
            self.simulator.kill()
            self.simulator.wait()
            self.simulator.stdout.close()
        self.session.close()

    def start_server(self, steps, hold_open=False, then=None):
        """The stand-in on a port of its own; `then`: the scenario of the
        next connection."""
        scenario = self.session.path("scenario.json")
        with open(scenario, "w") as f:
            json.dump(dict({"steps": steps, "hold_open": hold_open}, **({"next": then} if then else {})), f)
        # A line held open outlasts every bound of AT_ONCE by far, so that a
        # program waiting on it could never pass for one that did not.
        seconds = 4 * PATIENCE if hold_open else 30
        self.simulator = subprocess.Popen(["/usr/bin/python3", os.path.join(FIXTURES, "zqbsim.py"), "--tcp", scenario,
                                           "--seconds", str(seconds)], stdout=subprocess.PIPE, text=True)
        first = self.simulator.stdout.readline()
        self.assertTrue(first.startswith("PORT "), first)
        return int(first.split()[1])

    def wait_told(self, program, text_id, seconds):
        """The dump once the message on top says text `text_id`, within
        `seconds`."""
        found = {}

        def told():
            found["dump"] = program.dump()
            page = program.top_page(found["dump"])
            return page is not None and find_control(found["dump"]["windows"], 1078)["text"] == TEXTS[text_id]
        self.assertTrue(wait_for(told, seconds), program.top_page(found["dump"]))
        return found["dump"]

    def assert_track_offered(self, program):
        """The tracking menu offers Track again; Close closes it."""
        program.send("operation tracking-menu")
        dump = program.wait_title(237)
        self.assertEqual(program.top_page(dump)["items"][1]["text"], TEXTS[202])
        program.tap_button(dump, 1006)
        program.wait_closed()

    def edit_settings(self, program, entries, shown=False):
        """In the tracking settings, each (item, title, text) of `entries`:
        with `shown` None, the entry must show the text and is cancelled;
        else it is typed over the entry, which must show `shown` unless that
        is False, and entered. Then the settings screen is closed."""
        program.send("operation 13")
        for item, title, text in entries:
            dump = program.wait_title(218)
            program.tap_item(dump, TEXTS[item])
            dump = program.wait_title(title)
            if shown is None:
                self.assertEqual(program.entry(dump), text)
                program.tap_button(dump, 1006)
                continue
            if shown is not False:
                self.assertEqual(program.entry(dump), shown)
            program.type_over(dump, text)
            program.tap_button(dump, 1008)
        dump = program.wait_title(218)
        program.tap_button(dump, 1006)
        program.wait_closed()

    def test_password_locate_and_vehicles(self):
        prefix = tcp_prefix(os.path.join(self.folder, "registry.ini"))
        port = self.start_server(CONNECTION + [step(5, "J", [RECORD]), step(6, "J1")])
        write_documents(self.session,
                        "<TRACKING><server_ip_name>127.0.0.1</server_ip_name><server_port>%d</server_port>"
                        "<server_user_name>Enter user name</server_user_name><server_password>155,7,65,92"
                        "</server_password><password_key>%s</password_key></TRACKING>" % (port, KEY))
        program = Program(self.session)
        try:
            # The user name's placeholder shows as its text; the name is
            # stored as typed.
            program.send("operation 13")
            dump = program.wait_title(218)
            program.tap_item(dump, TEXTS[221])
            dump = program.wait_title(298)
            self.assertEqual(program.entry(dump), TEXTS[239])
            program.type_over(dump, "fleet")
            program.tap_button(dump, 1008)

            # The password: an empty masked entry; a cancel later keeps it.
            dump = program.wait_title(218)
            program.tap_item(dump, TEXTS[222])
            dump = program.wait_title(299)
            self.assertEqual(program.entry(dump), "")
            program.send("char " + SECRET)
            dump = program.dump()
            self.assertEqual(program.entry(dump), "*" * len(SECRET))
            program.tap_button(dump, 1008)
            dump = program.wait_title(218)
            program.tap_item(dump, TEXTS[222])
            dump = program.wait_title(299)
            program.send("char other")
            program.tap_button(dump, 1006)
            dump = program.wait_title(218)
            program.tap_button(dump, 1006)
            program.wait_closed()

            # Locate: the cars menu, then tour 42 with R's position.
            program.send("operation 41")
            dump = program.wait_title(208)
            self.assertEqual([i["text"] for i in program.top_page(dump)["items"]], ["Truck"])
            program.tap_item(dump, "Truck")
            program.wait_closed()
            tours = {}

            def located():
                tours["dump"] = program.dump()["tours"]
                return any(t["id"] == 42 and t["positions"] for t in tours["dump"])
            self.assertTrue(wait_for(located), tours.get("dump"))
            tour, = [t for t in tours["dump"] if t["id"] == 42]
            self.assertEqual((tour["visible"], tour["positions"]), (True, [[34251561, 169723628]]))

            # The vehicles: Van with a unit id after a refused one, and a
            # vehicle whose name entry was cancelled.
            program.send("operation 19")
            beeps = program.dump()["beeps"]
            program.add_vehicle("Van", "bad")
            message = program.wait_title(303)
            self.assertEqual(find_control(message["windows"], 1078)["text"], TEXTS[486])
            program.tap_button(message, 1008)
            dump = program.wait_title(295)
            self.assertTrue(wait_for(lambda: program.dump()["beeps"] == beeps + 1))
            dump = program.dump()
            self.assertEqual(program.entry(dump), "bad")
            program.type_over(dump, "7-8-9-BUS1")
            program.tap_button(dump, 1008)
            program.add_vehicle("")
            dump = program.wait_title(223)
            program.tap_button(dump, 1006)
            program.wait_closed()

            # The cars menu offers the named vehicles only.
            program.send("operation 41")
            dump = program.wait_title(208)
            self.assertEqual([i["text"] for i in program.top_page(dump)["items"]], ["Truck", "Van"])
            program.tap_button(dump, 1006)
            program.wait_closed()
        finally:
            out, status = program.driver.finish()
        error = program.driver.errors
        self.assertEqual(status, 0, error)

        stored = ",".join(str(b) for b in xor_password(SECRET, [int(k) for k in KEY.split(",")]))
        self.assertEqual(stored, "98,71,80,54,48,18,70,186,170,37,23")
        self.assertEqual(self.session.setting("/*/TRACKING/server_password"), stored)
        mode = subprocess.run(["stat", "-c", "%a", self.session.settings_path()], capture_output=True, text=True)
        self.assertEqual(mode.stdout.strip(), "600")

        # The server's log: the login with the new password's bytes as
        # stored, the locate.
        self.simulator.wait(timeout=10)
        frames = [json.loads(line) for line in self.simulator.stdout.read().splitlines()]
        self.assertEqual([(f["command"], f["expected"]) for f in frames],
                         [(1, True), (100, True), (101, True), (104, True), (102, True), (5, True), (6, True)])
        self.assertEqual(frames[1]["payload"], prefix + "fleet".encode().hex() + "0a62475036301246baaa2517")
        self.assertEqual(frames[5]["payload"], prefix + "0c59093241423132")

        vehicles = os.path.join(self.session.user, "vehicles.xml")

        def xpath(expression):
            return subprocess.run(["xmllint", "--xpath", expression, vehicles], capture_output=True,
                                  text=True).stdout.strip()
        self.assertEqual(xpath("string(/vehicles/vehicle[name='/Van']/property[id='__UNIT_ID']/value)"),
                         "7-8-9-BUS1")
        self.assertEqual(xpath("count(/vehicles/vehicle)"), "3")

        hex_stored = "".join("%02x" % int(b) for b in stored.split(","))
        with open(os.path.join(self.session.user, "ambrel.log.txt"), encoding="utf-8") as f:
            log = f.read()
        for text in [log, "\n".join(out), error] + program.texts:
            for secret in (SECRET, stored, hex_stored, hex_stored.upper(), KEY):
                self.assertNotIn(secret, text)

    def test_settings_saved_from_the_sample_defaults(self):
        # The sample's default settings have no TRACKING section: each key is
        # created as it is entered, with the default password key.
        self.assertNotIn("TRACKING", default_settings())
        self.session.write_settings(default_settings())
        program = Program(self.session)
        entries = [(219, 296, "10.0.0.7"), (220, 297, "4000"), (221, 298, "fleet"), (222, 299, SECRET)]
        try:
            self.edit_settings(program, entries, shown="")
        finally:
            out, status = program.driver.finish()
        self.assertEqual(status, 0, program.driver.errors)
        default_key = [0x5A, 0x17, 0xC3, 0x8E, 0x41, 0xD2, 0x6B, 0x39, 0xF4]
        self.assertEqual([self.session.setting("/*/TRACKING/" + key) for key in
                          ("server_ip_name", "server_port", "server_user_name", "server_password")],
                         ["10.0.0.7", "4000", "fleet", ",".join(str(b) for b in xor_password(SECRET, default_key))])
        mode = subprocess.run(["stat", "-c", "%a", self.session.settings_path()], capture_output=True, text=True)
        self.assertEqual(mode.stdout.strip(), "600")

    def test_keys_held_twice_are_edited_in_their_first_place(self):
        # A hand edit put a key twice, or the whole section: every entry is
        # written where reads find it, the screen stays open, and the next
        # start shows what was entered.
        files = [
            ("<TRACKING><server_ip_name>10.0.0.1</server_ip_name><server_ip_name>10.0.0.2</server_ip_name>"
             "<server_port>1</server_port><server_port>2</server_port><server_user_name>a</server_user_name>"
             "<server_user_name>b</server_user_name><server_password>1</server_password>"
             "<server_password>2</server_password></TRACKING>", "/settings/TRACKING/server_ip_name"),
            ("<TRACKING><server_ip_name>10.0.0.1</server_ip_name></TRACKING>"
             "<TRACKING><server_ip_name>10.0.0.2</server_ip_name><server_port>2</server_port></TRACKING>",
             "/settings/TRACKING"),
        ]
        texts = [(219, 296, "10.0.0.7"), (220, 297, "4000"), (221, 298, "fleet")]
        default_key = [0x5A, 0x17, 0xC3, 0x8E, 0x41, 0xD2, 0x6B, 0x39, 0xF4]
        for tracking, key in files:
            self.session.write_settings(default_settings().replace("</settings>", tracking + "</settings>"))
            program = Program(self.session)
            try:
                self.edit_settings(program, texts + [(222, 299, SECRET)])
            finally:
                out, status = program.driver.finish()
            self.assertEqual(status, 0, program.driver.errors)
            first = "(/*/TRACKING)[1]/%s[1]"
            self.assertEqual([self.session.setting(first % key) for key in
                              ("server_ip_name", "server_port", "server_user_name", "server_password")],
                             ["10.0.0.7", "4000", "fleet", ",".join(str(b) for b in xor_password(SECRET, default_key))])
            warning = "RWBOperator::buildPath - %s holds %s more than once; the first is written" % (
                self.session.settings_path(), key)
            self.assertIn(warning, self.session.log_texts())

            program = Program(self.session)
            try:
                self.edit_settings(program, texts, shown=None)
            finally:
                out, status = program.driver.finish()
            self.assertEqual(status, 0, program.driver.errors)

    def test_a_server_that_never_answers_holds_nothing(self):
        # The server takes the line and answers nothing: the connect waits on
        # the worker behind the progress screen.
        port = self.start_server([step(99, "J1")], hold_open=True)
        write_documents(self.session, fleet_tracking("127.0.0.1", port))
        program = Program(self.session)
        try:
            dump = locate_truck(program)
            self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[489])
            # The driver's socket answers at once throughout: a message loop
            # waiting on the held line would not answer until it closes.
            slowest = 0
            for _ in range(10):
                started = time.monotonic()
                program.dump()
                slowest = max(slowest, time.monotonic() - started)
                time.sleep(0.2)
            self.assertLess(slowest, AT_ONCE)
            # Cancel ends the request: no message, nothing tracked.
            program.tap_button(program.dump(), 1006)
            dump = program.wait_closed()
            tour, = [t for t in dump["tours"] if t["id"] == 42]
            self.assertEqual((tour["visible"], tour["positions"]), (False, []))
            self.assert_track_offered(program)
        finally:
            out, status = program.driver.finish()
        self.assertEqual(status, 0, program.driver.errors)

    def test_sigterm_while_connecting_ends_the_program_at_once(self):
        port = self.start_server([step(99, "J1")], hold_open=True)
        write_documents(self.session, fleet_tracking("127.0.0.1", port))
        program = Program(self.session)
        try:
            locate_truck(program)
            time.sleep(5)
            started = time.monotonic()
            program.driver.process.terminate()
            program.driver.process.wait(timeout=PATIENCE)
            self.assertLess(time.monotonic() - started, AT_ONCE)
        finally:
            # Quits the program, or reaps it when it has ended.
            program.driver.finish()

    def test_each_failure_says_its_cause_and_track_is_offered_again(self):
        cases = [
            ("wrong password", [step(1, "J1", ["ver_2.1.0".encode().hex()]), step(100, "JCE")], 483),
            ("empty reply", CONNECTION + [step(5, "J", [""]), step(6, "J1")], 488),
            ("unit unknown", CONNECTION[:3] + [step(104, "J1", ["6e6f6e65"])], 484),
            ("line closed", CONNECTION + [step(5, "J1")], 487),
            ("50 MB of junk", CONNECTION + [dict(step(5, "J1"), junk=50 * 1000 * 1000)], 494),
        ]
        for what, steps, message in cases:
            with self.subTest(what):
                if self.simulator is not None:
                    self.simulator.kill()
                    self.simulator.wait()
                    self.simulator.stdout.close()
                port = self.start_server(steps)
                write_documents(self.session, fleet_tracking("127.0.0.1", port))
                # The last run's driver socket would answer nobody.
                if os.path.exists(self.session.path("runtime/driver.sock")):
                    os.remove(self.session.path("runtime/driver.sock"))
                program = Program(self.session)
                try:
                    locate_truck(program)
                    program.tap_button(self.wait_told(program, message, 20), 1008)
                    program.wait_closed()
                    self.assert_track_offered(program)
                finally:
                    program.driver.finish()
                # Each start begins a new log: one line for the failure.
                self.assertEqual(sum("Tracking - request for vehicle 1 ended" in line
                                     for line in self.session.log_texts()), 1)

    def test_tracking_stops_at_once_while_the_server_is_silent(self):
        # The locate is acknowledged and never answered: the thread waits
        # up to 30 s for a reply when turning tracking off.
        port = self.start_server(CONNECTION + [step(5, "J1")], hold_open=True)
        write_documents(self.session, fleet_tracking("127.0.0.1", port))
        program = Program(self.session)
        try:
            program.send("operation tracking-menu")
            dump = program.wait_title(237)
            self.assertEqual([(i["text"], i["state"]) for i in program.top_page(dump)["items"]],
                             [(TEXTS[201], 0), (TEXTS[202], 0), (TEXTS[204], 0)])
            program.tap_item(dump, TEXTS[202])
            dump = program.wait_title(208)
            program.tap_item(dump, "Truck")
            program.wait_closed()
            commands = [json.loads(self.simulator.stdout.readline())["command"] for _ in range(6)]
            self.assertEqual(commands, [1, 100, 101, 104, 102, 5])

            program.send("operation tracking-menu")
            dump = program.wait_title(237)
            self.assertEqual(program.top_page(dump)["items"][1]["text"], TEXTS[203])
            started = time.monotonic()
            program.tap_item(dump, TEXTS[203])
            dump = program.dump()
            self.assertLess(time.monotonic() - started, AT_ONCE)
            page = program.top_page(dump)
            self.assertEqual((page["title"], page["items"][1]["text"], page["items"][1]["state"]),
                             (TEXTS[237], TEXTS[202], 0))
            tour, = [t for t in dump["tours"] if t["id"] == 42]
            self.assertEqual((tour["visible"], tour["positions"]), (False, []))

            # Edit, Delete: once the one vehicle is gone there is none to
            # choose.
            program.tap_item(dump, TEXTS[204])
            dump = program.wait_title(223)
            program.tap_item(dump, TEXTS[226])
            dump = program.wait_title(208)
            program.tap_item(dump, "Truck")
            # Asked first: Close keeps the vehicle, Next deletes it.
            dump = program.wait_title(226)
            self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[493] + "\nTruck")
            program.tap_button(dump, 1006)
            dump = program.wait_title(223)
            program.tap_item(dump, TEXTS[226])
            dump = program.wait_title(208)
            program.tap_item(dump, "Truck")
            dump = program.wait_title(226)
            program.tap_button(dump, 1008)
            dump = program.wait_title(223)
            program.tap_button(dump, 1006)
            dump = program.wait_title(237)
            program.tap_item(dump, TEXTS[201])
            dump = program.wait_title(303)
            self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[304])
            program.tap_button(dump, 1008)
            program.wait_closed()
        finally:
            program.driver.finish()

    def start_tracking(self, program):
        program.send("operation tracking-menu")
        dump = program.wait_title(237)
        program.tap_item(dump, TEXTS[202])
        dump = program.wait_title(208)
        program.tap_item(dump, "Truck")
        program.wait_closed()

    def test_a_line_that_goes_silent_ends_tracking(self):
        # Three positions, one a round 5 s apart, then the line stays open and
        # silent: the fourth locate's acknowledgement never comes (15 s).
        records = [zqbframe.record((2024, 5, 6, 12, 34, 56 + i), 169723628 + 1000 * i, 34251561, 0, 0x3F).hex()
                   for i in range(3)]
        rounds = [s for record in records for s in (step(5, "J", [record]), step(6, "J1"))]
        port = self.start_server(CONNECTION + rounds, hold_open=True)
        write_documents(self.session, fleet_tracking("127.0.0.1", port))
        program = Program(self.session)
        try:
            self.start_tracking(program)
            # Three rounds and the silent one: about 30 s.
            dump = self.wait_told(program, 307, 2 * PATIENCE)
            tour, = [t for t in dump["tours"] if t["id"] == 42]
            self.assertEqual(tour["positions"], [[34251561, 169723628 + 1000 * i] for i in range(3)])
            program.tap_button(dump, 1008)
            program.wait_closed()
            self.assert_track_offered(program)
        finally:
            program.driver.finish()
        ended = [line for line in self.session.log_texts() if "Tracking - request for vehicle 1 ended" in line]
        self.assertEqual(len(ended), 1, ended)
        self.assertIn("no answer from the server", ended[0])

    def test_another_unit_for_the_tracked_vehicle_starts_a_new_trail(self):
        # Two positions of the Truck's unit, then its unit id is changed: the
        # request starts again for the new unit on a new connection, and the
        # trail holds the new unit's positions only.
        def rounds(latitude):
            records = [zqbframe.record((2024, 5, 6, 12, 34, 56 + i), latitude + 1000 * i, 34251561, 0, 0x3F).hex()
                       for i in range(2)]
            return [s for record in records for s in (step(5, "J", [record]), step(6, "J1"))]
        old, new = 169723628, 169753628
        port = self.start_server(CONNECTION + rounds(old), hold_open=True,
                                 then={"steps": CONNECTION + rounds(new), "hold_open": True})
        write_documents(self.session, fleet_tracking("127.0.0.1", port))
        program = Program(self.session)
        trails = []

        def trail(first):
            """Two positions, the first at latitude `first` or beyond."""
            positions = [t for t in program.dump()["tours"] if t["id"] == 42][0]["positions"]
            trails.append(positions)
            return len(positions) >= 2 and positions[0][1] >= first
        try:
            self.start_tracking(program)
            self.assertTrue(wait_for(lambda: trail(old), 2 * PATIENCE), trails[-1:])
            program.send("operation 19")
            dump = program.wait_title(223)
            program.tap_item(dump, TEXTS[225])
            dump = program.wait_title(208)
            program.tap_item(dump, "Truck")
            dump = program.wait_title(270)
            program.tap_button(dump, 1008)
            dump = program.wait_title(295)
            program.type_over(dump, "12-345-67890-CD34")
            program.tap_button(dump, 1008)
            dump = program.wait_title(223)
            program.tap_button(dump, 1006)
            program.wait_closed()
            self.assertTrue(wait_for(lambda: trail(new), 2 * PATIENCE), trails[-1:])
        finally:
            program.driver.finish()
        for positions in trails:
            self.assertFalse({p[1] >= new for p in positions} == {True, False}, positions)
        self.assertEqual(trails[-1], [[34251561, new + 1000 * i] for i in range(2)])
        self.simulator.wait(timeout=10)
        frames = [json.loads(line) for line in self.simulator.stdout.read().splitlines()]
        locates = [f["payload"] for f in frames if f["command"] == 5]
        self.assertIn(b"AB12".hex(), locates[0])
        self.assertIn(b"CD34".hex(), locates[-1])

    def test_deleting_the_tracked_vehicle_stops_tracking_first(self):
        # The locate is acknowledged and never answered: tracking goes on.
        port = self.start_server(CONNECTION + [step(5, "J1")], hold_open=True)
        write_documents(self.session, fleet_tracking("127.0.0.1", port))
        program = Program(self.session)
        try:
            self.start_tracking(program)
            program.send("operation 19")
            for answer, left in ((1006, "Truck"), (1008, None)):
                dump = program.wait_title(223)
                program.tap_item(dump, TEXTS[226])
                dump = program.wait_title(208)
                program.tap_item(dump, "Truck")
                dump = program.wait_title(226)
                self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[498] + "\nTruck")
                program.tap_button(dump, answer)
            dump = program.wait_title(223)
            program.tap_button(dump, 1006)
            program.wait_closed()
            program.send("operation tracking-menu")
            dump = program.wait_title(237)
            self.assertEqual(program.top_page(dump)["items"][1]["text"], TEXTS[202])
            program.tap_item(dump, TEXTS[201])
            dump = program.wait_title(303)
            self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[304])
            program.tap_button(dump, 1008)
            program.wait_closed()
        finally:
            program.driver.finish()
        vehicles = os.path.join(self.session.user, "vehicles.xml")
        count = subprocess.run(["xmllint", "--xpath", "count(/vehicles/vehicle)", vehicles], capture_output=True,
                               text=True).stdout.strip()
        self.assertEqual(count, "0")

    def test_a_vehicle_left_nameless_is_no_vehicle_to_choose(self):
        # Add -> Cancel as the only vehicle: Locate and Track tell that
        # there are none, as without any vehicle.
        write_documents(self.session, fleet_tracking("127.0.0.1", 9), vehicles="")
        program = Program(self.session)
        try:
            program.send("operation 19")
            program.add_vehicle("")
            dump = program.wait_title(223)
            program.tap_button(dump, 1006)
            program.wait_closed()
            for operation in ("41", "39 on"):
                program.send("operation " + operation)
                dump = program.wait_title(303)
                self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[304], operation)
                program.tap_button(dump, 1008)
                program.wait_closed()
        finally:
            program.driver.finish()

    def test_settings_and_vehicles_outlive_a_kill(self):
        self.session.write_settings(default_settings())
        program = Program(self.session)
        try:
            program.send("operation 13")
            for item, title, text in [(219, 296, "10.0.0.7"), (220, 297, "4000"), (221, 298, "fleet")]:
                dump = program.wait_title(218)
                program.tap_item(dump, TEXTS[item])
                dump = program.wait_title(title)
                program.send("char " + text)
                program.tap_button(dump, 1008)
            dump = program.wait_title(218)
            program.tap_item(dump, TEXTS[222])
            dump = program.wait_title(299)
            program.send("char " + SECRET)
            program.tap_button(dump, 1008)
            # The screen stays open: the entries are kept as accepted.
            program.wait_title(218)
            program.send("operation 19")
            program.add_vehicle("Van", "7-8-9-BUS1")
            program.wait_title(223)
        finally:
            program.driver.process.kill()
            program.driver.process.communicate()
            program.driver.sock.close()
        default_key = [0x5A, 0x17, 0xC3, 0x8E, 0x41, 0xD2, 0x6B, 0x39, 0xF4]
        self.assertEqual([self.session.setting("/*/TRACKING/" + key) for key in
                          ("server_ip_name", "server_port", "server_user_name", "server_password")],
                         ["10.0.0.7", "4000", "fleet", ",".join(str(b) for b in xor_password(SECRET, default_key))])
        vehicles = os.path.join(self.session.user, "vehicles.xml")
        unit = subprocess.run(["xmllint", "--xpath", "string(/*/vehicle[name='/Van']/property[id='__UNIT_ID']/value)",
                               vehicles], capture_output=True, text=True).stdout.strip()
        self.assertEqual(unit, "7-8-9-BUS1")

    def test_a_zero_character_typed_into_a_name_is_left_out(self):
        write_documents(self.session, "<TRACKING><server_port>1</server_port></TRACKING>")
        for run in range(2):
            program = Program(self.session)
            try:
                if run == 0:
                    program.send("operation 19")
                    program.add_vehicle("Zero\x00Car")
                    dump = program.wait_title(223)
                    program.tap_button(dump, 1006)
                    program.wait_closed()
            finally:
                out, status = program.driver.finish()
            self.assertEqual(status, 0, program.driver.errors)
            vehicles = os.path.join(self.session.user, "vehicles.xml")
            counts = [subprocess.run(["xmllint", "--xpath", expression, vehicles], capture_output=True,
                                     text=True).stdout.strip()
                      for expression in ("count(/vehicles/vehicle)", "count(/vehicles/vehicle[name='/ZeroCar'])")]
            self.assertEqual(counts, ["2", "1"], run)

    def test_cars_menu_and_locate_without_server_address(self):
        write_documents(self.session,
                        "<TRACKING><server_port>1</server_port><server_user_name>fleet</server_user_name>"
                        "<server_password>1,2</server_password></TRACKING>",
                        TRUCK + "<vehicle><id>2</id><name>/V2</name></vehicle>")
        program = Program(self.session)
        try:
            # Ids 3 to 12 in order: 3 without a name, 5 named "Unused".
            program.send("operation 19")
            for number in range(3, 13):
                program.add_vehicle({3: "", 5: "Unused"}.get(number, "V%d" % number))
            dump = program.wait_title(223)
            program.tap_button(dump, 1006)
            program.wait_closed()

            # Every named vehicle but "Unused", however many: 1-4 and 6-12;
            # 3 has no name.
            program.send("operation 41")
            first = program.wait_title(208, " 1/2")
            self.assertEqual(len(first["screens"][-1]["pages"]), 2)
            program.tap_button(first, 1008)
            second = program.wait_title(208, " 2/2")
            self.assertEqual([item["text"] for dump in (first, second) for item in program.top_page(dump)["items"]],
                             ["Truck", "V2", "V4", "V6", "V7", "V8", "V9", "V10", "V11", "V12"])
            program.tap_button(second, 1007)
            dump = program.wait_title(208, " 1/2")
            program.tap_item(dump, "Truck")
            dump = program.wait_title(303)
            self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[485])
            program.tap_button(dump, 1008)
            dump = program.wait_closed()
            tour, = [t for t in dump["tours"] if t["id"] == 42]
            self.assertEqual((tour["visible"], tour["positions"]), (False, []))
        finally:
            program.driver.finish()

if __name__ == "__main__":
    unittest.main()
