"""The search screen's typing list in the running program: leaving it for
the actions page leaves none of the keyboard's pixels over the actions (the
page equals the same page drawn afresh), and Next, Return or a row tap
within the 250 ms typing delay acts on the list for the typed text; a damaged
history is kept aside and the search recorded afresh; a house number chosen
is named in the history and the favourite and lands on its address point
(read by python from the OSM extract). The screen is opened through the
driver's "operation 16"; the history is read with xmllint."""
import bz2
import math
import os
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

from PIL import Image

from ambrel_session import AMBREL_DEV, AmbrelSession, SocketDriver, all_windows, centre, string_table

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
T = string_table(os.path.join(ROOT, "data", "lang", "en.strings"))
NEXT, WIDE_CLOSE, NEW_GROUP, FAVOURITE_NAME = 1008, 1057, 1048, 1059
OSM = os.environ.get("AMBREL_SAMPLE_OSM", "")
ADDRESS, POI_BY_NAME = 1048, 1050
STREET = 251  # the title of the street list


class SearchScreenCase(unittest.TestCase):
    """One program per test, with the search screen's helpers."""
    HISTORY = None  # the search history document written before the start

    def setUp(self):
        self.session = AmbrelSession()
        self.session.write_settings()
        if self.HISTORY is not None:
            with open(os.path.join(self.session.user, "search_history.xml"), "wb") as f:
                f.write(self.HISTORY)
        self.driver = SocketDriver(self.session)

    def tearDown(self):
        self.session.close(self.driver)

    def send(self, line):
        self.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)

    def page(self, dump):
        screen = dump["screens"][-1]
        return screen["pages"][screen["current"]]

    def tap_item(self, item_id):
        item = [i for i in self.page(self.dump())["items"] if i["id"] == item_id][0]
        self.send("tap %d %d" % centre(item["rect"]))

    def tap_control(self, control_id):
        dump = self.dump()
        host = [w for w in dump["windows"] if w["handle"] == dump["screens"][-1]["host"]][0]
        found = [w for w in all_windows([host]) if w["id"] == control_id and w["visible"]]
        self.send("tap %d %d" % centre(found[-1]["rect"]))

    def shown_list(self):
        dump = self.dump()
        host = [w for w in dump["windows"] if w["handle"] == dump["screens"][-1]["host"]][0]
        window = [w for w in all_windows([host]) if w["class"] == "KorvaneListView" and w["visible"]][-1]
        return [entry for entry in dump["lists"] if entry["rect"] == window["rect"]][-1]

    def shown_rows(self):
        return [row["text"] for row in self.shown_list()["rows"]]

    def tap_row(self, text, pause=True):
        listing = self.shown_list()
        texts = [row["text"] for row in listing["rows"]]
        self.assertIn(text, texts)
        slot = texts.index(text) - listing["firstVisible"]
        rect = listing["rect"]
        self.send("tap %d %d" % (rect[0] + 100, rect[1] + slot * listing["rowHeight"] + listing["rowHeight"] // 2))
        if pause:
            # Far enough from the next tap at the same place not to make a double tap.
            self.send("wait 1000")

    def typed(self, text):
        self.send("char " + text)
        self.send("wait 1000")

    def items_picture(self, name):
        """The snap cut to each item rectangle of the actions page."""
        path = self.session.path(name)
        self.send("snap " + path)
        picture = Image.open(path).convert("RGB")
        items = self.page(self.dump())["items"]
        self.assertEqual(len(items), 6)
        return [picture.crop(tuple(item["rect"])).tobytes() for item in items]

    def first_history_text(self):
        return subprocess.run(["xmllint", "--xpath", "string(/search_history/last_searched/result[1]/text)",
                               os.path.join(self.session.user, "search_history.xml")],
                              capture_output=True, text=True, check=True).stdout.strip()



class SearchTypingTest(SearchScreenCase):
    def test_actions_page_after_typing_holds_no_keyboard(self):
        self.send("operation 16")
        self.tap_item(POI_BY_NAME)
        self.tap_row(T[319])
        self.typed("agip")
        self.tap_row("Agip, Vaduz")
        self.assert_actions_page_drawn_whole()

    def test_actions_page_after_the_street_holds_no_keyboard(self):
        self.street_list()
        self.typed("staedtle")
        self.tap_row("Städtle")
        self.finish_on_the_street()
        self.assert_actions_page_drawn_whole()

    def assert_actions_page_drawn_whole(self):
        self.assertEqual(self.page(self.dump())["title"], T[247])
        after_typing = self.items_picture("after_typing.png")
        # Closed and opened again, the screen draws the same actions page
        # without any keyboard before it.
        self.tap_control(WIDE_CLOSE)
        self.send("operation 16")
        self.assertEqual(self.page(self.dump())["title"], T[247])
        afresh = self.items_picture("afresh.png")
        differing = [n for n, (a, b) in enumerate(zip(after_typing, afresh)) if a != b]
        self.assertEqual(differing, [])

    def street_list(self):
        self.send("operation 16")
        self.tap_item(ADDRESS)
        self.typed("vad")
        self.tap_row("Vaduz")
        self.assertEqual(self.page(self.dump())["title"], T[STREET])

    def finish_on_the_street(self):
        """From the house numbers, the whole street: its "any" rows up to
        the actions page, which stores the search."""
        self.assertEqual(self.page(self.dump())["title"], T[253])
        self.tap_row(T[319])
        self.tap_row(T[319])
        self.assertEqual(self.page(self.dump())["title"], T[247])
        self.assertEqual(self.first_history_text(), "Städtle, Vaduz")

    def test_next_right_after_typing_acts_on_the_typed_list(self):
        self.street_list()
        self.send("char staedtle")
        self.tap_control(NEXT)
        self.finish_on_the_street()

    def test_return_right_after_typing_acts_on_the_typed_list(self):
        self.street_list()
        self.send("char staedtle")
        self.send("key Return")
        self.finish_on_the_street()

    def test_row_tap_right_after_typing_counts_on_the_typed_list(self):
        self.street_list()
        first = self.shown_rows()[0]
        self.assertNotEqual(first, "Städtle")
        # The tap lands on the first street of the list shown before the
        # typing: the list for the typing takes its place, and the tap
        # picks nothing it does not hold.
        self.send("char staedtle")
        self.tap_row(first)
        self.assertEqual(self.shown_rows(), ["Städtle"])
        self.assertEqual(self.page(self.dump())["title"], T[STREET])
        self.tap_row("Städtle")
        self.finish_on_the_street()


def address_point(street, number):
    """(x, y) in ms of arc of the node or the mean of the closed way's nodes
    tagged with the address, from the extract."""
    nodes, found = {}, []
    for _, element in ElementTree.iterparse(bz2.open(OSM)):
        tags = {t.get("k"): t.get("v") for t in element.iter("tag")}
        if element.tag == "node":
            nodes[element.get("id")] = (float(element.get("lon")), float(element.get("lat")))
        if element.tag in ("node", "way") and (tags.get("addr:street"), tags.get("addr:housenumber")) == (
                street, number):
            refs = [n.get("ref") for n in element.iter("nd")]
            points = [nodes[r] for r in refs[:-1]] if refs else [nodes[element.get("id")]]
            found.append(tuple(sum(p[k] for p in points) / len(points) * 3600000 for k in (0, 1)))
        if element.tag in ("node", "way", "relation"):
            element.clear()
    assert len(found) == 1, found
    return found[0]


def metres(a, b):
    """Distance of two (x, y) points in ms of arc, on a sphere."""
    to_radians = math.pi / (180 * 3600000)
    dx = (a[0] - b[0]) * to_radians * math.cos((a[1] + b[1]) / 2 * to_radians)
    dy = (a[1] - b[1]) * to_radians
    return 6371000 * math.hypot(dx, dy)


class HouseNumberTest(SearchScreenCase):
    """Städtle 43 (the national museum's node): its number in the recent
    search and the favourite, its own position as the destination and the
    favourite's place."""

    def tap_text(self, text):
        item = [i for i in self.page(self.dump())["items"] if i["text"] == text][0]
        self.send("tap %d %d" % centre(item["rect"]))

    def test_house_number_keeps_its_position_and_its_text(self):
        house = address_point("Städtle", "43")
        self.send("operation 16")
        self.tap_item(ADDRESS)
        self.typed("vad")
        self.tap_row("Vaduz")
        self.typed("staedtle")
        self.tap_row("Städtle")
        self.assertEqual(self.page(self.dump())["title"], T[253])
        self.typed("43")
        self.tap_row("43")
        self.assertEqual(self.page(self.dump())["title"], T[247])
        self.assertEqual(self.first_history_text(), "Städtle 43, Vaduz")

        self.tap_text(T[146])
        self.assertEqual(self.page(self.dump())["title"], T[131])
        self.tap_control(NEW_GROUP)
        self.send("char Museums")
        self.tap_control(NEXT)
        self.tap_row("Museums")
        self.tap_control(NEXT)
        name = [w for w in all_windows(self.dump()["windows"]) if w["id"] == FAVOURITE_NAME and w["visible"]]
        self.assertEqual(name[-1]["text"], "Städtle 43")
        self.tap_control(NEXT)
        self.assertEqual(self.page(self.dump())["title"], T[247])

        self.tap_text(T[144])
        points = [p for p in self.dump()["navigation"]["routingPoints"] if p["type"] == "destination"]
        self.assertEqual(len(points), 1)
        self.assertLess(metres((points[0]["x"], points[0]["y"]), house), 30)

        self.driver.finish()
        self.driver = None
        listing = subprocess.run([AMBREL_DEV, "favourites", "list", os.path.join(self.session.user, "favourites")],
                                 capture_output=True, text=True, check=True).stdout
        places = [line.split("\t") for line in listing.splitlines() if line.startswith("\t")]
        self.assertEqual([p[2] for p in places], ["Städtle 43"])
        self.assertLess(metres((int(places[0][3]), int(places[0][4])), house), 30)


class DamagedHistoryTest(SearchScreenCase):
    """A search history that cannot be read is kept aside with one warning,
    and the next search is recorded in a new one."""
    HISTORY = b"<search_history><last_searched>\x00\xff garbage"

    def test_search_is_recorded_afresh(self):
        self.send("operation 16")
        self.tap_item(POI_BY_NAME)
        self.tap_row(T[319])
        self.typed("agip")
        self.tap_row("Agip, Vaduz")
        self.assertEqual(self.page(self.dump())["title"], T[247])
        self.driver.finish()
        self.driver = None
        self.assertEqual(self.first_history_text(), "Agip, Vaduz")
        with open(os.path.join(self.session.user, "search_history.xml.damaged"), "rb") as f:
            self.assertEqual(f.read(), self.HISTORY)
        self.assertEqual(len([w for w in self.session.warnings() if "Search history" in w]), 1,
                         self.session.warnings())


if __name__ == "__main__":
    unittest.main()
