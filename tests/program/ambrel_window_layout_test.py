"""The program in a real window under Xvfb and twm, driven by xdotool: with
the on-screen keyboard hidden the real keyboard types into the city list,
which narrows as on-screen taps narrow it, and Return takes the row left; a resized window shows every
on-map button where the dump (and so a tap) finds it at once, with the
main menu and Go to open too, no control leaves the window, and the window
keeps the least size its layout fits."""
import json
import unittest

from PIL import Image

from ambrel_session import AmbrelSession, default_settings, run_under_window_manager

# What every script inside xvfb-run starts with: twm, the program in its
# window, and the helpers. Every step is bounded in time.
PRELUDE = r'''
import json, os, subprocess, sys, time
from ambrel_session import AmbrelSession, SocketDriver, all_windows, centre, default_settings, wait_for
from driver_session import PATIENCE, run_tool as run
twmrc, leaks, app = sys.argv[1], sys.argv[2], sys.argv[3]
wm = subprocess.Popen(["twm", "-f", twmrc], stderr=subprocess.DEVNULL, env=dict(os.environ, LANG="C"))
session = AmbrelSession()
session.write_settings(default_settings(app))
driver = SocketDriver(session, AMBREL_VIDEO="sdl", AMBREL_CLOCK="real", LSAN_OPTIONS=leaks)
def dump():
    return session.dump_now(driver)
def show(name, value):
    print(name, json.dumps(value))
def page(d=None):
    screen = (d or dump())["screens"][-1]
    return screen["pages"][screen["current"]]
window = run("xdotool", "search", "--sync", "--name", "^Ambrel$").stdout.split()[0]
def click(x, y):
    run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")
'''

# The search screen's Address opened on its city list, and that list's rows.
CITY = PRELUDE + r'''
def listing():
    shown = [e for e in dump()["lists"] if e["rows"] and e["rect"][1] == 50]
    return [r["text"] for r in shown[-1]["rows"]] if shown else None
def open_city_list():
    run("xdotool", "windowfocus", "--sync", window)
    driver.send("operation 16")
    wait_for(lambda: bool(dump()["screens"]))
    address, = [i for i in page()["items"] if i["id"] == 1048]
    click(*centre(address["rect"]))
    wait_for(lambda: listing() is not None)
'''

# The city list, "sch" typed: by the real keyboard ("real") or by taps on
# the on-screen keyboard ("taps").
TYPING = CITY + r'''
how = sys.argv[4]
try:
    open_city_list()
    before = listing()
    d = dump()
    shown = [w["rect"] for w in all_windows(d["windows"]) if w["class"] == "KorvaneKeyboard" and w["visible"]]
    show("KEYBOARDS", shown)
    if how == "real":
        run("xdotool", "type", "--delay", "60", "sch")
    else:
        left, top, right, bottom = shown[0]
        keys = [k for board in d["keyboards"] for k in board["keys"]
                if left <= k["rect"][0] and k["rect"][2] <= right and top <= k["rect"][1] and k["rect"][3] <= bottom]
        for letter in "sch":
            key = [k for k in keys if k["text"].lower() == letter][0]
            click(*centre(key["rect"]))
            time.sleep(0.1)
    wait_for(lambda: listing() != before)
    # Settled: the same rows a second apart.
    rows = listing()
    for _ in range(20):
        time.sleep(1)
        if listing() == rows:
            break
        rows = listing()
    show("ROWS", rows)
finally:
    lines, status = driver.finish()
    print("STATUS", status)
    wm.terminate()
    session.close()
'''

# The city list of Address with the on-screen keyboard hidden: "vad" typed
# and Return pressed on the real keyboard. Reports the list's rows before
# Return, and the page's title and rows after it.
ENTER = CITY + r'''
try:
    open_city_list()
    before = listing()
    title = page()["title"]
    run("xdotool", "type", "--delay", "60", "vad")
    wait_for(lambda: listing() != before)
    time.sleep(1)
    show("ROWS", listing())
    run("xdotool", "key", "Return")
    wait_for(lambda: page()["title"] != title)
    time.sleep(1)
    show("TITLE", page()["title"])
    show("AFTER", listing())
finally:
    lines, status = driver.finish()
    print("STATUS", status)
    wm.terminate()
    session.close()
'''

# The window resized with the map, the main menu and Go to open: at each
# step the window's picture equals the program's frame, and the dump's
# on-map buttons and shown controls lie inside the window.
RESIZE = PRELUDE + r'''
def inside(rect, size):
    return 0 <= rect[0] <= rect[2] <= size[0] and 0 <= rect[1] <= rect[3] <= size[1]
pictures = sys.argv[4]
def resize(w, h):
    run("xdotool", "windowsize", window, str(w), str(h))
    wait_for(lambda: dump()["screen"] == [w, h], 10)
def check(name):
    time.sleep(1)
    d = dump()
    show(name + "_SCREEN", d["screen"])
    shown = [w for w in all_windows(d["windows"]) if w["visible"]]
    outside = [w["id"] for w in shown if not inside(w["rect"], d["screen"])]
    buttons = {n: b["rect"] for n, b in d["application"]["buttons"].items() if b["shown"]}
    outside += [n for n, r in buttons.items() if not inside(r, d["screen"])]
    show(name + "_OUTSIDE", outside)
    snap = os.path.join(pictures, name + ".png")
    driver.send("snap " + snap)
    screen = os.path.join(pictures, name + "-window.png")
    run("import", "-window", window, screen)
    compared = run("compare", "-metric", "AE", screen, snap, "null:")
    show(name + "_AE", compared.stderr.split()[:1])
    show(name + "_BUTTONS", buttons)
try:
    run("xdotool", "windowfocus", "--sync", window)
    wait_for(lambda: dump()["application"]["centre"] is not None)
    resize(640, 400)
    check("MAP")
    run("xdotool", "key", "Return")
    wait_for(lambda: bool(dump()["screens"]))
    resize(800, 480)
    resize(640, 400)
    check("MENU")
    for _ in range(2):
        title = page()["title"]
        next_button = [w for w in all_windows(dump()["windows"]) if w["visible"] and w["id"] == 1008][0]
        click(*centre(next_button["rect"]))
        wait_for(lambda: page()["title"] != title)
        if any(i["visible"] and i["text"] == "Go to coordinates" for i in page()["items"]):
            break
    item, = [i for i in page()["items"] if i["visible"] and i["text"] == "Go to coordinates"]
    click(*centre(item["rect"]))
    wait_for(lambda: any(w["visible"] and w["id"] == 1059 for w in all_windows(dump()["windows"])))
    resize(800, 480)
    resize(640, 400)
    check("GOTO")
    run("xdotool", "windowsize", window, "320", "240")
    time.sleep(1)
    wait_for(lambda: dump()["screen"] != [640, 400], 10)
    check("LEAST")
finally:
    lines, status = driver.finish()
    print("STATUS", status)
    wm.terminate()
    session.close()
'''


class WindowLayoutTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()

    def tearDown(self):
        self.session.close()

    def run_inside(self, script, app, *args):
        report, everything = run_under_window_manager(self.session, script, app, *args)
        self.assertEqual(report.get("STATUS"), "0", everything)
        return report, everything

    def test_the_real_keyboard_types_with_the_on_screen_one_hidden(self):
        rows = {}
        for visible, how in (("yes", "taps"), ("no", "real")):
            report, everything = self.run_inside(
                TYPING, "<warn_drivers>no</warn_drivers><kbd_visible>%s</kbd_visible>" % visible, how)
            self.assertEqual(json.loads(report.get("KEYBOARDS", "null")) != [], visible == "yes", everything)
            rows[how] = json.loads(report.get("ROWS", "null"))
        self.assertTrue(rows["taps"], rows)
        self.assertTrue(all("sch" in row.lower() for row in rows["taps"]), rows)
        self.assertEqual(rows["real"], rows["taps"])

    def test_return_takes_the_row_with_the_on_screen_keyboard_hidden(self):
        report, everything = self.run_inside(ENTER, "<warn_drivers>no</warn_drivers><kbd_visible>no</kbd_visible>")
        self.assertEqual(json.loads(report.get("ROWS", "null")), ["Vaduz"], everything)
        # Vaduz taken once: the street list, from its first street on.
        self.assertEqual(json.loads(report.get("TITLE", "null")), "Street", everything)
        self.assertEqual(json.loads(report.get("AFTER", "null"))[:2], ["Adlerkreisel", "Alte Landstrasse"],
                         everything)

    def test_a_resize_draws_every_control_in_its_new_place(self):
        app = "<warn_drivers>no</warn_drivers>"
        report, everything = self.run_inside(RESIZE, app, self.session.folder)
        for name in ("MAP", "MENU", "GOTO"):
            self.assertEqual(report.get(name + "_SCREEN"), "[640, 400]", everything)
        for name in ("MAP", "MENU", "GOTO", "LEAST"):
            self.assertEqual(report.get(name + "_OUTSIDE"), "[]", (name, everything))
            self.assertEqual(report.get(name + "_AE"), '["0"]', (name, everything))
        # The least size of the 96-dpi layout.
        self.assertEqual(report.get("LEAST_SCREEN"), "[400, 400]", everything)
        # A start at 640 x 400 draws each on-map button where the resized
        # window's dump put it, and the resized window shows it there too.
        fresh = AmbrelSession()
        try:
            fresh.write_settings(default_settings(app))
            picture = fresh.path("fresh.png")
            done = fresh.run_script(["snap " + picture], AMBREL_SCREEN="640x400")
            self.assertEqual(done.returncode, 0, done.stderr)
            started = Image.open(picture).convert("RGB")
        finally:
            fresh.close()
        resized = Image.open(self.session.path("MAP.png")).convert("RGB")
        buttons = json.loads(report["MAP_BUTTONS"])
        self.assertGreaterEqual(len(buttons), 4, buttons)
        for name, rect in buttons.items():
            self.assertEqual(list(resized.crop(tuple(rect)).getdata()), list(started.crop(tuple(rect)).getdata()),
                             (name, rect))


if __name__ == "__main__":
    unittest.main()
