"""The hardware-key thread: writes to the FIFOs KBD_FUNC_APP1..7 become key-ups
of down, up and Enter for the main window; the other four are ignored."""
import os
import stat
import unittest

from entry_session import Session, SocketDriver, texts, wait_for


class HardwareKeysTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.log = os.path.join(self.session.logs, "t.log")

    def tearDown(self):
        self.session.close()

    def start(self):
        driver = SocketDriver(self.session, ["--log=" + self.log], AMBREL_CLOCK="real",
                              AMBREL_TEST_THREAD_KBD="1")
        self.assertEqual(driver.send("idle"), "ok")
        return driver

    def event(self, number):
        return self.session.path("runtime/KBD_FUNC_APP%d" % number)

    def signal(self, number, data=b"x"):
        fd = os.open(self.event(number), os.O_WRONLY | os.O_NONBLOCK)
        try:
            os.write(fd, data)
        finally:
            os.close(fd)

    def keys(self):
        return [t for t in texts(self.log) if t.startswith("KEYUP")]

    def expect_keys(self, count):
        self.assertTrue(wait_for(lambda: len(self.keys()) >= count, 5), self.keys())
        return self.keys()

    def test_events_post_down_up_and_enter(self):
        driver = self.start()
        try:
            for number in range(1, 8):
                mode = os.lstat(self.event(number)).st_mode
                self.assertTrue(stat.S_ISFIFO(mode))
                self.assertEqual(stat.S_IMODE(mode), 0o600)
            expected = []
            for number, key in ((7, 13), (1, 40), (4, 38)):
                self.signal(number)
                expected.append("KEYUP %d 0" % key)
                self.assertEqual(self.expect_keys(len(expected)), expected)
            # Many bytes in one write signal the event once.
            self.signal(7, b"x" * 100)
            expected.append("KEYUP 13 0")
            self.assertEqual(self.expect_keys(len(expected)), expected)
            for number in (2, 3, 5, 6):
                self.signal(number)
                self.signal(7)
                expected.append("KEYUP 13 0")
                self.assertEqual(self.expect_keys(len(expected)), expected)
        finally:
            _, status = driver.finish()
        self.assertEqual(status, 0)
        self.assertEqual(self.keys(), expected)

    def test_a_file_in_the_way_is_left_alone(self):
        with open(self.event(3), "w") as f:
            f.write("mine\n")
        driver = self.start()
        try:
            self.signal(7)
            self.assertEqual(self.expect_keys(1), ["KEYUP 13 0"])
        finally:
            driver.finish()
        with open(self.event(3)) as f:
            self.assertEqual(f.read(), "mine\n")
        warnings = [line for line in open(self.log).read().splitlines() if line.startswith("WRN ")]
        self.assertEqual(len(warnings), 1, warnings)
        self.assertIn("KBD_FUNC_APP3", warnings[0])


if __name__ == "__main__":
    unittest.main()
