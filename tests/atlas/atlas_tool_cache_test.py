#!/usr/bin/python3
"""The atlas compiler's cache of what outside programs make: a stand-in
program that logs each run shows when it runs and when its file is copied
from the cache, and that a copy has the bytes the program wrote."""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

import sample

sys.path.insert(0, os.path.join(sample.SOURCE, "tools", "fixtures"))
import tool_cache  # noqa: E402

# Writes its output (after -o) as its arguments joined, with the bytes of the
# file after -i, and logs one line per run; "fail" as an argument fails.
PROGRAM = """#!/bin/sh
if [ "$1" = --version ]; then echo "stand-in $STAND_IN_VERSION"; exit 0; fi
echo run >> "$STAND_IN_LOG"
out= ; input= ; words=
while [ $# -gt 0 ]; do
  case "$1" in -o) out=$2; shift ;; -i) input=$2; shift ;; fail) exit 3 ;; *) words="$words$1 " ;; esac
  shift
done
{ printf "%s" "$words"; if [ -n "$input" ]; then cat "$input"; fi; } > "$out"
"""


class ToolCacheTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        self.program = self.path("stand-in")
        with open(self.program, "w") as f:
            f.write(PROGRAM)
        os.chmod(self.program, stat.S_IRWXU)
        self.log = self.path("runs.log")
        self.environ = dict(os.environ)
        self.addCleanup(os.environ.clear)
        self.addCleanup(os.environ.update, self.environ)
        os.environ.update(AMBREL_ATLAS_CACHE=self.path("cache"), STAND_IN_LOG=self.log, STAND_IN_VERSION="1")
        tool_cache._versions.clear()

    def path(self, name):
        return os.path.join(self.work.name, name)

    def runs(self):
        if not os.path.exists(self.log):
            return 0
        with open(self.log) as f:
            return len(f.readlines())

    def make(self, words, out="out.bin", input_bytes=None, input_name="in.svg"):
        command = [self.program] + list(words) + ["-o", tool_cache.OUT]
        inputs = ()
        if input_bytes is not None:
            source = self.path(input_name)
            with open(source, "wb") as f:
                f.write(input_bytes)
            command += ["-i", source]
            inputs = (source,)
        tool_cache.make(command, self.path(out), inputs)
        with open(self.path(out), "rb") as f:
            return f.read()

    def test_same_arguments_and_input_bytes_copy_what_the_program_wrote(self):
        first = self.make(["alpha"], "a.bin", b"<svg/>", "one.svg")
        again = self.make(["alpha"], "b.bin", b"<svg/>", "two.svg")  # same bytes, other path
        self.assertEqual(b"alpha <svg/>", first)
        self.assertEqual(first, again)
        self.assertEqual(1, self.runs())

    def test_a_change_in_arguments_input_or_program_version_runs_it_again(self):
        self.make(["alpha"], input_bytes=b"<svg/>")
        cases = [(["beta"], b"<svg/>", "1", b"beta <svg/>"),
                 (["alpha"], b"<svg></svg>", "1", b"alpha <svg></svg>"),
                 (["alpha"], b"<svg/>", "2", b"alpha <svg/>")]
        for runs, (words, input_bytes, version, made) in enumerate(cases, start=2):
            with self.subTest(words=words, input=input_bytes, version=version):
                os.environ["STAND_IN_VERSION"] = version
                tool_cache._versions.clear()
                self.assertEqual(made, self.make(words, input_bytes=input_bytes))
                self.assertEqual(runs, self.runs())

    def test_a_failing_program_raises_and_leaves_nothing_to_copy(self):
        with self.assertRaises(subprocess.CalledProcessError):
            self.make(["fail"])
        with self.assertRaises(subprocess.CalledProcessError):
            self.make(["fail"])
        self.assertEqual(2, self.runs())

    def test_off_runs_every_time_and_an_unwritable_cache_only_costs_the_saving(self):
        for cache in ("off", "/proc/no-such-cache"):
            with self.subTest(cache=cache):
                os.environ["AMBREL_ATLAS_CACHE"] = cache
                before = self.runs()
                self.assertEqual(b"gamma ", self.make(["gamma"]))
                self.assertEqual(b"gamma ", self.make(["gamma"]))
                self.assertEqual(before + 2, self.runs())


if __name__ == "__main__":
    unittest.main()
