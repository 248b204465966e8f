"""Message boxes are the platform's own modal dialog: headless after
show-next box and always under SDL, answered by Enter (the first button),
Escape (the last) or a tap; a termination while one is open ends the
program cleanly. Under Xvfb the window shows what the headless snap does."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from driver_session import wait_for
from plat_demo_session import Session, SocketDriver, centre

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.environ.get("PLAT_DEMO", "")
LEAKS = "suppressions=" + os.path.join(HERE, "xvfb_leaks.supp")

# Runs inside xvfb-run: every step is bounded in time, generously (a
# sanitizer build on a busy machine is slow to start and to answer).
INSIDE = r'''
import os, subprocess, sys, time
demo, folder = sys.argv[1], sys.argv[2]
PATIENCE = 60
def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=PATIENCE).stdout
def wait_for(text, limit=PATIENCE):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        with open(os.path.join(folder, "log.txt")) as f:
            if f.read().splitlines().count(text) >= 1:
                return True
        time.sleep(0.05)
    return False
for round in ("answered", "terminated"):
    log = open(os.path.join(folder, "log.txt"), "w")
    p = subprocess.Popen([demo], stdout=log, stderr=subprocess.DEVNULL)
    run("xdotool", "search", "--sync", "--name", "^plat_demo$")
    run("xdotool", "mousemove", "799", "479", "type", "m")
    print("TYPED", wait_for("CHAR 109"))
    time.sleep(0.5)
    if round == "answered":
        run("import", "-window", "root", os.path.join(folder, "screen.png"))
        run("xdotool", "key", "Return")
        print("ANSWERED", wait_for("BOX 6"))
        p.terminate()
        p.wait(timeout=PATIENCE)
    else:
        p.terminate()
        print("TERMINATED", p.wait(timeout=PATIENCE))
    log.close()
    with open(os.path.join(folder, "log.txt")) as f:
        print("LOG", " | ".join(f.read().splitlines()))
'''


class BoxTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()

    def tearDown(self):
        self.session.close()

    def box(self, commands):
        log, status, err = self.session.run(["show-next box", "char m", "dump box.json", *commands])
        self.assertEqual(status, 0, err)
        return [line for line in log if line.startswith("BOX ")], self.session.dump("box.json")

    def test_enter_escape_and_taps_answer(self):
        answers, dump = self.box(["key 13"])
        self.assertEqual(answers, ["BOX 6"])
        box = [w for w in dump["windows"] if w["handle"] != dump["main"]][0]
        main = [w for w in dump["windows"] if w["handle"] == dump["main"]][0]
        self.assertEqual(box["text"], "plat_demo")
        self.assertFalse(main["enabled"])
        self.assertIn(("static", "Keep going?"), [(c["class"], c["text"]) for c in box["children"]])
        self.assertEqual([c["text"] for c in box["children"] if c["class"] == "button"], ["Yes", "No"])
        self.assertEqual(self.box(["key 27"])[0], ["BOX 7"])
        no = [c for c in box["children"] if c["text"] == "No"][0]
        self.assertEqual(self.box(["tap %d %d" % centre(no)])[0], ["BOX 7"])

    def test_headless_without_show_next_writes_to_standard_error(self):
        log, status, err = self.session.run(["char m"])
        self.assertEqual(status, 0)
        self.assertIn("[plat_demo] Keep going?", err)
        self.assertIn("BOX 7", log)

    def test_a_termination_ends_an_open_box(self):
        driver = SocketDriver(self.session)
        self.assertEqual(driver.send("show-next box"), "ok")
        self.assertEqual(driver.send("char m"), "ok")
        driver.process.send_signal(signal.SIGTERM)
        self.assertTrue(wait_for(lambda: driver.process.poll() is not None, 60))
        out, _ = driver.process.communicate(timeout=60)
        driver.sock.close()
        self.assertEqual(driver.process.returncode, 0)
        # The box goes with the main window, answering No.
        self.assertIn("BOX 7", out.splitlines())
        self.assertIn("DESTROY main", out.splitlines())

    def test_the_sdl_window_shows_the_box_as_headless(self):
        log, status, err = self.session.run(["show-next box", "char m", "snap " + self.session.path("snap.png"),
                                             "key 27"])
        self.assertEqual(status, 0, err)
        with tempfile.TemporaryDirectory() as folder:
            for name in ("runtime", "config"):
                os.makedirs(os.path.join(folder, name), mode=0o700)
            env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
                       XDG_CONFIG_HOME=os.path.join(folder, "config"), AMBREL_CLOCK="real", LSAN_OPTIONS=LEAKS)
            for key in ("AMBREL_VIDEO", "AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET"):
                env.pop(key, None)
            done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", INSIDE,
                                   DEMO, folder], env=env, capture_output=True, text=True, timeout=600)
            report = {}
            for line in done.stdout.splitlines():
                key, _, value = line.partition(" ")
                report.setdefault(key, []).append(value)
            self.assertEqual(report.get("TYPED"), ["True", "True"], done.stderr)
            compared = subprocess.run(["compare", "-metric", "AE", os.path.join(folder, "screen.png"),
                                       self.session.path("snap.png"), "null:"], capture_output=True, text=True)
            self.assertEqual(compared.stderr.strip(), "0")
        self.assertEqual(report.get("ANSWERED"), ["True"], report)
        # A termination ends the program while the box is open (a hang
        # would outlast the bounded wait) and cleanly.
        self.assertEqual(report["TERMINATED"], ["0"])
        self.assertIn("BOX 7", report["LOG"][1].split(" | "))


if __name__ == "__main__":
    unittest.main()
