"""Failures while building or running the application end the program with
status 255 (or the fault's signal) and the log line that says why."""
import datetime
import os
import re
import signal
import time
import unittest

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


if __name__ == "__main__":
    unittest.main()
