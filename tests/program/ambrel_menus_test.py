"""The main menu of the running program and the screens it opens: its pages
and items against the menu button's place and the menu layout, night mode,
the about page, go to coordinates (against a python3 reading of the
coordinate rules), the settings and application settings menus with the
units and keyboard switches, minimise and exit; night mode turns the map's
page from the day style's colour to the night style's. One start serves the menu
checks; minimise has a start of its own."""
import os
import re
import subprocess
import unittest

from ambrel_session import (AMBREL, PROGRAM_DIR, AmbrelSession, SocketDriver, centre, default_settings, differing_pixels,
                            find_control, pixel, share_turned, visible_control)
from coordinate_oracle import formatted

HAS_EXIT_WARNING = "Failed to read keyboard layout (/APP/has_exit) from settings. Using default."
DAY_PAGE = "srgb(0,81,132)"
# The map's page in the sample's day and night styles.
DAY_MAP, NIGHT_MAP = (0xF2, 0xEF, 0xE9), (0x1A, 0x1D, 0x22)


def texts():
    """The program folder's string table: id -> text."""
    table = {}
    with open(os.path.join(PROGRAM_DIR, "localisation.strings"), encoding="utf-8") as f:
        for line in f:
            if line[:1].isdigit():
                number, text = line.rstrip("\n").split("\t", 1)
                table[int(number)] = text
    return table


def s(n, dpi=96):
    return (dpi * n + 48) // 96 * 2


def menu_button(w=800):
    """The on-map menu button: 2c x c at (W/2 - c, s(5)), c = s(40)."""
    c = s(40)
    return [w // 2 - c, s(5), w // 2 + c, s(5) + c]


def without(text, *names):
    """The document without the APP elements `names`."""
    for name in names:
        text = re.sub(r"<%s>[^<]*</%s>" % (name, name), "", text, count=1)
    return text


# The items of the main menu by page: text id and icon, by day, GPS off,
# nothing recorded or navigated.
MENU = [
    [(134, 215), (150, 221), (168, 141), (160, 413), (171, 219), (172, 217)],
    [(318, 229), (174, 243), (175, 233), (176, 237), (377, 379), (236, 335)],
    [(125, 241), (121, 321), (123, 289), (120, 293)],
]


class MenuSteps:
    """Driving the menus of a running program: a mixin for test cases with
    `session`, `driver` and `texts` (the string table)."""

    openings = 0

    def send(self, *lines):
        for line in lines:
            self.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)

    def snap(self, name):
        png = self.session.path(name)
        self.send("snap " + png)
        return png

    def open_menu(self, page=0, by_key=False):
        """Opens the main menu from the map and pages forward to `page`."""
        self.send("key Return" if by_key else "tap %d %d" % centre(menu_button()))
        type(self).openings += 1
        for _ in range(page):
            self.tap_control(1008)
        return self.page()

    def page(self):
        screen = self.dump()["screens"][-1]
        return [p for p in screen["pages"] if p["visible"]][0]

    def tap_control(self, control_id):
        self.send("tap %d %d" % centre(visible_control(self.dump()["windows"], control_id)["rect"]), "wait 600")

    def tap_item(self, text_id):
        item, = [i for i in self.page()["items"] if i["text"] == self.texts[text_id] and i["visible"]]
        self.send("tap %d %d" % centre(item["rect"]), "wait 600")

    def close_all(self):
        for _ in range(5):
            if not self.dump()["screens"]:
                return
            self.tap_control(1006)


class MainMenuTest(MenuSteps, unittest.TestCase):
    """The menu opened from the map of one start whose settings have no
    "/APP/has_exit" and no "/APP/unitsystem", and "QWERTY" as the layout."""

    @classmethod
    def setUpClass(cls):
        cls.texts = texts()
        cls.session = AmbrelSession()
        settings = default_settings("<warn_drivers>no</warn_drivers><kbd_layout>QWERTY</kbd_layout>")
        cls.session.write_settings(without(settings, "has_exit", "unitsystem"))
        cls.session.use_defaults(without(settings, "has_exit", "unitsystem"))
        cls.driver = SocketDriver(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close(cls.driver)

    def test_0_pages_items_and_switches(self):
        self.assertEqual(self.dump()["application"]["buttons"]["menu"]["rect"], menu_button())
        for number, items in enumerate(MENU):
            page = self.open_menu() if number == 0 else (self.tap_control(1008) or self.page())
            self.assertEqual(page["title"], "Main menu %d/3" % (number + 1))
            self.assertEqual([(i["text"], i["icon"]) for i in page["items"] if i["visible"]],
                             [(self.texts[t], icon) for t, icon in items])
            if number == 0:
                rects = [i["rect"] for i in page["items"]]
                self.assertEqual((rects[0], rects[-1]), ([25, 62, 240, 228], [557, 252, 772, 418]))
            if number == 1:
                self.assertEqual([i["enabled"] for i in page["items"]], [True] * 6)
        self.assertEqual(self.session.warnings().count(HAS_EXIT_WARNING), 1)
        self.close_all()

    def test_0_vehicle_tracking_opens_its_menu(self):
        self.open_menu(1)
        self.tap_item(236)
        self.assertEqual(self.page()["title"], self.texts[237])
        self.close_all()

    def test_1_night_mode(self):
        day_map = self.snap("day_map.png")
        self.open_menu(1, by_key=True)
        self.tap_item(318)
        dump = self.dump()
        self.assertEqual((dump["screens"], dump["application"]["nightMode"]), ([], True))
        self.assertGreaterEqual(share_turned(day_map, self.snap("night_map.png"), DAY_MAP, NIGHT_MAP), 0.9)
        self.open_menu(1)
        night = self.snap("night.png")
        self.assertEqual((pixel(night, 10, 300), pixel(night, 2, 0)), ("srgb(0,0,0)", "srgb(255,128,0)"))
        self.assertEqual((self.page()["items"][0]["text"], self.page()["items"][0]["icon"]), (self.texts[173], 231))
        self.tap_item(173)
        self.assertFalse(self.dump()["application"]["nightMode"])
        self.open_menu()
        self.assertEqual(pixel(self.snap("day.png"), 10, 300), DAY_PAGE)
        self.assertEqual(self.session.warnings().count(HAS_EXIT_WARNING), 1)
        self.close_all()

    def test_2_about(self):
        self.open_menu(2)
        before = available_memory()
        self.tap_item(123)
        dump = self.dump()
        after = available_memory()
        page = self.page()
        self.assertEqual((page["template"], page["title"]), (103, self.texts[122]))
        controls = {i: find_control(dump["windows"], i) for i in (1036, 1037, 1038, 1039, 1041, 1042)}
        version, = [line.split("Version: ", 1)[1] for line in self.session.log_texts() if line.startswith("Version: ")]
        self.assertEqual((controls[1036]["text"], controls[1042]["text"]), ("Ambrel", version))
        # A 64-bit process's address space is no limit: no virtual figure.
        memory = re.fullmatch(r"P:([0-9.]+) (Bytes|KiB|MiB|GiB)", controls[1041]["text"])
        self.assertIsNotNone(memory, controls[1041]["text"])
        physical = float(memory.group(1)) * 1024 ** ["Bytes", "KiB", "MiB", "GiB"].index(memory.group(2))
        self.assertTrue(0.75 * min(before, after) <= physical <= 1.25 * max(before, after), (physical, before, after))
        # Rows one text height plus the gaps apart, eight "TEST"s wide (536),
        # g = u(4) = 8 below a height of 550; the labels as wide as the wider
        # of them and u(4), the version and the memory beside them, where the
        # whole version text fits; below the attribution and the icons'
        # licence line the description and the warning, which ends at the
        # page's bottom.
        self.assertEqual({i: c["rect"] for i, c in controls.items()},
                         {1036: [132, 66, 668, 96], 1037: [132, 120, 246, 150], 1042: [246, 120, 668, 150],
                          1041: [246, 154, 668, 184], 1038: [132, 276, 668, 306], 1039: [132, 310, 668, 430]})
        self.tap_control(1006)
        self.assertEqual(self.page()["title"], "Main menu 3/3")
        self.close_all()

    def test_3_go_to(self):
        before = self.snap("map.png")
        x, y = self.dump()["application"]["centre"]
        self.open_menu(1)
        self.tap_item(377)
        self.assertEqual((self.page()["title"], self.entry()), (self.texts[375], formatted(y)))
        self.tap_control(1008)
        self.assertEqual((self.page()["title"], self.entry()), (self.texts[376], formatted(x)))
        self.tap_control(1008)
        self.assertEqual(self.dump()["screens"], [])
        after = self.snap("goto.png")
        square = self.session.path("square-%s.png")
        for name, png in (("before", before), ("after", after)):
            subprocess.run(["convert", png, "-crop", "120x120+340+180", "+repage", square % name], check=True)
        self.assertGreater(differing_pixels(square % "before", square % "after"), 0)

    def entry(self):
        return visible_control(self.dump()["windows"], 1059)["text"]

    def test_4_settings(self):
        self.open_menu(2)
        self.tap_item(125)
        page = self.page()
        self.assertEqual(page["title"], self.texts[119])
        self.assertEqual([i["text"] for i in page["items"]], [self.texts[t] for t in (124, 168, 210, 363, 340, 397)])
        self.tap_item(340)
        units = self.page()["items"][1]
        self.assertEqual((units["text"], units["icon"]), (self.texts[317], 397))
        for expected in ("metric", "imperial"):
            self.send("tap %d %d" % centre(units["rect"]), "wait 600")
            self.assertEqual(self.session.setting("/*/APP/unitsystem"), expected)
        self.tap_item(434)
        shown, layout = self.page()["items"]
        self.assertEqual((shown["text"], layout["text"]), (self.texts[382], self.texts[241]))
        for item, key, expected in ((shown, "kbd_visible", "no"), (layout, "kbd_layout", "qwerty")):
            self.send("tap %d %d" % centre(item["rect"]), "wait 600")
            self.assertEqual(self.session.setting("/*/APP/" + key), expected)
        self.close_all()
        self.open_menu(1)
        self.tap_item(377)
        self.assertEqual(visible_control(self.dump()["windows"], 1059)["rect"], [60, 220, 740, 260])
        self.close_all()

    def test_5_exit(self):
        self.open_menu(2)
        exit_item, = [i for i in self.page()["items"] if i["icon"] == 293]
        # The program ends with the tap: no answer waited for after it.
        self.driver.sock.sendall(("tap %d %d\n" % centre(exit_item["rect"])).encode())
        lines, status = self.driver.finish()
        self.assertEqual(status, 0, lines)
        subprocess.run(["xmllint", "--noout", self.session.settings_path()], check=True)


def available_memory():
    with open("/proc/meminfo") as f:
        return int(re.search(r"MemAvailable:\s+(\d+) kB", f.read()).group(1)) * 1024


class MinimiseTest(unittest.TestCase):
    def test_minimise_hides_the_window(self):
        session = AmbrelSession()
        try:
            session.write_settings(default_settings(
                "<warn_drivers>no</warn_drivers><can_send_to_background>no</can_send_to_background>"))
            driver = SocketDriver(session)
            driver.send("tap %d %d" % centre(menu_button()))
            for _ in range(2):
                driver.send("tap %d %d" % centre(find_control(session.dump_now(driver)["windows"], 1008)["rect"]))
                driver.send("wait 600")
            dump = session.dump_now(driver)
            page = [p for p in dump["screens"][-1]["pages"] if p["visible"]][0]
            minimise, = [i for i in page["items"] if i["icon"] == 321]
            driver.send("tap %d %d" % centre(minimise["rect"]))
            dump = session.dump_now(driver)
            self.assertEqual(dump["screens"], [])
            main, = [w for w in dump["windows"] if w["class"] == "KorvaneMainWndCls"]
            self.assertFalse(main["visible"])
            # The driver's quit closes the visible main window: none is left.
            driver.process.kill()
            driver.process.communicate()
            driver.sock.close()
        finally:
            session.close()


# Runs inside xvfb-run on the real clock: every step is bounded in time.
INSIDE = r'''
import os, subprocess, sys, time
from driver_session import PATIENCE, run_tool as run
program, folder = sys.argv[1], sys.argv[2]
p = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "err.txt"), "w"))
def shot(name):
    path = os.path.join(folder, name)
    run("import", "-window", "root", path)
    return path
def pixel(png, x, y):
    return run("convert", png, "-alpha", "off", "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:").stdout.strip()
def square(png, name):
    path = os.path.join(folder, name)
    run("convert", png, "-crop", "215x166+25+62", "+repage", path)
    return path
def until(test, name):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        png = shot(name)
        if test(png):
            return png
        time.sleep(0.2)
    return None
print("FOUND", bool(run("xdotool", "search", "--sync", "--name", "^Ambrel$").stdout.split()))
time.sleep(1)
map_shot = shot("map.png")
map_pixel = pixel(map_shot, 10, 300)
run("xdotool", "mousemove", "400", "50", "click", "1")
first = until(lambda png: pixel(png, 10, 300) == "srgb(0,81,132)", "menu1.png")
print("MENU", first is not None)
run("xdotool", "key", "Return")
def other_page(png):
    compared = run("compare", "-metric", "AE", square(first, "a.png"), square(png, "b.png"), "null:")
    return compared.stderr.split()[:1] != ["0"]
print("PAGE2", first is not None and until(other_page, "menu2.png") is not None)
run("xdotool", "mousemove", "400", "455", "click", "1")
print("CLOSED", until(lambda png: pixel(png, 10, 300) == map_pixel, "closed.png") is not None)
p.terminate()
print("STATUS", p.wait(timeout=PATIENCE))
'''


class XvfbMenuTest(unittest.TestCase):
    def test_menu_in_a_real_window(self):
        session = AmbrelSession()
        try:
            session.write_settings()
            report, err = session.run_in_xvfb(INSIDE, AMBREL, session.folder)
            self.assertEqual(report.get("FOUND"), "True", err)
            self.assertEqual([report.get(k) for k in ("MENU", "PAGE2", "CLOSED", "STATUS")],
                             ["True", "True", "True", "0"], err)
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()
