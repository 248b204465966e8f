"""The search screen in a real window under Xvfb: xdotool clicks POI by
name and the "any" row at the centres the dump gives and types "agip";
within 10 s the list holds the one row "Agip, Vaduz", and the screen then
equals the driver's snap of it (nothing on that page animates). In the
street list of Vaduz, "staedtle" typed and Return pressed at once act on
Städtle's list: the whole street is the search recorded. The screen is
opened through the driver's "operation 16"."""
import json
import os
import unittest

from ambrel_session import XVFB_SUPPRESSIONS, run_under_xvfb, string_table

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
T = string_table(os.path.join(ROOT, "data", "lang", "en.strings"))
STREET_TITLE, ANY_ROW = 251, 319

# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import json, os, sys, time
from ambrel_session import AmbrelSession, SocketDriver, centre, wait_for
from driver_session import run_tool as run
session = AmbrelSession()
session.write_settings()
driver = SocketDriver(session, AMBREL_VIDEO="sdl", AMBREL_CLOCK="real", LSAN_OPTIONS=sys.argv[1])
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
    wait_for(lambda: bool(dump()["screens"]))
    poi = [i for i in page(dump())["items"] if i["id"] == 1050][0]
    click(*centre(poi["rect"]))
    def any_list():
        return [e for e in dump()["lists"] if e["rows"] and e["rows"][0]["key"] == "ANY"]
    wait_for(lambda: bool(any_list()))
    listing = any_list()[-1]
    click(listing["rect"][0] + 100, listing["rect"][1] + listing["rowHeight"] // 2)
    wait_for(lambda: any(e["rows"] and e["rows"][0]["key"] != "ANY" for e in dump()["lists"]))
    run("xdotool", "type", "--delay", "50", "agip")
    found = wait_for(lambda: ["Agip, Vaduz"] in shown_rows(dump()))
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

# Runs inside xvfb-run too: the street list of Vaduz, "staedtle" typed by
# xdotool and Return pressed at once, then the whole street up to the
# actions page; prints the first recent search.
STREET = r'''
import json, os, sys, time
from ambrel_session import AmbrelSession, SocketDriver, centre, wait_for
from driver_session import run_tool as run
session = AmbrelSession()
session.write_settings()
driver = SocketDriver(session, AMBREL_VIDEO="sdl", AMBREL_CLOCK="real", LSAN_OPTIONS=sys.argv[1])
def dump():
    return session.dump_now(driver)
def title():
    screen = dump()["screens"][-1]
    return screen["pages"][screen["current"]]["title"]
def listing():
    shown = [e for e in dump()["lists"] if e["rows"] and e["rect"][1] == 50]
    return shown[-1] if shown else None
def click_row(text):
    found = listing()
    slot = [r["text"] for r in found["rows"]].index(text) - found["firstVisible"]
    x = found["rect"][0] + 100
    y = found["rect"][1] + slot * found["rowHeight"] + found["rowHeight"] // 2
    run("xdotool", "mousemove", str(x), str(y), "click", "1")
def rows():
    found = listing()
    return [r["text"] for r in found["rows"]] if found else []
try:
    run("xdotool", "search", "--sync", "--name", "^Ambrel$")
    driver.send("operation 16")
    wait_for(lambda: bool(dump()["screens"]))
    address = [i for i in dump()["screens"][-1]["pages"][0]["items"] if i["id"] == 1048][0]
    run("xdotool", "mousemove", *map(str, centre(address["rect"])), "click", "1")
    wait_for(lambda: listing() is not None)
    run("xdotool", "type", "--delay", "50", "vad")
    wait_for(lambda: "Vaduz" in rows())
    click_row("Vaduz")
    streets = wait_for(lambda: title() == sys.argv[2])
    print("STREETS", streets)
    time.sleep(0.5)
    run("xdotool", "type", "--delay", "5", "staedtle")
    run("xdotool", "key", "Return")
    wait_for(lambda: title() != sys.argv[2])
    for _ in range(2):
        before = title()
        wait_for(lambda: sys.argv[3] in rows())
        click_row(sys.argv[3])
        wait_for(lambda: title() != before)
    history = os.path.join(session.user, "search_history.xml")
    wait_for(lambda: os.path.exists(history))
    text = run("xmllint", "--xpath", "string(/search_history/last_searched/result[1]/text)", history).stdout
    print("SEARCHED", json.dumps(text.strip()))
finally:
    lines, status = driver.finish()
    print("STATUS", status)
    session.close()
'''


class SearchWindowTest(unittest.TestCase):
    def test_typing_in_a_real_window(self):
        report, done = run_under_xvfb("800x480", INSIDE, "suppressions=" + XVFB_SUPPRESSIONS, timeout=180)
        self.assertEqual(report.get("ROW"), "True", done.stdout + done.stderr)
        self.assertEqual(report.get("AE"), "['0']", done.stdout)
        self.assertEqual(report.get("STATUS"), "0", done.stderr)

    def test_return_at_once_after_typing_acts_on_the_typed_list(self):
        report, done = run_under_xvfb("800x480", STREET, "suppressions=" + XVFB_SUPPRESSIONS, T[STREET_TITLE],
                                      T[ANY_ROW], timeout=180)
        self.assertEqual(report.get("STREETS"), "True", done.stdout + done.stderr)
        self.assertEqual(json.loads(report.get("SEARCHED", "null")), "Städtle, Vaduz", done.stdout + done.stderr)
        self.assertEqual(report.get("STATUS"), "0", done.stderr)


if __name__ == "__main__":
    unittest.main()
