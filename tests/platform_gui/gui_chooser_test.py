"""The platform's own file chooser, headless after show-next: every
matching file in pages that fit the screen, two filters, the keys and
buttons reaching every row. Oracle: python's own listing of the folder."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from plat_demo_session import DEMO, Session, SocketDriver, centre

HERE = os.path.dirname(os.path.abspath(__file__))

# Runs inside xvfb-run: the demo chooses from its own program folder.
INSIDE = r'''
import os, subprocess, sys, time
from driver_session import PATIENCE, run_tool
demo, folder = sys.argv[1], sys.argv[2]
log = open(os.path.join(folder, "log.txt"), "w")
p = subprocess.Popen([demo], stdout=log, stderr=subprocess.DEVNULL)
def run(*args):
    return run_tool(*args).stdout
def wait_for(prefix, limit=PATIENCE):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        with open(os.path.join(folder, "log.txt")) as f:
            if any(line.startswith(prefix) for line in f.read().splitlines()):
                return True
        time.sleep(0.05)
    return False
run("xdotool", "search", "--sync", "--name", "^plat_demo$")
run("xdotool", "mousemove", "799", "479", "type", "o")
print("TYPED", wait_for("CHAR 111"))
time.sleep(0.5)
run("import", "-window", "root", os.path.join(folder, "screen.png"))
run("xdotool", "key", "End", "Return")
print("OPENED", wait_for("OPEN "))
p.terminate()
print("STATUS", p.wait(timeout=PATIENCE))
'''

FIRST_ROW = 100


def oracle(folder, extension=".nmea"):
    return sorted(e.name for e in os.scandir(folder)
                  if e.is_file() and (extension is None or e.name.lower().endswith(extension)))


def windows_of(dump):
    """The chooser: the top-level above the main window."""
    return [w for w in dump["windows"] if w["handle"] != dump["main"] and w["visible"]][0]


def button(chooser, text):
    return [c for c in chooser["children"] if c["class"] == "button" and c["text"] == text][0]


def rows(chooser):
    return [c["text"] for c in sorted(chooser["children"], key=lambda c: c["id"])
            if c["id"] >= FIRST_ROW and c["visible"]]


def page_text(chooser):
    return [c["text"] for c in chooser["children"] if c["class"] == "static"][0]


class ChooserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.folder = cls.session.path("recordings")
        os.makedirs(os.path.join(cls.folder, "old.nmea"))
        names = ["gps-2407%02d-1200.nmea" % day for day in range(1, 16)]
        for name in names + ["GPS-240630-0800.NMEA", "notes.txt"]:
            with open(os.path.join(cls.folder, name), "w") as f:
                f.write("$GPGGA\n")
        cls.names = oracle(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def choose(self, commands, folder=None, **env):
        log, status, err = self.session.run(["show-next chooser", "char o", *commands],
                                            args=["--open-folder", folder or self.folder], **env)
        self.assertEqual(status, 0, err)
        return [line for line in log if line.startswith("OPEN ")]

    def dump(self, driver, name="c.json"):
        self.assertEqual(driver.send("dump " + name), "ok")
        return self.session.dump(name)

    def test_pages_show_every_recording_once_in_order(self):
        self.assertEqual(len(self.names), 16)
        driver = SocketDriver(self.session, ["--open-folder", self.folder])
        try:
            self.assertEqual(driver.send("show-next chooser"), "ok")
            self.assertEqual(driver.send("char o"), "ok")
            dump = self.dump(driver)
            chooser = windows_of(dump)
            left, top, right, bottom = chooser["rect"]
            self.assertTrue(0 <= left < right <= 800 and 0 <= top < bottom <= 480, chooser["rect"])
            main = [w for w in dump["windows"] if w["handle"] == dump["main"]][0]
            self.assertFalse(main["enabled"])
            texts = [c["text"] for c in chooser["children"] if c["class"] == "button" and c["id"] < FIRST_ROW]
            self.assertEqual(sorted(texts), sorted(["NMEA", "All", "Previous", "Next", "OK", "Cancel"]))
            self.assertFalse(button(chooser, "OK")["enabled"])
            shown = rows(chooser)
            per_page = len(shown)
            self.assertEqual(page_text(chooser), "1-%d of 16" % per_page)
            self.assertEqual(shown, self.names[:per_page])
            seen = list(shown)
            while not page_text(chooser).endswith("16 of 16"):
                self.assertEqual(driver.send("tap %d %d" % centre(button(chooser, "Next"))), "ok")
                chooser = windows_of(self.dump(driver))
                seen += rows(chooser)
                self.assertLess(len(seen), 40)
            self.assertEqual(seen, self.names)
            wanted = [c for c in chooser["children"] if c["text"] == "gps-240715-1200.nmea"][0]
            self.assertEqual(driver.send("tap %d %d" % centre(wanted)), "ok")
            self.assertEqual(driver.send("tap %d %d" % centre(button(windows_of(self.dump(driver)), "OK"))), "ok")
            self.assertEqual(driver.send("idle"), "ok")
        finally:
            log, status = driver.finish()
        self.assertEqual(status, 0)
        self.assertIn("OPEN " + os.path.join(self.folder, "gps-240715-1200.nmea"), log)

    def test_keys_reach_every_row(self):
        cases = [(["key 35", "key 13"], self.names[-1]), (["key 36", "key 40", "key 40", "key 13"], self.names[2]),
                 (["key 34", "key 33", "key 40", "key 13"], self.names[1])]
        for commands, name in cases:
            with self.subTest(commands=commands):
                self.assertEqual(self.choose(commands), ["OPEN " + os.path.join(self.folder, name)])
        self.assertEqual(self.choose(["key 27"]), ["OPEN cancelled"])

    def test_all_lists_every_file_but_folders(self):
        self.choose(["dump c.json"])
        chooser = windows_of(self.session.dump("c.json"))
        self.choose(["tap %d %d" % centre(button(chooser, "All")), "dump all.json", "key 27"])
        chooser = windows_of(self.session.dump("all.json"))
        self.assertTrue(page_text(chooser).endswith(" of 17"), page_text(chooser))
        self.assertEqual(rows(chooser), oracle(self.folder, None)[:len(rows(chooser))])
        self.assertNotIn("old.nmea", rows(chooser))

    def test_an_empty_folder_and_a_large_one(self):
        with tempfile.TemporaryDirectory() as empty:
            self.choose(["dump e.json", "key 13", "key 27"], folder=empty)
            chooser = windows_of(self.session.dump("e.json"))
            self.assertEqual(rows(chooser), [])
            self.assertFalse(button(chooser, "OK")["enabled"])
        with tempfile.TemporaryDirectory() as large:
            for n in range(2000):
                open(os.path.join(large, "r%04d.nmea" % n), "w").close()
            self.assertEqual(self.choose(["key 35", "key 13"], folder=large),
                             ["OPEN " + os.path.join(large, "r1999.nmea")])

    def test_a_small_screen_shows_it_all(self):
        self.choose(["dump s.json", "key 27"], AMBREL_SCREEN="320x240")
        chooser = windows_of(self.session.dump("s.json"))
        left, top, right, bottom = chooser["rect"]
        self.assertTrue(0 <= left < right <= 320 and 0 <= top < bottom <= 240, chooser["rect"])
        for child in chooser["children"]:
            if child["visible"]:
                l, t, r, b = child["rect"]
                self.assertTrue(left <= l < r <= right and top <= t < b <= bottom, child)
        self.assertGreaterEqual(len(rows(chooser)), 3)


    def test_the_sdl_window_shows_the_chooser_as_headless(self):
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, "program")
            os.makedirs(program)
            demo = shutil.copy(DEMO, program)
            shutil.copy(os.path.join(os.path.dirname(DEMO), "dialogs.xml"), program)
            for day in range(1, 16):
                open(os.path.join(program, "gps-2407%02d-1200.nmea" % day), "w").close()
            for name in ("runtime", "config"):
                os.makedirs(os.path.join(folder, name), mode=0o700)
            log, status, err = self.session.run(["show-next chooser", "char o",
                                                 "snap " + os.path.join(folder, "snap.png"), "key 27"],
                                                args=["--open-folder", program])
            self.assertEqual(status, 0, err)
            env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
                       XDG_CONFIG_HOME=os.path.join(folder, "config"), AMBREL_CLOCK="real",
                       LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "xvfb_leaks.supp"))
            for key in ("AMBREL_VIDEO", "AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET"):
                env.pop(key, None)
            done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", INSIDE,
                                   demo, folder], env=env, capture_output=True, text=True, timeout=300)
            report = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
            self.assertEqual(report.get("TYPED"), "True", done.stderr)
            compared = subprocess.run(["compare", "-metric", "AE", os.path.join(folder, "screen.png"),
                                       os.path.join(folder, "snap.png"), "null:"], capture_output=True, text=True)
            self.assertEqual(compared.stderr.strip(), "0")
            self.assertEqual(report.get("OPENED"), "True")
            with open(os.path.join(folder, "log.txt")) as f:
                opened = [line for line in f.read().splitlines() if line.startswith("OPEN ")]
            self.assertEqual(opened, ["OPEN " + os.path.join(program, "gps-240715-1200.nmea")])
            self.assertEqual(report.get("STATUS"), "0")


if __name__ == "__main__":
    unittest.main()
