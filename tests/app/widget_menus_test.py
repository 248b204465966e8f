"""The progress bar, the navigation and route menus over recording tool
doubles, and the go-to screen, in the real program through widget_host's
driver commands; one start serves them all. The go-to texts are checked
against a python3 reading of the coordinate parse and format rules."""
import unittest

from ambrel_session import centre, differing_pixels, find_control, pixel, visible_control
from coordinate_oracle import UNUSABLE, formatted, parse
from widget_screens_test import WidgetHostCase

WHITE = "srgb(255,255,255)"


class WidgetMenusTest(WidgetHostCase):
    def lines_until_screen(self):
        """The lines the host prints up to and with the next "SCREEN" line
        (waiting at most ten seconds for each)."""
        lines = []
        while not lines or not lines[-1].startswith("SCREEN"):
            more = self.driver.read_lines(10)
            if not more:
                return lines + ["(no screen finished)"]
            lines += more
        return lines

    def snap(self, name):
        png = self.session.path(name)
        self.send("snap " + png)
        return png

    def page(self):
        screen = self.dump()["screens"][-1]
        return [p for p in screen["pages"] if p["visible"]][0]

    def tap_item(self, index):
        self.send("tap %d %d" % centre(self.page()["items"][index]["rect"]))

    def test_progress_bar(self):
        self.send("progress show")
        bar = [s for s in self.dump()["aurora"]["sprites"] if s["z"] in (510, 511)]
        self.assertEqual([(s["z"], s["size"], s["position"], s["visible"]) for s in bar],
                         [(510, [720, 96], [40, 96], True), (511, [720, 96], [40, 96], True)])
        self.send("progress 50")
        half = self.snap("half.png")
        self.assertEqual(pixel(half, 100, 150), WHITE)
        self.assertNotEqual(pixel(half, 500, 150), WHITE)
        self.send("progress 101")
        self.assertEqual(differing_pixels(half, self.snap("ignored.png")), 0)
        self.send("progress text Routing")
        captioned = self.snap("captioned.png")
        self.assertEqual(pixel(captioned, 100, 150), WHITE)
        self.assertGreater(differing_pixels(half, captioned), 0)
        self.send("progress 0")
        empty = self.snap("empty.png")
        self.assertNotEqual(pixel(empty, 100, 150), WHITE)
        self.assertEqual(pixel(empty, 60, 150), WHITE)
        self.send("progress 100")
        self.assertEqual(pixel(self.snap("full.png"), 690, 150), WHITE)
        self.send("progress hide")
        self.assertFalse(any(s["visible"] for s in self.dump()["aurora"]["sprites"] if s["z"] in (510, 511)))

    def test_navigation_menu(self):
        for index, result in enumerate([1, 3, 4, 2, 6, 5]):
            self.send("open-navmenu 1 1")
            page = self.page()
            if index == 0:
                self.assertEqual(page["title"], "Navigate to")
                self.assertEqual([i["icon"] for i in page["items"]], [285, 271, 275, 273, 412, 269])
            self.tap_item(index)
            lines = self.lines_until_screen()
            self.assertEqual(lines[-1], "SCREEN open-navmenu %d " % result)
            self.assertEqual(lines[:-1], ["EVENT roadTool handle"] if result == 6 else [])
        for element, enabled, state in ((0, 1, 0), (1, 0, 1)):
            self.send("open-navmenu %d %d" % (element, enabled))
            tool = self.page()["items"][4]
            self.assertEqual((tool["enabled"], tool["state"]), (element == 1, state))
            self.send("tap 400 455")
            self.assertEqual(self.lines_until_screen(), ["SCREEN open-navmenu 0 "])

    def test_route_menu(self):
        for route, visible in ((1, 1), (1, 0), (0, 1)):
            self.send("open-routemenu %d %d" % (route, visible))
            page = self.page()
            self.assertEqual(page["title"], "Route")
            self.assertEqual([i["visible"] for i in page["items"]], [True] * 5)
            self.assertEqual([i["enabled"] for i in page["items"][:5]],
                             [True, True, True, route == 1 and visible == 1, route == 1])
            if route and visible:
                self.tap_item(0)
                self.tap_item(4)
                self.assertEqual(self.lines_until_screen(),
                                 ["EVENT itinerary handle", "EVENT routeTool showRouteOnMap", "SCREEN open-routemenu 1 "])
            else:
                self.send("tap 400 455")
                self.assertEqual(self.lines_until_screen(), ["SCREEN open-routemenu 0 "])

    def test_go_to(self):
        self.send("open-goto 0 -120600000")
        dump = self.dump()
        self.assertEqual(self.page()["title"], "Latitude")
        self.assertEqual(visible_control(dump["windows"], 1059)["text"], formatted(-120600000))
        self.assertEqual(formatted(-120600000), "-33°30'00.0\"")
        self.assertEqual([k["layout"] for k in dump["keyboards"]], [4, 4])
        entry = visible_control(dump["windows"], 1059)["text"]
        for text, limit in (("51 30 26", 90), ("95", 90), ("-0,5", 90), ("S 33 52", 90), ("abc", 90), ("", 90),
                            ("51 30 26", 90), ("NEXT", 0), ("95", 180)):
            if text == "NEXT":
                self.send("tap %d %d" % centre(find_control(self.dump()["windows"], 1008)["rect"]))
                self.assertEqual(self.page()["title"], "Longitude")
                entry = visible_control(self.dump()["windows"], 1059)["text"]
                continue
            for _ in range(len(entry) + 1):
                self.send("key BACK")
            if text:
                self.send("char " + text)
            dump = self.dump()
            entry = visible_control(dump["windows"], 1059)["text"]
            self.assertEqual(entry, text)
            expected = parse(text, limit)
            self.assertEqual(self.page()["items"]["value"], expected, text)
            self.assertEqual(find_control(dump["windows"], 1008)["enabled"], expected != UNUSABLE, text)
        self.assertEqual([parse(t, 90) for t in ("51 30 26", "-0,5", "S 33 52")], [185426000, -1800000, 121920000])
        # No sheet of the sample covers 51 30 26 / 95: a message says so and
        # the screen stays.
        self.send("tap %d %d" % centre(find_control(self.dump()["windows"], 1008)["rect"]))
        self.assertEqual((len(self.dump()["screens"]), self.page()["title"]), (2, "Warning"))
        self.send("tap %d %d" % centre(visible_control(self.dump()["windows"], 1008)["rect"]))
        self.assertEqual(self.page()["title"], "Longitude")
        self.send("tap %d %d" % centre(visible_control(self.dump()["windows"], 1007)["rect"]))
        for text, title in (("47 6 6", "Latitude"), ("9 36 34", "Longitude")):
            self.assertEqual(self.page()["title"], title)
            for _ in range(len(visible_control(self.dump()["windows"], 1059)["text"]) + 1):
                self.send("key BACK")
            self.send("char " + text)
            self.send("tap %d %d" % centre(visible_control(self.dump()["windows"], 1008)["rect"]))
        self.assertEqual(self.lines_until_screen(),
                         ["SCREEN open-goto 100 %s; %s" % (formatted(parse("47 6 6", 90)), formatted(parse("9 36 34", 180)))])

    def test_go_to_next_follows_the_shown_page_after_turning(self):
        self.send("open-goto 0 -120600000")

        def retype(text):
            for _ in range(len(visible_control(self.dump()["windows"], 1059)["text"]) + 1):
                self.send("key BACK")
            if text:
                self.send("char " + text)

        def tap(control):
            self.send("tap %d %d" % centre(visible_control(self.dump()["windows"], control)["rect"]))

        def shown():
            return self.page()["title"], find_control(self.dump()["windows"], 1008)["enabled"]

        tap(1008)
        retype("abc")
        self.assertEqual(shown(), ("Longitude", False))
        tap(1007)
        self.assertEqual(shown(), ("Latitude", True))
        retype("abc")
        self.assertEqual(shown(), ("Latitude", False))
        retype("47")
        tap(1008)
        self.assertEqual(shown(), ("Longitude", False))
        retype("9")
        self.assertEqual(shown(), ("Longitude", True))
        tap(1006)
        self.assertTrue(self.lines_until_screen()[-1].startswith("SCREEN open-goto 0"))


if __name__ == "__main__":
    unittest.main()
