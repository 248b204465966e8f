"""Failures while building or running the application end the program with
status 255 (or the fault's signal) and the log line that says why, which
standard error hears too; a log that cannot be opened is said so and the
log goes to standard error."""
import datetime
import os
import re
import signal
import time
import unittest

from driver_session import dead_display
from entry_session import PROMPT_SECONDS, Session, read_lines, texts

HARD_CRASH = re.compile(r"^ERR (\d{4}/\d\d/\d\d \d\d:\d\d:\d\d) __except-ion handling \(hard crash\)$")


class FailuresTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.log = os.path.join(self.session.logs, "t.log")

    def tearDown(self):
        self.session.close()

    def run_failing(self, failure, **env):
        started = time.monotonic()
        done = self.session.run(["--log=" + self.log], AMBREL_TEST_FAIL=failure, **env)
        return done, time.monotonic() - started

    def test_exceptions_end_with_255_and_the_catch_line(self):
        cases = [
            ("graphics", "Exception std::exception& exception caught: src/app/",
             "message:'brastovel exception: cannot load the graphics library'"),
            ("other", "Exception ... caught: src/app/", "message:'main catch'"),
        ]
        for failure, head, tail in cases:
            with self.subTest(failure):
                done, seconds = self.run_failing(failure)
                self.assertEqual(done.returncode, 255, done.stderr)
                self.assertLess(seconds, PROMPT_SECONDS)
                caught = [t for t in texts(self.log) if " caught: " in t]
                self.assertEqual(len(caught), 1, texts(self.log))
                self.assertTrue(caught[0].startswith(head), caught[0])
                self.assertTrue(caught[0].endswith(tail), caught[0])
                self.assertTrue(all(line.startswith("ERR ") for line in read_lines(self.log)))
                self.assertEqual(done.stderr.count(tail), 1, done.stderr)

    def test_a_failed_save_at_exit_ends_with_status_1(self):
        for failure, status in (("save", 1), ("", 0)):
            with self.subTest(failure=failure):
                done, _ = self.run_failing(failure)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertEqual(texts(self.log), ["SAVED"])

    def test_a_processor_fault_is_logged_and_ends_the_program(self):
        # A zone 5:30 east of UTC, so the line's own date arithmetic shows.
        offset = datetime.timedelta(hours=5, minutes=30)
        before = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None, microsecond=0) + offset
        done, _ = self.run_failing("crash", ASAN_OPTIONS="handle_segv=0:detect_leaks=0", TZ="XYZ-5:30")
        after = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None) + offset
        self.assertEqual(done.returncode, -signal.SIGSEGV, done.stderr)
        match = HARD_CRASH.match(read_lines(self.log)[-1])
        self.assertIsNotNone(match, read_lines(self.log))
        logged = datetime.datetime.strptime(match.group(1), "%Y/%m/%d %H:%M:%S")
        self.assertTrue(before <= logged <= after, (before, logged, after))
        self.assertIn("__except-ion handling (hard crash)", done.stderr)

    def test_a_stack_overflow_is_logged_too(self):
        done, _ = self.run_failing("overflow", ASAN_OPTIONS="handle_segv=0:detect_leaks=0")
        self.assertEqual(done.returncode, -signal.SIGSEGV, done.stderr[-2000:])
        self.assertIsNotNone(HARD_CRASH.match(read_lines(self.log)[-1]), read_lines(self.log)[-3:])

    def test_a_clean_run_writes_nothing_to_standard_error(self):
        done = self.session.run(["--log=" + self.log])
        self.assertEqual((done.returncode, done.stderr), (0, ""))


class DeadDisplayTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()

    def tearDown(self):
        self.session.close()

    def test_a_display_that_shows_nothing_ends_the_start(self):
        display = dead_display()
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform_gui", "xvfb_leaks.supp")
        done = self.session.run(["--log=" + os.path.join(self.session.logs, "t.log")], AMBREL_VIDEO="",
                                WAYLAND_DISPLAY="", DISPLAY=display, LSAN_OPTIONS="suppressions=" + supp)
        self.assertEqual(done.returncode, 255, done.stderr)
        self.assertIn("AMBREL_VIDEO=headless", done.stderr)
        self.assertEqual(done.stderr.count("exception: cannot start the display'"), 1, done.stderr)


class UnopenableLogTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()

    def tearDown(self):
        self.session.close()

    def test_the_log_goes_to_standard_error_with_the_reason(self):
        missing = os.path.join(self.session.logs, "missing", "t.log")
        cases = [(missing, "No such file or directory"), (self.session.logs, "Is a directory")]
        for path, reason in cases:
            with self.subTest(path):
                done = self.session.run(["--log=" + path], AMBREL_TEST_FAIL="graphics")
                self.assertEqual(done.returncode, 255, done.stderr)
                lines = done.stderr.splitlines()
                self.assertEqual(lines[0], "Cannot open the log '%s': %s; logging to standard error." % (path, reason))
                self.assertTrue(lines[1:] and all(line.startswith("ERR ") for line in lines[1:]), lines)
                self.assertEqual(done.stderr.count("'brastovel exception: cannot load the graphics library'"), 1)
        self.assertFalse(os.path.exists(os.path.dirname(missing)))


if __name__ == "__main__":
    unittest.main()
