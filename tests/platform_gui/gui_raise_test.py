"""A second start brings the first instance's window back from its icon,
however often: under twm (which restores but does not report it), the
window is Normal, viewable and showing its frame again."""
import json
import os
import sys
import subprocess
import tempfile
import unittest

from driver_session import AT_ONCE

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.environ.get("PLAT_DEMO", "")
ROUNDS = 2

# twm names X core fonts for its title bars and menus; "fixed" is always there.
TWMRC = "".join('%s "fixed"\n' % kind for kind in
                ("TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"))

# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import json, os, subprocess, sys, time
from plat_demo_session import Session, SocketDriver
from driver_session import PATIENCE, run_tool, wait_for
folder, twmrc, leaks, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
report = {"rounds": []}
wm = subprocess.Popen(["twm", "-f", twmrc], stderr=subprocess.DEVNULL, env=dict(os.environ, LANG="C"))
session = Session()
driver = None
def run(*args):
    return run_tool(*args).stdout
def state(window):
    return "Iconic" if "Iconic" in run("xprop", "-id", window, "WM_STATE") else \
        "Normal" if "Normal" in run("xprop", "-id", window, "WM_STATE") else "?"
def shown(window):
    mapped = "IsViewable" in run("xwininfo", "-id", window)
    return state(window) == "Normal" and mapped
try:
    driver = SocketDriver(session, AMBREL_VIDEO="sdl", AMBREL_CLOCK="real", LSAN_OPTIONS=leaks)
    window = run("xdotool", "search", "--sync", "--name", "^plat_demo$").split()[0]
    wait_for(lambda: state(window) == "Normal")
    geometry = dict(line.strip().split(": ", 1) for line in
                    run("xdotool", "getwindowgeometry", window).splitlines()[1:])
    x, y = map(int, geometry["Position"].split()[0].split(","))
    width, height = map(int, geometry["Geometry"].split("x"))
    for _ in range(rounds):
        one = {}
        run("xdotool", "windowminimize", window)
        one["iconic"] = wait_for(lambda: state(window) == "Iconic")
        started = time.monotonic()
        second = subprocess.run([session.program], env=session.env(AMBREL_VIDEO="sdl", LSAN_OPTIONS=leaks),
                                capture_output=True, text=True, timeout=PATIENCE)
        one["second"] = [second.returncode, second.stdout.strip(), time.monotonic() - started]
        one["shown"] = wait_for(lambda: shown(window))
        picture = os.path.join(folder, "screen.png")
        run("import", "-window", "root", picture)
        one["centre"] = run("convert", picture, "-alpha", "off", "-format",
                            "%%[pixel:p{%d,%d}]" % (x + width // 2, y + height // 2), "info:")
        report["rounds"].append(one)
    driver.send("dump raised.json")
    report["raises"] = session.dump("raised.json")["raises"]
finally:
    if driver is not None:
        report["status"] = driver.finish()[1]
    session.close()
    wm.terminate()
print(json.dumps(report))
'''


class RaiseTest(unittest.TestCase):
    def test_a_second_start_restores_the_iconic_window_every_time(self):
        with tempfile.TemporaryDirectory() as folder:
            twmrc = os.path.join(folder, "twmrc")
            with open(twmrc, "w") as f:
                f.write(TWMRC)
            leaks = "suppressions=" + os.path.join(HERE, "xvfb_leaks.supp")
            done = subprocess.run(
                ["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", INSIDE, folder, twmrc,
                 leaks, str(ROUNDS)], capture_output=True, text=True, timeout=300,
                env=dict(os.environ, PYTHONPATH=os.pathsep.join([HERE, os.environ.get("PYTHONPATH", "")])))
            lines = done.stdout.splitlines()
            self.assertTrue(lines, done.stderr)
            report = json.loads(lines[-1])
        self.assertEqual(len(report["rounds"]), ROUNDS, done.stderr)
        for one in report["rounds"]:
            self.assertTrue(one["iconic"], one)
            status, out, seconds = one["second"]
            self.assertEqual((status, out), (0, "raised=1"))
            self.assertLess(seconds, AT_ONCE)
            self.assertTrue(one["shown"], one)
            self.assertEqual(one["centre"], "srgb(0,81,132)")
        self.assertEqual(report["raises"], ROUNDS)
        self.assertEqual(report["status"], 0)


if __name__ == "__main__":
    unittest.main()
