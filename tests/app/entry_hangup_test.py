"""A hang-up ends the program as a termination does, saving on the way;
started with hang-ups ignored (nohup), it keeps running."""
import os
import signal
import unittest

from entry_session import PATIENCE, Session, SocketDriver, texts, wait_for


def ignore_hangups():
    signal.signal(signal.SIGHUP, signal.SIG_IGN)


class HangUpTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.log = os.path.join(self.session.logs, "t.log")

    def tearDown(self):
        self.session.close()

    def start(self, **options):
        driver = SocketDriver(self.session, ["--log=" + self.log], **options)
        self.assertEqual(driver.send("idle"), "ok")
        return driver

    def assert_ends_saved(self, driver):
        self.assertTrue(wait_for(lambda: driver.process.poll() is not None))
        driver.process.communicate(timeout=PATIENCE)
        driver.sock.close()
        self.assertEqual(driver.process.returncode, 0)
        self.assertEqual(texts(self.log)[-1], "SAVED")

    def test_a_hang_up_ends_the_program_saved(self):
        driver = self.start()
        driver.process.send_signal(signal.SIGHUP)
        self.assert_ends_saved(driver)

    def test_hang_ups_ignored_at_start_stay_ignored(self):
        driver = self.start(preexec_fn=ignore_hangups)
        driver.process.send_signal(signal.SIGHUP)
        self.assertFalse(wait_for(lambda: driver.process.poll() is not None, 1))
        driver.process.send_signal(signal.SIGTERM)
        self.assert_ends_saved(driver)


if __name__ == "__main__":
    unittest.main()
