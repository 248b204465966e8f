"""The SDL back end sleeps while idle: under Xvfb without a window manager
an idle plat_demo is not woken, by the kernel's own counters, yet its
timers run, and a raise request and SIGTERM are served at once. Real time
only bounds the waits, generously: a slow or busy machine passes as an
idle one does."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from driver_session import AT_ONCE

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.environ.get("PLAT_DEMO", "")

# Runs inside xvfb-run: every step is bounded in time. A second instance
# with its own runtime folder runs the timers meanwhile, and is gone before
# the idle one is measured.
INSIDE = r'''
import json, os, subprocess, sys, time
from driver_session import PATIENCE
demo, folder = sys.argv[1], sys.argv[2]
def env(runtime):
    return dict(os.environ, XDG_RUNTIME_DIR=os.path.join(folder, runtime))
def counters(pid):
    with open("/proc/%d/status" % pid) as f:
        switches = [int(l.split()[1]) for l in f if l.startswith("voluntary_ctxt_switches:")][0]
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return switches, int(fields[11]) + int(fields[12])  # fields 14 and 15: utime, stime
report = {}
idle = subprocess.Popen([demo], env=env("idle"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def fired(name):
    with open(os.path.join(folder, "timers.txt")) as f:
        return [int(l.split()[2]) for l in f if l.startswith("TIMER %d " % name) and l.endswith("\n")]
with open(os.path.join(folder, "timers.txt"), "w") as log:
    timers = subprocess.Popen([demo, "--timers"], env=env("timers"), stdout=log, stderr=subprocess.DEVNULL)
    # However slowly the program starts, its timers must fire: wait for
    # fifteen of the 100 ms timer, however long a busy machine needs.
    deadline = time.monotonic() + PATIENCE
    while len(fired(1)) < 15 and time.monotonic() < deadline and timers.poll() is None:
        time.sleep(0.1)
    timers.terminate()
    timers.wait(timeout=PATIENCE)
report["timers"] = fired(1)
report["slow_timers"] = fired(2)
time.sleep(1)
before = counters(idle.pid)
time.sleep(5)
after = counters(idle.pid)
report["switches"], report["ticks"] = after[0] - before[0], after[1] - before[1]
started = time.monotonic()
second = subprocess.run([demo], env=env("idle"), capture_output=True, text=True, timeout=PATIENCE)
report["raise"] = [second.stdout.strip(), time.monotonic() - started]
started = time.monotonic()
idle.terminate()
report["term"] = [idle.wait(timeout=PATIENCE), time.monotonic() - started]
print(json.dumps(report))
'''


class IdleTest(unittest.TestCase):
    def test_an_idle_window_sleeps_until_something_comes(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("idle", "timers"):
                os.makedirs(os.path.join(folder, name), mode=0o700)
            env = dict(os.environ, AMBREL_CLOCK="real",
                       LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "xvfb_leaks.supp"))
            for key in ("AMBREL_VIDEO", "AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET"):
                env.pop(key, None)
            done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", INSIDE,
                                   DEMO, folder], env=env, capture_output=True, text=True, timeout=300)
            lines = done.stdout.splitlines()
            self.assertTrue(lines, done.stderr)
            report = json.loads(lines[-1])
        # Fifteen firings of the 100 ms timer, none early, and the 250 ms
        # one beside it no more often than its period allows.
        ticks = report["timers"]
        self.assertGreaterEqual(len(ticks), 15, report)
        self.assertGreaterEqual(ticks[14], 15 * 100 - 20, report)
        self.assertLessEqual(len(report["slow_timers"]), ticks[-1] // 250 + 1, report)
        self.assertLess(report["switches"], 10, report)
        self.assertLessEqual(report["ticks"], 5, report)
        self.assertEqual(report["raise"][0], "raised=1")
        self.assertLess(report["raise"][1], AT_ONCE)
        self.assertEqual(report["term"][0], 0)
        self.assertLess(report["term"][1], AT_ONCE)


if __name__ == "__main__":
    unittest.main()
