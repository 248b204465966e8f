"""The command server in the program on the real clock, against clients
that hold connections without sending or connect and go at once: curl's
destination is still set within the 5 s slot and the 1 s request limit (a
flood of connects within twice that, 40 clients sending bad requests again
and again within 15 s). An unreadable --tcpserver value is
refused in one line and no server listens; an unknown AMBREL_VIDEO value is
refused in one line."""
import os
import socket
import subprocess
import threading
import time
import unittest

from ambrel_session import PATIENCE, AmbrelSession, SocketDriver, wait_for

SLOT = 5.0
REQUEST_LIMIT = 1.0
# Room for a loaded machine on top of the bound.
ALLOWANCE = 3.0
# In the sample, near roads; degrees and the dump's units (degrees x 3,600,000).
DESTINATIONS = [(47.102891, 9.608938), (47.138853, 9.522555), (47.12, 9.55)]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening_inodes(pid):
    """The socket inodes in LISTEN state (0A) among the process's TCP sockets."""
    inodes = set()
    for fd in os.listdir("/proc/%d/fd" % pid):
        target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    listening = set()
    for table in ("tcp", "tcp6"):
        with open("/proc/%d/net/%s" % (pid, table)) as f:
            for line in f.read().splitlines()[1:]:
                fields = line.split()
                if fields[3] == "0A" and fields[9] in inodes:
                    listening.add(fields[9])
    return listening


class CommandServerTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()
        self.session.write_settings()
        self.port = free_port()
        self.driver = SocketDriver(self.session, ["--tcpserver=%d" % self.port], AMBREL_CLOCK="real")
        # The server starts with the services, after the driver's socket.
        self.assertTrue(wait_for(self.accepts), "the command server does not listen")

    def accepts(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def tearDown(self):
        self.driver.finish()
        self.session.close()

    def destination(self):
        points = self.session.dump_now(self.driver)["navigation"]["routingPoints"]
        return [(p["x"], p["y"]) for p in points if p["type"] == "destination"]

    def curl_destination(self, index, bound):
        """Sends destination `index` with curl; asserts it is set within `bound` s."""
        lat, lon = DESTINATIONS[index]
        want = [(int(lon * 3600000), int(lat * 3600000))]
        started = time.monotonic()
        curl = subprocess.Popen(["curl", "-sS", "-m", str(PATIENCE), "http://127.0.0.1:%d/destination=%f;%f" %
                                 (self.port, lat, lon)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_for(lambda: self.destination() == want, bound + PATIENCE), self.destination())
            self.assertLess(time.monotonic() - started, bound + ALLOWANCE)
        finally:
            curl.wait(timeout=PATIENCE)

    def test_idle_clients_do_not_keep_a_destination_out(self):
        for index, idle in enumerate((3, 100)):
            held = [socket.create_connection(("127.0.0.1", self.port), timeout=5) for _ in range(idle)]
            try:
                self.curl_destination(index, SLOT + REQUEST_LIMIT)
            finally:
                for s in held:
                    s.close()

    def test_a_flood_of_connects_does_not_keep_a_destination_out(self):
        stop = threading.Event()

        def flood():
            # Bounded: at most 20,000 connects, and only while the check runs.
            for _ in range(20000):
                if stop.is_set():
                    return
                try:
                    socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                except OSError:
                    pass
        flooder = threading.Thread(target=flood)
        flooder.start()
        try:
            self.curl_destination(2, 2 * (SLOT + REQUEST_LIMIT))
        finally:
            stop.set()
            flooder.join()

    def test_bad_requests_sent_again_and_again_do_not_keep_a_destination_out(self):
        # 40 clients each sending one kind of bad request over and over: a
        # command the program does not know (404), a request with a Referer
        # (dropped as a web page's) and 5,000 bytes without a line break.
        payloads = [b"GET /nothing HTTP/1.0\r\n\r\n",
                    b"GET /destination=47.1;9.5 HTTP/1.1\r\nReferer: http://a.example/\r\n\r\n",
                    b"x" * 5000]
        for index, payload in enumerate(payloads):
            with self.subTest(payload=payload[:20]):
                stop = threading.Event()
                sent = []

                def resend():
                    # Bounded: only while the check runs, at most 2,000 each.
                    for _ in range(2000):
                        if stop.is_set():
                            return
                        try:
                            with socket.create_connection(("127.0.0.1", self.port), timeout=PATIENCE) as s:
                                s.sendall(payload)
                                sent.append(1)
                                while s.recv(256):
                                    pass
                        except OSError:
                            pass
                clients = [threading.Thread(target=resend) for _ in range(40)]
                for client in clients:
                    client.start()
                try:
                    self.assertTrue(wait_for(lambda: len(sent) >= 40, PATIENCE))
                    self.curl_destination(index, 15.0 - ALLOWANCE)
                finally:
                    stop.set()
                    for client in clients:
                        client.join()


class RefusedValuesTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()
        self.session.write_settings()

    def tearDown(self):
        self.session.close()

    def test_an_unreadable_tcpserver_value_is_refused_and_no_server_runs(self):
        for value in ("abc", ""):
            with self.subTest(value=value):
                if os.path.exists(self.session.path("runtime/driver.sock")):
                    os.remove(self.session.path("runtime/driver.sock"))
                driver = SocketDriver(self.session, ["--tcpserver=" + value])
                try:
                    self.session.dump_now(driver)
                    self.assertEqual(listening_inodes(driver.process.pid), set())
                finally:
                    out, status = driver.finish()
                self.assertEqual(status, 0, driver.errors)
                named = [line for line in driver.errors.splitlines() if "--tcpserver=" + value + " " in line]
                self.assertEqual(len(named), 1, driver.errors)

    def test_an_unknown_video_value_is_refused_in_one_line(self):
        env = self.session.env(AMBREL_VIDEO="bogus")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        run = subprocess.run([self.session.program], env=env, cwd=self.session.folder, capture_output=True,
                             text=True, timeout=PATIENCE)
        lines = run.stderr.splitlines()
        self.assertEqual([line for line in lines if "AMBREL_VIDEO=bogus" in line][:1], lines[:1], run.stderr)
        self.assertEqual(sum("AMBREL_VIDEO=bogus" in line for line in lines), 1, run.stderr)
        # The window is tried, and without a display the start fails loudly.
        self.assertNotEqual(run.returncode, 0)


if __name__ == "__main__":
    unittest.main()
