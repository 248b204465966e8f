"""A second instance raises the first; shutting down with dialogs open;
message boxes and the file chooser answered by the driver; the driver's
socket."""
import os
import shutil
import socket
import stat
import subprocess
import time
import unittest

from driver_session import AT_ONCE
from plat_demo_session import DEMO, Session, SocketDriver, centre, find


class InstancesTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()

    def tearDown(self):
        self.session.close()

    def test_second_instance_raises_the_first(self):
        driver = SocketDriver(self.session)
        try:
            self.assertEqual(driver.send("idle"), "ok")
            lock_folder = self.session.path("runtime")
            sockets = [n for n in os.listdir(lock_folder) if n.endswith(".sock")]
            for name in sockets:
                self.assertEqual(stat.S_IMODE(os.stat(os.path.join(lock_folder, name)).st_mode), 0o600)
            # Bounded generously: a sanitizer build starts slowly on a busy machine.
            second = subprocess.run([DEMO], env=self.session.env(), capture_output=True, text=True,
                                    timeout=120)
            self.assertEqual((second.stdout.strip(), second.returncode), ("raised=1", 0))
            self.assertEqual(driver.send("dump raised.json"), "ok")
            self.assertEqual(self.session.dump("raised.json")["raises"], 1)
        finally:
            log, status = driver.finish()
        self.assertEqual((log[-1], status), ("DESTROY main", 0))

    def test_silent_raise_clients_never_hold_the_window_up(self):
        driver = SocketDriver(self.session)
        silent = []
        try:
            self.assertEqual(driver.send("idle"), "ok")
            started = time.monotonic()
            self.assertEqual(driver.send("idle"), "ok")
            alone = time.monotonic() - started
            for _ in range(5):
                client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                client.connect(os.path.join(self.session.path("runtime"), "plat_demo.sock"))
                silent.append(client)
            # Five clients held in turn for their second of silence would
            # delay the answer by five seconds; compared with the same
            # request alone, so that a busy machine's slowness cancels out.
            started = time.monotonic()
            self.assertEqual(driver.send("idle"), "ok")
            self.assertLess(time.monotonic() - started - alone, 4.0)
            second = subprocess.run([DEMO], env=self.session.env(), capture_output=True, text=True, timeout=120)
            self.assertEqual(second.stdout.strip(), "raised=1")
            # Dropped after their second of silence: the connection ends.
            silent[0].settimeout(60)
            self.assertIn(silent[0].recv(16), (b"err\n", b""))
        finally:
            for client in silent:
                client.close()
            log, status = driver.finish()
        self.assertEqual(status, 0)

    def test_without_a_runtime_folder_a_private_one_in_tmp(self):
        tmp = self.session.path("tmp")
        os.makedirs(tmp)
        private = os.path.join(tmp, "ambrel-%d" % os.getuid())
        driver = SocketDriver(self.session, XDG_RUNTIME_DIR="", TMPDIR=tmp)
        try:
            self.assertEqual(driver.send("idle"), "ok")
            self.assertTrue(os.path.exists(os.path.join(private, "plat_demo.lock")))
            self.assertEqual(stat.S_IMODE(os.lstat(private).st_mode), 0o700)
        finally:
            _, status = driver.finish()
        self.assertEqual(status, 0)
        # A link planted in its place is not followed.
        shutil.rmtree(private)
        os.makedirs(os.path.join(tmp, "x"))
        os.symlink(os.path.join(tmp, "x"), private)
        log, status, err = self.session.run([], XDG_RUNTIME_DIR="", TMPDIR=tmp)
        self.assertEqual(status, 0, err)
        self.assertEqual(len([line for line in err.splitlines() if line.startswith("WRN ")]), 1, err)
        self.assertEqual(os.listdir(os.path.join(tmp, "x")), [])

    def test_nobody_to_raise_answers_at_once(self):
        # A lock held without a serving loop: the raise fails and says so.
        import fcntl
        lock = open(os.path.join(self.session.path("runtime"), "plat_demo.lock"), "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            second = subprocess.run([DEMO], env=self.session.env(), capture_output=True, text=True,
                                    timeout=AT_ONCE)
        finally:
            lock.close()
        self.assertEqual((second.stdout.strip(), second.returncode), ("raised=0", 0))

    def test_quit_with_nested_dialogs_destroys_owned_windows_first(self):
        log, status, _ = self.session.run(["char d", "dump d.json"])
        nested = centre(find(self.session.dump("d.json")["windows"], 1008))
        log, status, _ = self.session.run(["char d", "tap {} {}".format(*nested), "dump two.json"])
        self.assertEqual(status, 0)
        self.assertEqual(self.session.dump("two.json")["modalDepth"], 2)
        destroys = [line for line in log if line.startswith("DESTROY")]
        self.assertEqual(destroys, ["DESTROY dialog2", "DESTROY dialog1", "DESTROY main"])

    def test_boxes_and_chooser_take_the_driver_answers(self):
        log, status, err = self.session.run([
            "answer-box yes", "char m", "char m", "answer-open /some/where/P.txt", "char o", "char o",
            "dump boxes.json"])
        self.assertEqual(status, 0)
        self.assertEqual([line for line in log if line.split()[0] in ("BOX", "OPEN")],
                         ["BOX 6", "BOX 7", "OPEN /some/where/P.txt", "OPEN cancelled"])
        self.assertIn("Keep going?", err)
        boxes = self.session.dump("boxes.json")["boxes"]
        self.assertEqual([b["answer"] for b in boxes], [6, 7])

    def test_socket_answers_and_refuses_long_lines(self):
        driver = SocketDriver(self.session)
        try:
            self.assertEqual(driver.send("tap 1 2"), "ok")
            self.assertTrue(driver.send("tap x").startswith("err "))
            self.assertEqual(driver.send("x" * 5000), "err line too long")
        finally:
            driver.process.send_signal(15)
            out, _ = driver.process.communicate(timeout=10)
        self.assertEqual(driver.process.returncode, 0)
        self.assertEqual(out.splitlines()[:2], ["LBUTTONDOWN 1 2", "LBUTTONUP 1 2"])
        self.assertEqual(out.splitlines()[-1], "DESTROY main")


if __name__ == "__main__":
    unittest.main()
