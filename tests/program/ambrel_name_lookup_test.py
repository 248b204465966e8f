"""A tracking server given by name, whose name server takes every query and
never answers: Cancel on the progress screen and SIGTERM each end within
2 s. The test runs itself in a private network and mount namespace (as
root): the loopback there holds a stand-in name server that reads queries and
drops them, and /etc/resolv.conf is bound over with one naming it."""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

if os.environ.get("AMBREL_PRIVATE_NETWORK") != "1":
    # The namespaces end with this process; nothing outside sees them.
    sys.exit(subprocess.run(["unshare", "--net", "--mount", "--propagation", "private", "/usr/bin/python3",
                             os.path.abspath(__file__)] + sys.argv[1:],
                            env=dict(os.environ, AMBREL_PRIVATE_NETWORK="1")).returncode)

from ambrel_session import PATIENCE, AmbrelSession, find_control, wait_for  # noqa: E402
from tracking_program import TEXTS, Program, fleet_tracking, locate_truck, write_documents  # noqa: E402

SERVER_NAME = "tracking-server.invalid-lookup.test"
QUICKLY = 2.0


class SilentNameServer:
    """Reads every query sent to 127.0.0.1:53 (UDP, and TCP connections) and
    answers none; counts the UDP queries."""

    def __init__(self):
        self.queries = 0
        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.bind(("127.0.0.1", 53))
        self.tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.tcp.bind(("127.0.0.1", 53))
        self.tcp.listen(16)
        self.held = []
        for target in (self.read_udp, self.hold_tcp):
            threading.Thread(target=target, daemon=True).start()

    def read_udp(self):
        while True:
            self.udp.recv(4096)
            self.queries += 1

    def hold_tcp(self):
        while True:
            self.held.append(self.tcp.accept()[0])


def private_resolver():
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    # The resolver waits long for each try, so that only giving up ends it.
    conf = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
    conf.write("nameserver 127.0.0.1\noptions timeout:30 attempts:2\n")
    conf.close()
    subprocess.run(["mount", "--bind", conf.name, "/etc/resolv.conf"], check=True)
    return SilentNameServer()


NAME_SERVER = private_resolver()


class NameLookupTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()
        self.session.use_program_folder()
        self.assertNotIn(SERVER_NAME, open("/etc/hosts").read())
        write_documents(self.session, fleet_tracking(SERVER_NAME, 4000))

    def tearDown(self):
        self.session.close()

    def locate_while_the_name_is_looked_up(self, program):
        """Locate, the Truck: the progress screen's dump once the name
        server has the query."""
        queries = NAME_SERVER.queries
        dump = locate_truck(program)
        self.assertEqual(find_control(dump["windows"], 1078)["text"], TEXTS[489])
        self.assertTrue(wait_for(lambda: NAME_SERVER.queries > queries, PATIENCE), "no query reached the name server")
        return program.dump()

    def test_cancel_ends_the_request_at_once(self):
        program = Program(self.session)
        try:
            dump = self.locate_while_the_name_is_looked_up(program)
            started = time.monotonic()
            program.tap_button(dump, 1006)
            dump = program.wait_closed()
            self.assertLess(time.monotonic() - started, QUICKLY)
            tour, = [t for t in dump["tours"] if t["id"] == 42]
            self.assertEqual((tour["visible"], tour["positions"]), (False, []))
        finally:
            out, status = program.driver.finish()
        self.assertEqual(status, 0, program.driver.errors)

    def test_sigterm_ends_the_program_at_once(self):
        program = Program(self.session)
        try:
            self.locate_while_the_name_is_looked_up(program)
            started = time.monotonic()
            program.driver.process.terminate()
            program.driver.process.wait(timeout=PATIENCE)
            self.assertLess(time.monotonic() - started, QUICKLY)
        finally:
            # Quits the program, or reaps it when it has ended.
            program.driver.finish()


if __name__ == "__main__":
    unittest.main()
