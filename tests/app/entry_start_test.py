"""Start-up: a second instance raises the first and writes nothing; the
reset into "ConfigBackup/", which never replaces a backup, and where the log
goes."""
import filecmp
import os
import shutil
import subprocess
import time
import unittest

from driver_session import private_mounts
from entry_session import HOST, PROMPT_SECONDS, Session, SocketDriver, texts

RESET_FILES = ["last_pts.nn2.xml", "odometer.xml", "settings.xml", "vehicles.xml", "ambrel.log.txt"]


class SecondInstanceTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()

    def tearDown(self):
        self.session.close()

    def test_second_start_raises_the_first_and_writes_nothing(self):
        log = os.path.join(self.session.logs, "t.log")
        words = ["--log=" + log]
        driver = SocketDriver(self.session, words)
        try:
            self.assertEqual(driver.send("key 13"), "ok")
            self.assertEqual(driver.send("idle"), "ok")
            before = texts(log)
            self.assertEqual(len(before), 1)
            self.assertTrue(before[0].startswith("KEYUP 13 "), before)
            started = time.monotonic()
            second = subprocess.run([HOST, *words], env=self.session.env(), capture_output=True, text=True,
                                    timeout=10)
            self.assertLess(time.monotonic() - started, PROMPT_SECONDS)
            self.assertEqual((second.returncode, second.stdout, second.stderr), (0, "", ""))
            self.assertEqual(texts(log), before)
            self.assertEqual(driver.send("dump raised.json"), "ok")
            dump = self.session.dump("raised.json")
            self.assertEqual(dump["raises"], 1)
            self.assertNotEqual(dump["main"], 0)
            self.assertEqual(dump["active"], dump["main"])
        finally:
            _, status = driver.finish()
        self.assertEqual(status, 0)
        self.assertEqual(texts(log)[-1], "SAVED")


class ResetTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.user = self.session.user
        self.backup = os.path.join(self.user, "ConfigBackup")
        os.makedirs(self.backup)
        self.originals = os.path.join(self.session.folder, "originals")
        os.makedirs(self.originals)
        for name in RESET_FILES + ["keep.xml"]:
            for folder in (self.user, self.originals):
                with open(os.path.join(folder, name), "w") as f:
                    f.write("<%s/>\n" % name.replace(".", "_"))
        with open(os.path.join(self.backup, "settings.xml"), "w") as f:
            f.write("<older/>\n")

    def tearDown(self):
        self.session.close()

    def start(self, *words):
        done = self.session.run(list(words))
        self.assertEqual(done.returncode, 0, done.stderr)

    def assert_moved(self, names):
        for name in names:
            if name != "ambrel.log.txt":
                self.assertFalse(os.path.exists(os.path.join(self.user, name)), name)
            self.assertTrue(filecmp.cmp(os.path.join(self.backup, name), os.path.join(self.originals, name),
                                        shallow=False), name)

    def test_default_moves_the_five_files_and_the_log_goes_where_named(self):
        log = os.path.join(self.session.logs, "t.log")
        self.start("--default", "--log=" + log)
        self.assert_moved(RESET_FILES)
        self.assertEqual(sorted(os.listdir(self.user)), ["ConfigBackup", "keep.xml"])
        self.assertEqual(texts(log), ["SAVED"])

    def test_default_alone_moves_the_old_log_and_opens_a_new_one(self):
        self.start("--default")
        self.assert_moved(RESET_FILES)
        self.assertEqual(texts(os.path.join(self.user, "ambrel.log.txt")), ["SAVED"])

    def test_a_folder_in_the_way_stays(self):
        os.remove(os.path.join(self.user, "odometer.xml"))
        os.makedirs(os.path.join(self.user, "odometer.xml"))
        self.start("--default", "--log=" + os.path.join(self.session.logs, "t.log"))
        self.assertTrue(os.path.isdir(os.path.join(self.user, "odometer.xml")))
        self.assertFalse(os.path.exists(os.path.join(self.backup, "odometer.xml")))
        self.assert_moved([n for n in RESET_FILES if n != "odometer.xml"])

    def assert_in_place(self):
        for name in RESET_FILES:
            self.assertTrue(filecmp.cmp(os.path.join(self.user, name), os.path.join(self.originals, name),
                                        shallow=False), name)

    def test_a_file_named_like_the_backup_folder_moves_nothing_and_says_so(self):
        os.remove(os.path.join(self.backup, "settings.xml"))
        os.rmdir(self.backup)
        with open(self.backup, "w") as f:
            f.write("not a folder\n")
        log = os.path.join(self.session.logs, "t.log")
        done = self.session.run(["--default", "--log=" + log])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assert_in_place()
        told = "--default moved nothing: The folder '%s/' cannot be made: File exists. " \
               "The files stay where they were." % self.backup
        self.assertEqual(texts(log), [told, "SAVED"])
        self.assertIn(told, done.stderr)

    def test_each_reset_keeps_the_earlier_backups_under_one_number(self):
        # Three resets; before each the user's files hold the reset's own
        # text. The second finds only settings.xml and odometer.xml, yet the
        # whole first set moves aside together, so that the unnumbered names
        # hold exactly the newest reset's files.
        os.remove(os.path.join(self.backup, "settings.xml"))
        rounds = [RESET_FILES, ["settings.xml", "odometer.xml"], RESET_FILES]
        for number, names in enumerate(rounds, 1):
            for name in names:
                with open(os.path.join(self.user, name), "w") as f:
                    f.write("<reset%d/>\n" % number)
            self.start("--default", "--log=" + os.path.join(self.session.logs, "t.log"))

        def backup(name):
            with open(os.path.join(self.backup, name)) as f:
                return f.read()

        self.assertEqual(backup("settings.xml"), "<reset3/>\n")
        self.assertEqual(backup("settings.2.xml"), "<reset2/>\n")
        self.assertEqual(backup("odometer.2.xml"), "<reset2/>\n")
        for name in ("settings.1.xml", "vehicles.1.xml", "last_pts.nn2.1.xml", "ambrel.log.1.txt"):
            self.assertEqual(backup(name), "<reset1/>\n", name)
        self.assertEqual(len(os.listdir(self.backup)), 5 + 2 + 5)

    def test_a_move_that_fails_midway_is_undone(self):
        # The backup folder is a small file system of its own: moving into it
        # copies, and settings.xml does not fit after the two files before it.
        mounts = private_mounts()
        if mounts is None:
            self.skipTest("no private mount namespace here")
        big = "<settings>%s</settings>\n" % ("x" * 200000)
        for folder in (self.user, self.originals):
            with open(os.path.join(folder, "settings.xml"), "w") as f:
                f.write(big)
        log = os.path.join(self.session.logs, "t.log")
        script = 'mount -t tmpfs -o size=128k none "$1" && cp "$2" "$1/settings.xml" && shift 2 && exec "$@"'
        older = os.path.join(self.session.folder, "older.xml")
        shutil.copy(os.path.join(self.backup, "settings.xml"), older)
        done = subprocess.run([*mounts, "sh", "-c", script, "sh", self.backup, older, self.session.program,
                               "--default", "--log=" + log],
                              env=self.session.env(AMBREL_TEST_SCRIPT=self.write_quit()), capture_output=True,
                              text=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assert_in_place()
        told = texts(log)[0]
        self.assertTrue(told.startswith("--default moved nothing: '%s/settings.xml' cannot be moved to '%s/"
                                        "ConfigBackup/settings.xml': No space left on device." % (self.user, self.user)),
                        told)
        self.assertIn(told, done.stderr)

    def write_quit(self):
        script = self.session.path("script.txt")
        with open(script, "w") as f:
            f.write("quit\n")
        return script

    def test_without_default_nothing_moves(self):
        self.start("--noshortcut", "--window_border=yes", "--log=" + os.path.join(self.session.logs, "t.log"))
        self.assertEqual(os.listdir(self.backup), ["settings.xml"])


if __name__ == "__main__":
    unittest.main()
