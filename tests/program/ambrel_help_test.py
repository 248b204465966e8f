#!/usr/bin/python3
"""--help prints the options and the environment variables the program
reads on standard output and ends with status 0, before any window,
settings or log: with no display at all, the home holds nothing but the
single-instance lock taken before the program's entry."""
import os
import subprocess
import tempfile
import unittest

AMBREL = os.environ["AMBREL"]


class HelpTest(unittest.TestCase):
    def test_help_prints_the_usage_and_ends(self):
        with tempfile.TemporaryDirectory() as home:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "AMBREL_VIDEO")}
            env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_RUNTIME_DIR=os.path.join(home, "run"))
            done = subprocess.run([AMBREL, "--help"], env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            self.assertTrue(done.stdout.startswith("Usage: ambrel"), done.stdout)
            for word in ("--default", "--log=", "--window_position=", "--tcpserver=", "AMBREL_SCREEN",
                         "AMBREL_DPI", "AMBREL_VIDEO", "XDG_CONFIG_HOME"):
                self.assertIn(word, done.stdout)
            made = sorted(os.path.relpath(os.path.join(root, name), home)
                          for root, _, files in os.walk(home) for name in files)
            self.assertEqual(made, ["config/Ambrel.lock"])


if __name__ == "__main__":
    unittest.main()
