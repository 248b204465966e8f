"""plat_demo in a real window under Xvfb, driven by xdotool: the same input
as the driver's (the keys of the key bindings too), the frame shown 1:1,
SIGTERM closing it cleanly."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.environ.get("PLAT_DEMO", "")
PROGRAM = os.environ.get("AMBREL_PROGRAM_DIR", "")

# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import os, subprocess, sys, time
from driver_session import PATIENCE, run_tool
demo, folder = sys.argv[1], sys.argv[2]
log = open(os.path.join(folder, "log.txt"), "w")
p = subprocess.Popen([demo], stdout=log, stderr=open(os.path.join(folder, "err.txt"), "w"))
def run(*args):
    return run_tool(*args).stdout
def wait_for(text, limit=PATIENCE):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        with open(os.path.join(folder, "log.txt")) as f:
            if text in f.read().splitlines():
                return True
        time.sleep(0.05)
    return False
found = run("xdotool", "search", "--sync", "--name", "^plat_demo$").split()
print("FOUND", len(found) > 0)
info = run("xwininfo", "-name", "plat_demo")
size = [l.split(":")[1].strip() for l in info.splitlines() if l.strip().startswith(("Width", "Height"))]
print("SIZE", " ".join(size))
print("ICON", run("xprop", "-name", "plat_demo", "_NET_WM_ICON")[:60].replace("\n", " "))
run("xdotool", "mousemove", "100", "50", "click", "1")
print("CLICK", wait_for("LBUTTONUP 100 50"))
run("xdotool", "key", "Return")
print("RETURN", wait_for("CHAR 13"))
run("xdotool", "key", "F1", "F12", "Prior", "Next", "KP_Add", "KP_Subtract", "minus", "equal")
print("KEYS", wait_for("KEYDOWN 187"))
run("xdotool", "type", "d")
print("DIALOG", wait_for("CHAR 100"))
time.sleep(0.5)
run("import", "-window", "root", os.path.join(folder, "screen.png"))
p.terminate()
print("STATUS", p.wait(timeout=PATIENCE))
'''


class XvfbTest(unittest.TestCase):
    def test_real_window_takes_xdotool_input(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("runtime", "config"):
                os.makedirs(os.path.join(folder, name), mode=0o700)
            env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
                       XDG_CONFIG_HOME=os.path.join(folder, "config"), AMBREL_CLOCK="real",
                       LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "xvfb_leaks.supp"))
            for key in ("AMBREL_VIDEO", "AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET"):
                env.pop(key, None)
            # The demo runs from a program folder holding its templates and the window
            # icon.
            program = os.path.join(folder, "program")
            shutil.copytree(os.path.join(PROGRAM, "icon"), os.path.join(program, "icon"))
            demo = shutil.copy(DEMO, program)
            shutil.copy(os.path.join(os.path.dirname(DEMO), "dialogs.xml"), program)
            done = subprocess.run(
                ["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", INSIDE, demo,
                 folder], env=env, capture_output=True, text=True, timeout=300)
            report = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
            with open(os.path.join(folder, "log.txt")) as f:
                log = f.read().splitlines()
            with open(os.path.join(folder, "err.txt")) as f:
                err = f.read()
            self.assertEqual(report.get("FOUND"), "True", done.stderr + err)
            self.assertEqual(report.get("SIZE"), "800 480")
            self.assertIn("Icon (48 x 48)", report.get("ICON", ""))
            self.assertEqual(report.get("CLICK"), "True")
            self.assertIn("LBUTTONDOWN 100 50", log)
            self.assertEqual(report.get("RETURN"), "True")
            self.assertIn("KEYDOWN 13", log)
            self.assertEqual(report.get("KEYS"), "True")
            self.assertEqual([line for line in log if line.startswith("KEYDOWN ")][1:9],
                             ["KEYDOWN %d" % vk for vk in (112, 123, 33, 34, 107, 109, 189, 187)])
            self.assertEqual(report.get("DIALOG"), "True")
            centre = subprocess.run(["convert", os.path.join(folder, "screen.png"), "-alpha", "off",
                                     "-format", "%[pixel:p{270,140}]", "info:"],
                                    capture_output=True, text=True, check=True).stdout
            self.assertEqual(centre, "srgb(255,0,0)")
            self.assertEqual(report.get("STATUS"), "0", err)
            self.assertEqual(log[-1], "DESTROY main")


if __name__ == "__main__":
    unittest.main()
