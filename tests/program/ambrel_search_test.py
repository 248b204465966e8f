"""The search screen, the group chooser and the recent searches in the
running program, against `ambrel-dev search list|walk` and `favourites
list`, with xmllint reading the search history. One start serves every
check: a POI search typed with the 250 ms delay, the found object stored
first in the history, added to a new favourites group, then an address
search and the recent searches that list both. The screens are opened
through the driver's "operation 16"."""
import os
import subprocess
import unittest

from ambrel_session import AMBREL_DEV, SAMPLE, AmbrelSession, SocketDriver, all_windows, centre

ATLAS = os.path.join(SAMPLE, "atlas.xml")
STYLE = os.path.join(SAMPLE, "style.xml")
STRINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "lang", "en.strings")


def texts():
    table = {}
    with open(STRINGS, encoding="utf-8") as f:
        for line in f:
            ident, _, text = line.rstrip("\n").partition("\t")
            if ident.isdigit():
                table[int(ident)] = text
    return table


T = texts()


def dev(*args):
    return subprocess.run([AMBREL_DEV, *args], capture_output=True, text=True, check=True).stdout


class SearchScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = AmbrelSession()
        cls.session.write_settings()
        cls.driver = SocketDriver(cls.session)
        cls.history = os.path.join(cls.session.user, "search_history.xml")

    @classmethod
    def tearDownClass(cls):
        cls.session.close(cls.driver)

    def send(self, line):
        self.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)

    @staticmethod
    def front(dump):
        """The screen in front: the newest running one."""
        return dump["screens"][-1]

    def page(self, dump):
        screen = self.front(dump)
        return screen["pages"][screen["current"]]

    @staticmethod
    def host(dump):
        hosts = [w for w in dump["windows"] if w["class"] == "#32770" and w["visible"]]
        return max(hosts, key=lambda w: w["handle"])

    def control(self, dump, control_id):
        found = [w for w in all_windows([self.host(dump)]) if w["id"] == control_id and w["visible"]]
        return found[-1]

    def tap_control(self, control_id):
        self.send("tap %d %d" % centre(self.control(self.dump(), control_id)["rect"]))

    def list_of(self, dump):
        """The visible list of the front screen, as the dump's "lists" has it."""
        window = [w for w in all_windows([self.host(dump)]) if w["class"] == "KorvaneListView" and w["visible"]][-1]
        return [entry for entry in dump["lists"] if entry["rect"] == window["rect"]][-1]

    def rows(self, dump):
        return [row["text"] for row in self.list_of(dump)["rows"]]

    def tap_row(self, text):
        listing = self.list_of(self.dump())
        self.assertIn(text, [row["text"] for row in listing["rows"]], (self.page(self.dump())["title"], listing["rows"][:3]))
        index = [row["text"] for row in listing["rows"]].index(text)
        slot = index - listing["firstVisible"]
        self.assertTrue(0 <= slot < listing["rowsPerPage"], text)
        rect = listing["rect"]
        self.send("tap %d %d" % (rect[0] + 100, rect[1] + slot * listing["rowHeight"] + listing["rowHeight"] // 2))

    def tap_item(self, text):
        items = [item for item in self.page(self.dump())["items"] if item["text"] == text]
        self.send("tap %d %d" % centre(items[0]["rect"]))

    def xpath(self, expression):
        return subprocess.run(["xmllint", "--xpath", expression, self.history], capture_output=True, text=True,
                              check=True).stdout.strip()

    def enabled(self, control_id):
        return self.control(self.dump(), control_id)["enabled"]

    def test_1_typing_list_follows_the_wizard(self):
        self.send("operation 16")
        dump = self.dump()
        menu = self.page(dump)
        self.assertEqual(menu["title"], T[247])
        self.assertEqual([i["text"] for i in menu["items"]], [T[n] for n in (135, 136, 137, 138, 421, 415)])
        self.assertEqual([i["enabled"] for i in menu["items"]], [True] * 5 + [False])
        self.assertEqual(menu["items"][5]["icon"], 467)
        self.tap_item(T[137])
        dump = self.dump()
        self.assertEqual(self.page(dump)["title"], T[256])
        self.assertEqual(self.list_of(dump)["rows"][0]["text"], T[319])
        self.assertEqual(self.list_of(dump)["rows"][0]["key"], "ANY")
        self.tap_row(T[319])
        dump = self.dump()
        self.assertEqual(self.page(dump)["title"], T[257])
        listing = self.list_of(dump)
        oracle = dev("search", "list", "--atlas", ATLAS, "poi", "switzerland_ta", "--page-size",
                     str(listing["rowsPerPage"]))
        expected = [line.split("\t")[1] for line in oracle.splitlines() if "\t" in line]
        self.assertEqual(self.rows(dump), expected)
        SearchScreenTest.agip_key = [line.split("\t")[0] for line in oracle.splitlines()
                                     if line.split("\t")[1:2] == ["Agip, Vaduz"]][0]
        self.send("char agip")
        self.send("wait 249")
        self.assertEqual(self.rows(self.dump()), expected)
        self.send("wait 1")
        dump = self.dump()
        self.assertEqual(self.rows(dump), ["Agip, Vaduz"])
        self.assertEqual(self.list_of(dump)["selected"], 0)
        self.assertTrue(self.control(dump, 1008)["enabled"])

    def test_2_found_object_is_stored_first(self):
        self.tap_control(1008)
        self.assertEqual(self.page(self.dump())["title"], T[247])
        self.assertEqual(self.xpath("count(/search_history/last_searched/result)"), "1")
        self.assertEqual(self.xpath("string(/search_history/last_searched/result/name)"), "Agip")
        self.assertEqual(self.xpath("string(/search_history/last_searched/result/text)"), "Agip, Vaduz")
        walk = dev("search", "walk", "--atlas", ATLAS, "--style", STYLE, "event:10", "choose:ANY", "type:agip",
                   "pick:Agip, Vaduz")
        built = [line for line in walk.splitlines() if line.startswith("built ")][0].split("\t")[1].split(",")
        self.assertEqual(self.xpath("string(/search_history/last_searched/result/id)"),
                         "switzerland_ta," + ",".join([built[0], built[2], built[3]]))
        self.assertEqual(self.xpath("count(/search_history/last_searched/result/coord)"), "0")
        self.assertEqual(self.xpath("count(/search_history/country_id)"), "1")
        # Closed and opened again: the same page, still one record.
        self.tap_control(1057)
        self.assertEqual(self.dump()["screens"], [])
        self.send("operation 16")
        page = self.page(self.dump())
        self.assertEqual((page["title"], page["items"][0]["text"]), (T[247], T[141]))
        self.assertEqual(self.xpath("count(/search_history/last_searched/result)"), "1")

    def test_3_add_to_favourites_through_the_chooser(self):
        self.tap_item(T[146])
        self.assertEqual(self.page(self.dump())["title"], T[131])
        self.add_group("Fuel")
        self.assertEqual(self.rows(self.dump()), ["Fuel"])
        self.tap_row("Fuel")
        self.tap_control(1008)
        self.assertEqual(self.page(self.dump())["title"], T[224])
        self.assertEqual(self.control(self.dump(), 1059)["text"], "Agip")
        self.tap_control(1008)
        dump = self.dump()
        self.assertEqual(self.page(dump)["title"], T[247])
        self.assertEqual(len(dump["screens"]), 1)
        # The same name in the same group again: the message, the chooser stays.
        self.tap_item(T[146])
        self.tap_row("Fuel")
        self.tap_control(1008)
        self.tap_control(1008)
        self.assertEqual(self.page(self.dump())["title"], T[227])
        self.tap_control(1008)
        self.assertEqual(self.page(self.dump())["title"], T[131])
        self.add_group("Fuel")
        self.assertEqual(self.rows(self.dump()), ["Fuel"])
        self.tap_control(1006)
        self.assertEqual(self.page(self.dump())["title"], T[247])

    def add_group(self, name):
        self.send("tap %d %d" % centre(self.control(self.dump(), 1048)["rect"]))
        self.assertEqual(self.page(self.dump())["title"], T[405])
        self.send("char " + name)
        self.tap_control(1008)

    def test_4_recent_searches_list_both(self):
        self.tap_control(1009)  # home: the search menu
        self.tap_item(T[135])
        for typed, pick in (("vad", "Vaduz"), ("heil", "Heiligkreuz"), ("2", "25")):
            self.send("char " + typed)
            # Past the typing delay, and far enough from the last tap at the
            # same place not to make a double tap.
            self.send("wait 1000")
            self.tap_row(pick)
        self.assertEqual(self.page(self.dump())["title"], T[247])
        self.tap_control(1009)
        self.tap_item(T[421])
        dump = self.dump()
        self.assertEqual(self.page(dump)["title"], T[421])
        self.assertEqual(self.rows(dump), ["Heiligkreuz 25, Vaduz", "Agip, Vaduz"])
        self.assertFalse(self.control(dump, 1008)["enabled"])
        self.tap_row("Heiligkreuz 25, Vaduz")
        self.assertEqual(self.page(self.dump())["title"], T[421])
        self.assertEqual([i["text"] for i in self.page(self.dump())["items"]][0], T[141])
        # Navigate ends both screens; the route itself is the navigation
        # controller's.
        self.tap_item(T[141])
        self.send("wait 10")
        # Navigation connects the GPS; without a receiver the driver is told.
        dump = self.dump()
        self.assertEqual([page["title"] for screen in dump["screens"] for page in screen["pages"]], [T[322]])
        self.send("key Return")
        self.assertEqual(self.dump()["screens"], [])

    def test_5_favourites_browser_shows_the_new_favourite(self):
        self.send("operation 17")
        dump = self.dump()
        self.assertEqual(self.page(dump)["title"], T[132])
        self.assertEqual(self.rows(dump), ["Fuel"])
        self.assertFalse(self.control(dump, 1008)["enabled"])
        self.tap_row("Fuel")
        self.tap_control(1008)
        dump = self.dump()
        self.assertEqual(self.page(dump)["title"], T[130] + " : Fuel")
        self.assertEqual(self.rows(dump), ["Agip"])
        self.tap_row("Agip")
        self.assertEqual(self.page(self.dump())["title"], "Fuel : Agip - 1/2")
        self.tap_control(1006)
        self.assertEqual(self.dump()["screens"], [])

    def test_6_favourites_are_saved(self):
        self.driver.finish()
        SearchScreenTest.driver = None
        listing = dev("favourites", "list", os.path.join(self.session.user, "favourites"))
        x, y = self.agip_key.split(",")[2:4]
        self.assertIn("\tFuel\n", "\n" + listing)
        places = [line.split("\t") for line in listing.splitlines() if line.startswith("\t")]
        self.assertEqual([(p[2], p[3], p[4]) for p in places], [("Agip", x.strip(), y.strip())])


if __name__ == "__main__":
    unittest.main()
