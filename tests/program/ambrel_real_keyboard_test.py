"""The program in a real window under Xvfb and twm, driven by xdotool like a
user at a desk: after a tap on the on-screen keyboard the real keyboard
still types every character (signs and national letters included) and its
Return presses Next; Go to a point in Malbun marks it (coordinate oracle);
a message raised while the main menu is open lies on top and the menu
answers nothing until it closes; a resized window reaches the program."""
import json
import unittest

from ambrel_session import AmbrelSession, run_under_window_manager
from coordinate_oracle import parse

TYPED = "-47,5 °äöüß"

# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import json, os, subprocess, sys, time
from ambrel_session import AmbrelSession, SocketDriver, centre, visible_control, wait_for
from driver_session import PATIENCE
twmrc, leaks, typed = sys.argv[1], sys.argv[2], sys.argv[3]
wm = subprocess.Popen(["twm", "-f", twmrc], stderr=subprocess.DEVNULL, env=dict(os.environ, LANG="C"))
session = AmbrelSession()
session.write_settings()
driver = SocketDriver(session, AMBREL_VIDEO="sdl", AMBREL_CLOCK="real", LSAN_OPTIONS=leaks)
def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=PATIENCE).stdout
def dump():
    return session.dump_now(driver)
window = None
def click(x, y):
    run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")
def press(*keys):
    run("xdotool", "key", "--delay", "20", *keys)
def page(d=None):
    screen = (d or dump())["screens"][-1]
    return [p for p in screen["pages"] if p["visible"]][0]
def control(control_id, d=None):
    return visible_control((d or dump())["windows"], control_id)
def entry():
    found = control(1059)
    return found["text"] if found else None
def tap_control(control_id):
    click(*centre(control(control_id)["rect"]))
def open_menu():
    press("Return")
    wait_for(lambda: bool(dump()["screens"]))
def show(name, value):
    print(name, json.dumps(value))
try:
    window = run("xdotool", "search", "--sync", "--name", "^Ambrel$").split()[0]
    run("xdotool", "mousemove", "--window", window, "400", "240")
    run("xdotool", "windowfocus", "--sync", window)
    # A keyboard layout that has every typed letter: for a letter the layout
    # lacks, xdotool binds a spare key to it for the moment of the press, and
    # a program that reads the press after that moment reads another letter.
    run("setxkbmap", "de")
    wait_for(lambda: dump()["application"]["centre"] is not None)
    centre_before = dump()["application"]["centre"]

    # 2: the main menu's Navigate without a destination: the message on top.
    open_menu()
    menu_title = page()["title"]
    item, = [i for i in page()["items"] if i["visible"] and i["id"] == 1050]
    click(*centre(item["rect"]))
    wait_for(lambda: len(dump()["screens"]) == 2)
    d = dump()
    top = [w for w in d["windows"] if w["visible"]][0]
    show("MESSAGE_ON_TOP", top["handle"] == d["screens"][-1]["host"])
    show("MENU_DISABLED", not [w for w in d["windows"] if w["handle"] == d["screens"][0]["host"]][0]["enabled"])
    tap_control(1008)
    wait_for(lambda: len(dump()["screens"]) == 1)
    show("MENU_PAGE_KEPT", page()["title"] == menu_title)

    # 1: Go to (the second page's item 377): a tap on the keyboard, then the
    # real keyboard.
    tap_control(1008)
    wait_for(lambda: page()["title"] != menu_title)
    item, = [i for i in page()["items"] if i["visible"] and i["text"] == "Go to coordinates"]
    click(*centre(item["rect"]))
    wait_for(lambda: entry() is not None)
    keyboard = dump()["keyboards"][-1]
    key = [k for k in keyboard["keys"] if k["text"] == "1"][0]
    click(*centre(key["rect"]))
    wait_for(lambda: entry() is not None and entry().endswith("1"))
    run("xdotool", "type", "--delay", "60", "--", typed)
    wait_for(lambda: entry().endswith(typed))
    show("TYPED", entry())
    def replace(text):
        wait_for(lambda: control(1059) is not None)
        run("xdotool", "key", "--repeat", "40", "--delay", "15", "BackSpace")
        wait_for(lambda: entry() == "")
        run("xdotool", "type", "--delay", "60", "--", text)
        wait_for(lambda: entry() == text)
    title = page()["title"]
    replace("47 6 6")
    press("Return")
    wait_for(lambda: page()["title"] != title)
    replace("9 36 34")
    press("Return")
    wait_for(lambda: not dump()["screens"])
    show("MARKED", dump()["application"]["centre"])

    # 5: Go to text without a digit, then a point outside the atlas.
    open_menu()
    tap_control(1008)
    wait_for(lambda: page()["title"] != menu_title)
    item, = [i for i in page()["items"] if i["visible"] and i["text"] == "Go to coordinates"]
    click(*centre(item["rect"]))
    wait_for(lambda: entry() is not None)
    replace("Vaduz")
    show("VADUZ_NEXT", control(1008)["enabled"])
    replace("0 0 0")
    press("Return")
    wait_for(lambda: entry() is not None and page()["title"] != title)
    replace("0 0 0")
    press("Return")
    wait_for(lambda: len(dump()["screens"]) == 3)
    show("OUTSIDE", page()["title"])
    tap_control(1008)
    wait_for(lambda: len(dump()["screens"]) == 2)
    for _ in range(3):
        if dump()["screens"]:
            tap_control(1006)
            time.sleep(0.3)
    wait_for(lambda: not dump()["screens"])
    show("VIEW_KEPT", dump()["application"]["centre"])

    # 3: a resize reaches the program.
    run("xdotool", "windowsize", window, "640", "400")
    resized = wait_for(lambda: dump()["screen"] == [640, 400])
    zoom_out = dump()["application"]["buttons"]["zoomOut"]["rect"]
    show("RESIZED", resized)
    show("ZOOM_OUT", zoom_out)
finally:
    lines, status = driver.finish()
    print("STATUS", status)
    wm.terminate()
    session.close()
'''


class RealKeyboardTest(unittest.TestCase):
    def test_a_desk_user(self):
        session = AmbrelSession()
        try:
            report, everything = run_under_window_manager(session, INSIDE, TYPED)
        finally:
            session.close()
        self.assertEqual(report.get("MESSAGE_ON_TOP"), "true", everything)
        self.assertEqual(report.get("MENU_DISABLED"), "true", everything)
        self.assertEqual(report.get("MENU_PAGE_KEPT"), "true", everything)
        self.assertEqual(json.loads(report.get("TYPED", "null")), "1" + TYPED, everything)
        x, y = (int(n) for n in report["MARKED"].strip("[]").split(","))
        self.assertEqual((x, y), (parse("9 36 34", 180), parse("47 6 6", 90)))
        self.assertEqual(report.get("VADUZ_NEXT"), "false", everything)
        self.assertEqual(report.get("OUTSIDE"), '"Warning"', everything)
        self.assertEqual(report.get("VIEW_KEPT"), report.get("MARKED"), everything)
        self.assertEqual(report.get("RESIZED"), "true", everything)
        left, top, right, bottom = (int(n) for n in report["ZOOM_OUT"].strip("[]").split(","))
        self.assertTrue(0 <= left < right <= 640 and 0 <= top < bottom <= 400, report["ZOOM_OUT"])
        self.assertEqual(report.get("STATUS"), "0", everything)


if __name__ == "__main__":
    unittest.main()
