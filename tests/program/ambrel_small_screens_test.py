"""The program on the small screens it is designed for, 240 x 320 and
320 x 240 with the default settings: no two shown on-map buttons overlap,
and every item of the main menu's first page lies inside the screen below
its page's title bar (python oracle over the dump)."""
import unittest

from ambrel_session import AmbrelSession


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


if __name__ == "__main__":
    unittest.main()
