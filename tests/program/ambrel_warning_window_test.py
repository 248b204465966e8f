"""The first start in a real window under Xvfb, driven by xdotool: the
drivers' warning shows over the map in the page and title colours, Enter
takes it away and turns it off in the settings, SIGTERM ends with 0."""
import unittest

from ambrel_session import AMBREL, AmbrelSession

# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import os, subprocess, sys, time
from driver_session import PATIENCE, run_tool
program, folder, settings = sys.argv[1], sys.argv[2], sys.argv[3]
p = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "err.txt"), "w"))
def run(*args):
    try:
        return run_tool(*args)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, -1, "", "timed out")
def pixels(points):
    screen = os.path.join(folder, "screen.png")
    run("import", "-window", "root", screen)
    return [run("convert", screen, "-alpha", "off", "-format", "%%[pixel:p{%d,%d}]" % point, "info:").stdout.strip()
            for point in points]
def until(predicate, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while True:
        answer = predicate()
        if answer or time.monotonic() > deadline:
            return answer
        time.sleep(0.2)
def warn_drivers():
    if not os.path.exists(settings):
        return ""
    return run("xmllint", "--xpath", "string(/*/APP/warn_drivers)", settings).stdout.strip()
found = run("xdotool", "search", "--sync", "--name", "^Ambrel$").stdout.split()
print("FOUND", len(found) > 0)
warning = ["srgb(0,81,132)", "srgb(239,247,255)"]
print("WARNING", until(lambda: pixels([(10, 300), (2, 0)]) == warning))
print("BEFORE", repr(warn_drivers()))
run("xdotool", "mousemove", "400", "240")
run("xdotool", "key", "Return")
print("SAVED", until(lambda: warn_drivers() == "no"))
print("GONE", until(lambda: pixels([(10, 300)]) != warning[:1]))
p.terminate()
try:
    print("STATUS", p.wait(timeout=PATIENCE))
except subprocess.TimeoutExpired:
    p.kill()
    print("STATUS", "hung")
'''


class WarningWindowTest(unittest.TestCase):
    def test_warning_in_a_real_window(self):
        # No settings written: the first start copies the sample's default,
        # which has no "/APP/warn_drivers".
        session = AmbrelSession()
        try:
            report, err = session.run_in_xvfb(INSIDE, AMBREL, session.folder, session.settings_path())
            self.assertEqual(report.get("FOUND"), "True", err)
            self.assertEqual(report.get("WARNING"), "True", report)
            self.assertEqual(report.get("BEFORE"), "''")
            self.assertEqual(report.get("SAVED"), "True", report)
            self.assertEqual(report.get("GONE"), "True", report)
            self.assertEqual(report.get("STATUS"), "0", err)
            self.assertEqual(session.setting("/*/APP/warn_drivers"), "no")
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()
