"""The program on the small screens it is designed for, 240 x 320 and
320 x 240 with the default settings: no two shown on-map buttons overlap,
and every item of the main menu's first page lies inside the screen below
its page's title bar (python oracle over the dump); About shows the map
data's attribution whole."""
import unittest

from PIL import Image

from ambrel_menus_test import MenuSteps, texts
from ambrel_session import AmbrelSession, SocketDriver, find_control


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(rect, w, h):
    return 0 <= rect[0] < rect[2] <= w and 0 <= rect[1] < rect[3] <= h


class SmallScreensTest(unittest.TestCase):
    def check(self, w, h):
        session = AmbrelSession()
        try:
            session.write_settings()
            result = session.run_script(["dump " + session.path("map.json"), "key Return", "wait 600",
                                         "dump " + session.path("menu.json"), "key Escape"],
                                        AMBREL_SCREEN="%dx%d" % (w, h))
            self.assertEqual(result.returncode, 0, result.stderr)
            buttons = session.dump("map.json")["application"]["buttons"]
            shown = {name: b["rect"] for name, b in buttons.items() if b["shown"]}
            self.assertGreaterEqual(len(shown), 4, buttons)
            for name, rect in shown.items():
                self.assertTrue(inside(rect, w, h), (name, rect))
                for other, second in shown.items():
                    if name < other:
                        self.assertFalse(overlap(rect, second), (name, rect, other, second))
            menu = session.dump("menu.json")
            self.assertEqual(menu["screen"], [w, h])
            page = [p for p in menu["screens"][-1]["pages"] if p["visible"]][0]
            self.assertTrue(page["title"].startswith("Main menu"), page["title"])
            items = [i for i in page["items"] if i["visible"]]
            self.assertGreaterEqual(len(items), 2)
            # The title bar: s(30) at 48 dpi.
            for item in items:
                self.assertTrue(inside(item["rect"], w, h) and item["rect"][1] >= 30, item)
        finally:
            session.close()

    def test_portrait(self):
        self.check(240, 320)

    def test_landscape(self):
        self.check(320, 240)


class SmallAboutTest(MenuSteps, unittest.TestCase):
    # The map data's attribution and the icons' licence line, which their
    # licences require whole.
    LINES = {1044: "\u00a9 OpenStreetMap contributors", 1046: "CC BY 4.0, icons-notice.txt"}

    def test_the_licence_lines_stay_whole(self):
        self.texts = texts()
        for w, h in ((240, 320), (320, 240)):
            with self.subTest(screen=(w, h)):
                self.session = AmbrelSession()
                self.session.write_settings()
                self.driver = SocketDriver(self.session, AMBREL_SCREEN="%dx%d" % (w, h), AMBREL_DPI="48")
                try:
                    self.send("key Return", "wait 600")
                    self.tap_control(1008)
                    self.tap_control(1008)
                    self.tap_item(123)
                    windows = self.dump()["windows"]
                    image = Image.open(self.snap("about.png")).convert("RGB")
                finally:
                    self.session.close(self.driver)
                for control, text in self.LINES.items():
                    line = find_control(windows, control)
                    self.assertEqual(line["text"], text)
                    left, top, right, bottom = line["rect"]
                    self.assertTrue(0 <= left < right <= w and 0 <= top < bottom <= h, line["rect"])
                    # The text's ink, told from the page's colour at the
                    # control's corner, lies inside the control and, the
                    # text being right-aligned, leaves room on its left: a
                    # text cut short would run from the left edge.
                    ground = image.getpixel((left, top))
                    inked = [x for x in range(left, right)
                             if any(image.getpixel((x, y)) != ground for y in range(top, bottom))]
                    self.assertTrue(inked, line)
                    self.assertTrue(left < inked[0] and inked[-1] < right, (inked[0], inked[-1], line))


if __name__ == "__main__":
    unittest.main()
