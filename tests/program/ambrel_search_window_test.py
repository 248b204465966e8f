"""The search screen in a real window under Xvfb: xdotool clicks POI by
name and the "any" row at the centres the dump gives and types "agip";
within 10 s the list holds the one row "Agip, Vaduz", and the screen then
equals the driver's snap of it (nothing on that page animates). The screen
is opened through the driver's "operation 16"."""
import os
import subprocess
import sys
import unittest

from ambrel_session import AmbrelSession, forgive_leak_checker_crash

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SUPPRESSIONS = os.path.join(ROOT, "tests", "platform", "gui", "xvfb_leaks.supp")

# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import json, os, subprocess, sys, time
from ambrel_session import AmbrelSession, SocketDriver, centre, wait_for
session = AmbrelSession()
session.write_settings()
driver = SocketDriver(session, AMBREL_VIDEO="sdl", AMBREL_CLOCK="real", LSAN_OPTIONS=sys.argv[1])
def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=10)
def dump():
    return session.dump_now(driver)
def page(d):
    screen = d["screens"][-1]
    return screen["pages"][screen["current"]]
def shown_rows(d):
    return [[r["text"] for r in entry["rows"]] for entry in d["lists"] if entry["rect"] == [0, 50, 800, 212]]
def click(x, y):
    run("xdotool", "mousemove", str(x), str(y), "click", "1")
try:
    run("xdotool", "search", "--sync", "--name", "^Ambrel$")
    driver.send("operation 16")
    wait_for(lambda: bool(dump()["screens"]), 10)
    poi = [i for i in page(dump())["items"] if i["id"] == 1050][0]
    click(*centre(poi["rect"]))
    def any_list():
        return [e for e in dump()["lists"] if e["rows"] and e["rows"][0]["key"] == "ANY"]
    wait_for(lambda: bool(any_list()), 10)
    listing = any_list()[-1]
    click(listing["rect"][0] + 100, listing["rect"][1] + listing["rowHeight"] // 2)
    wait_for(lambda: any(e["rows"] and e["rows"][0]["key"] != "ANY" for e in dump()["lists"]), 10)
    run("xdotool", "type", "--delay", "50", "agip")
    found = wait_for(lambda: ["Agip, Vaduz"] in shown_rows(dump()), 10)
    print("ROW", found)
    time.sleep(0.3)
    snap = session.path("snap.png")
    driver.send("snap " + snap)
    screen = session.path("screen.png")
    run("import", "-window", "root", screen)
    compared = run("compare", "-metric", "AE", screen, snap, "null:")
    print("AE", compared.stderr.split()[:1])
finally:
    lines, status = driver.finish()
    print("STATUS", status)
    session.close()
'''


class SearchWindowTest(unittest.TestCase):
    def test_typing_in_a_real_window(self):
        env = dict(os.environ)
        env.pop("AMBREL_VIDEO", None)
        done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", INSIDE,
                               "suppressions=" + SUPPRESSIONS], env=env, capture_output=True, text=True, timeout=120)
        report = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
        forgive_leak_checker_crash(report, done.stderr)
        self.assertEqual(report.get("ROW"), "True", done.stdout + done.stderr)
        self.assertEqual(report.get("AE"), "['0']", done.stdout)
        self.assertEqual(report.get("STATUS"), "0", done.stderr)


if __name__ == "__main__":
    unittest.main()
