#!/usr/bin/python3
"""The real program's start with options that cannot be honoured: a
--default that cannot move the files says so on screen and on standard
error, and the start goes on; --default beside a running instance is
refused in one line with a status other than 0 and moves nothing (a second
start without it stays silent with 0); unusable window_position values are
refused in one line each and the whole screen is used."""
import json
import os
import subprocess
import unittest

from ambrel_session import AmbrelSession, SocketDriver


def contents(folder):
    """{name: bytes} of the files directly in `folder`."""
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


class StartOptionsTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()
        self.session.write_settings()

    def tearDown(self):
        self.session.close()

    def test_a_failed_default_is_said_on_screen_and_the_start_goes_on(self):
        # A file where the backup folder should be: nothing can move.
        with open(os.path.join(self.session.user, "ConfigBackup"), "w") as f:
            f.write("not a folder\n")
        before = contents(self.session.user)
        driver = SocketDriver(self.session, ["--default"])
        try:
            told = json.dumps(self.session.dump_now(driver, "notice.json"), ensure_ascii=False)
            self.assertIn("--default moved nothing: The folder ", told)
            driver.send("key Return")
            driver.send("wait 600")
            after = self.session.dump_now(driver, "map.json")
        finally:
            lines, status = driver.finish()
        self.assertEqual(after["screens"], [], after["screens"])
        self.assertIsNotNone(after["application"]["centre"])
        self.assertEqual(status, 0, driver.errors)
        self.assertEqual(driver.errors.count("--default moved nothing"), 1, driver.errors)
        # Nothing moved: the settings are where they were (the run saves
        # its own files on the way out) and the obstacle is untouched.
        after_files = contents(self.session.user)
        self.assertEqual(after_files["ConfigBackup"], before["ConfigBackup"])
        self.assertIn("settings.xml", after_files)

    def test_default_beside_a_running_instance_is_refused(self):
        driver = SocketDriver(self.session)
        try:
            self.session.dump_now(driver)
            before = contents(self.session.user)
            env = self.session.env()
            refused = subprocess.run([self.session.program, "--default"], env=env, capture_output=True, text=True,
                                     timeout=60)
            plain = subprocess.run([self.session.program], env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(contents(self.session.user), before)
        finally:
            driver.finish()
        self.assertNotEqual(refused.returncode, 0)
        self.assertEqual(len(refused.stderr.splitlines()), 1, refused.stderr)
        self.assertIn("--default", refused.stderr)
        self.assertEqual((plain.returncode, plain.stdout, plain.stderr), (0, "", ""))

    def test_unusable_window_positions_are_refused_and_the_whole_screen_used(self):
        for value in ("5,5,100000,100000", "0,0,0,0", "0,0,-640,480", "99999999999999999999,0,640,480", "1,2,3"):
            with self.subTest(value=value):
                done = self.session.run_script(["dump " + self.session.path("d.json")],
                                               ["--window_position=" + value])
                self.assertEqual(done.returncode, 0, done.stderr)
                refused = [line for line in done.stderr.splitlines() if "window_position" in line]
                self.assertEqual(len(refused), 1, done.stderr)
                self.assertNotIn("ERROR: AddressSanitizer", done.stderr)
                self.assertEqual(self.session.dump("d.json")["screen"], [800, 480])


if __name__ == "__main__":
    unittest.main()
