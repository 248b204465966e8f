"""List screens opened in the real program over the sample atlas through
widget_host's driver commands: paging, taps, double taps and keys with the
events they give, the more marker and detail view, typed text, the choice
dialog, the order page and the menu pages (their grid against an integer
layout computed here)."""
import os
import subprocess
import unittest

from ambrel_session import centre, find_control, pixel, row_point
from widget_screens_test import WidgetHostCase

LIST_ID = 1056 + 400


def crop(png, left, top, right, bottom):
    """The rows of (r, g, b) pixels of the rectangle, as ImageMagick reads
    them."""
    width, height = right - left, bottom - top
    raw = subprocess.run(["convert", png, "-alpha", "off", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                          "+repage", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    assert len(raw) == width * height * 3, len(raw)
    return [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def scaled(n, dpi=96):
    return (dpi * n + 48) // 96 * 2


def orientation(w, h):
    if w == h:
        return 0
    if w > h:
        return 1 if w / h > 4 / 3 else 3
    return 2 if w / h > 0.75 else 4


TEXT_HEIGHT = 32  # "TEXT" in the kind-1 font at 96 dpi


def row_height(mode, dpi=96):
    text = TEXT_HEIGHT * dpi // 96
    if mode in (1, 2, 3):
        return 2 * (text + (dpi * 5 + 48) // 96)
    return text + scaled(4, dpi)


def rows_per_page(client_height, rh, tall=False):
    return (client_height + int(rh / 4 + 0.5) - 2) // rh - (1 if tall else 0)


def menu_rects(w, h):
    """The menu buttons' rectangles by control id, in integer arithmetic."""
    bar = scaled(25) if orientation(w, h) == 1 else scaled(30)
    height, width = h - 2 * bar, w
    cy = scaled(83)
    cx = int(1.3 * cy)
    if orientation(w, h) == 0:
        columns, rows = 2, 2
    elif w > h:
        columns, rows = 3, 2
    else:
        columns, rows = 2, 3
    column = width // columns
    x = (column - cx) // 2
    step = height // rows
    top = bar + (step - cy) // 2
    rects = {}
    for i in range(columns * rows):
        left, y = (i % columns) * column + x, top + (i // columns) * step
        rects[1048 + i] = [left, y, left + cx, y + cy]
    return rects


class HostTest(WidgetHostCase):
    """One widget_host over the sample atlas for the whole class."""

    def tearDown(self):
        # A failed test leaves no screen open for the next one.
        for _ in range(5):
            if not self.dump().get("screens"):
                break
            self.tap_control(1006)
        self.read_lines(0.2)

    def read_lines(self, seconds):
        return self.driver.read_lines(seconds)

    def output(self):
        """What the host printed up to now: a dump is answered after the
        input sent before it was handled."""
        self.dump()
        return self.read_lines(0.2)

    def screen_line(self):
        """The next "SCREEN" line, waiting at most ten seconds; earlier lines
        are dropped."""
        for _ in range(100):
            lines = self.read_lines(10)
            if not lines:
                break
            for line in lines:
                if line.startswith("SCREEN"):
                    self.assertEqual(self.read_lines(0), [])
                    return line
        return "(no screen finished)"

    def list(self):
        lists = self.dump()["lists"]
        self.assertEqual(len(lists), 1, lists)
        return lists[0]

    def row_point(self, n, x=300):
        """The screen point in the middle of the slot of row n (1-based)."""
        return row_point(self.list(), n, x)

    def tap_row(self, n, command="tap"):
        self.send("%s %d %d" % ((command,) + self.row_point(n)))

    def tap_control(self, control_id):
        self.send("tap %d %d" % centre(find_control(self.dump()["windows"], control_id)["rect"]))

    def close_screen(self, command, result=43):
        self.tap_control(1006)
        self.assertTrue(self.screen_line().startswith("SCREEN %s %d" % (command, result)))


class ListsTest(HostTest):
    def test_layout(self):
        self.send("open-list 0 25")
        dump = self.dump()
        info, = dump["lists"]
        self.assertEqual((info["id"], info["rect"]), (LIST_ID, [0, 50, 800, 430]))
        self.assertEqual((info["rowHeight"], info["rowsPerPage"]), (row_height(0), rows_per_page(380, row_height(0))))
        self.assertEqual((info["rowHeight"], info["rowsPerPage"]), (40, 9))
        buttons = [c["rect"] for c in find_control(dump["windows"], LIST_ID)["children"] if c["id"] in (101, 102)]
        self.assertEqual(len(buttons), 2)
        self.assertEqual([(r[0], r[2]) for r in buttons], [(739, 799)] * 2)
        self.close_screen("open-list")
        for line, rh, rows in (("open-list 2 25", row_height(2), rows_per_page(380, row_height(2))),
                               ("open-list 0 25 tall", 40, rows_per_page(380, 40, True))):
            self.send(line)
            info = self.list()
            self.assertEqual((info["rowHeight"], info["rowsPerPage"]), (rh, rows), line)
            self.close_screen("open-list")
        self.assertEqual((row_height(2), rows_per_page(380, row_height(2)), rows_per_page(380, 40, True)), (74, 5, 8))
        self.send("open-list 0 25 kbd")
        dump = self.dump()
        self.assertEqual(dump["lists"][0]["rect"], [0, 50, 800, 212])
        self.assertEqual(find_control(dump["windows"], 1076)["rect"], [0, 214, 800, 430])
        self.assertEqual(dump["lists"][0]["rowsPerPage"], rows_per_page(162, 40))
        self.assertEqual(dump["lists"][0]["rowsPerPage"], 4)
        self.close_screen("open-list")
        self.send("open-list 0 25 info=Hello")
        info = self.list()
        self.assertEqual((info["rect"], info["rowsPerPage"]), ([0, 134, 800, 430], rows_per_page(296, 40)))
        self.assertEqual(info["rowsPerPage"], 7)
        self.close_screen("open-list")

    def test_paging_by_buttons_keys_and_page_events(self):
        self.send("open-list 0 25")
        info = self.list()
        self.assertEqual((info["firstVisible"], info["up"], info["down"]), (0, False, True))
        down = find_control(self.dump()["windows"], LIST_ID)["children"]
        down = [c for c in down if c["id"] == 102][0]["rect"]
        self.send("tap %d %d" % centre(down))
        info = self.list()
        self.assertEqual((info["firstVisible"], info["up"], info["down"]), (9, True, True))
        self.send("tap %d %d" % centre(down))
        info = self.list()
        self.assertEqual((info["firstVisible"], info["up"], info["down"]), (18, True, False))
        self.send("rows 5")
        info = self.list()
        self.assertEqual((len(info["rows"]), info["firstVisible"], info["up"], info["down"]), (5, 18, True, False))
        self.close_screen("open-list")

        self.send("open-list 0 25")
        self.tap_row(1)
        for _ in range(8):
            self.send("key Down")
        info = self.list()
        self.assertEqual((info["firstVisible"], info["selected"]), (0, 8))
        self.send("key Down")
        info = self.list()
        self.assertEqual((info["firstVisible"], info["selected"]), (9, 9))
        self.close_screen("open-list")

        self.send("open-list 0 25 pageevents")
        self.output()
        down = [c for c in find_control(self.dump()["windows"], LIST_ID)["children"] if c["id"] == 102][0]["rect"]
        self.send("tap %d %d" % centre(down))
        self.assertEqual(self.output(), ["EVENT pagedown"])
        self.assertEqual(self.list()["firstVisible"], 0)
        self.close_screen("open-list")

    def test_taps_keys_and_the_detail_view(self):
        self.send("open-list 0 25")
        self.output()
        self.tap_row(3)
        self.assertEqual(self.output(), ["EVENT selected 3", "EVENT clicked 3"])
        self.send("key Right")
        self.assertEqual(self.output(), ["EVENT clicked 3"])
        self.tap_row(4, "dbl")
        self.assertEqual(self.output(), ["EVENT selected 4", "EVENT clicked 4", "EVENT activated 4"])
        self.send("enable 5 0")
        self.tap_row(5)
        self.assertEqual(self.output(), [])
        info = self.list()
        self.assertEqual((info["selected"], info["rows"][4]["enabled"]), (4, False))
        self.send("key Right")
        self.assertEqual(self.output(), [])
        self.close_screen("open-list")

        self.send("open-list 0 25 long=2")
        info = self.list()
        self.assertEqual([r["cut"] for r in info["rows"][:3]], [False, True, False])
        self.assertEqual(len(info["rows"][1]["text"]), 200)
        png = self.session.path("long.png")
        self.send("snap " + png)
        marker = {p for row in crop(png, 703, 95, 735, 127) for p in row}
        beside = {p for row in crop(png, 737, 95, 739, 127) for p in row}
        same_place_row_1 = {p for row in crop(png, 703, 55, 735, 87) for p in row}
        self.assertGreater(len(marker), 1)
        self.assertEqual(len(beside), 1)
        self.assertEqual(len(same_place_row_1), 1)
        self.output()
        self.send("tap 719 111")  # the more marker [703,95,735,127]
        self.assertEqual(self.list()["detail"], 1)
        self.assertEqual(self.output(), [])
        self.send("tap 721 68")  # the close square [705,52,737,84]
        self.assertEqual(self.list()["detail"], -1)
        self.tap_row(2)
        self.assertEqual(self.list()["selected"], 1)
        self.send("key Return")
        self.assertEqual(self.list()["detail"], 1)
        self.send("key Return")
        self.assertEqual(self.list()["detail"], -1)
        self.close_screen("open-list")

    def test_typed_text(self):
        self.send("open-list 0 5 kbd")
        self.output()
        keyboard, = self.dump()["keyboards"]
        keys = {k["text"]: k for k in keyboard["keys"]}
        self.send("tap %d %d" % centre(keys["A"]["rect"]))
        self.assertEqual(self.output(), ["EVENT text A"])
        self.send("tap %d %d" % centre(keys["B"]["rect"]))
        self.assertEqual(self.output(), ["EVENT text AB"])
        self.send("filter AB")
        self.assertEqual(self.output(), [])
        self.send("filter xy")
        self.assertEqual(self.output(), ["EVENT text xy"])
        self.send("char z")
        self.assertEqual(self.output(), ["EVENT text xyz"])
        self.close_screen("open-list")

    def test_choice_dialog(self):
        self.send("open-choice 8 3")
        dump = self.dump()
        self.assertEqual(dump["lists"][0]["selected"], 2)
        self.assertTrue(find_control(dump["windows"], 1008)["enabled"])
        self.tap_control(1008)
        self.assertEqual(self.screen_line(), "SCREEN open-choice 42 3")

        self.send('open-choice 8 ""')
        self.assertFalse(find_control(self.dump()["windows"], 1008)["enabled"])
        self.tap_row(2)
        self.assertTrue(find_control(self.dump()["windows"], 1008)["enabled"])
        self.tap_row(5, "dbl")
        self.assertEqual(self.screen_line(), "SCREEN open-choice 42 5")

        self.send("open-choice 8 3")
        self.close_screen("open-choice")

    def test_order_page(self):
        self.send("open-order 3")
        dump = self.dump()
        self.assertEqual(dump["lists"][0]["rect"], [0, 50, 800, 380])
        up, down = find_control(dump["windows"], 1076), find_control(dump["windows"], 1075)
        self.assertEqual((up["rect"], down["rect"]), ([0, 380, 400, 430], [400, 380, 800, 430]))
        self.assertEqual((up["enabled"], down["enabled"]), (False, False))
        self.tap_row(1)
        dump = self.dump()
        self.assertEqual((find_control(dump["windows"], 1076)["enabled"], find_control(dump["windows"], 1075)["enabled"]),
                         (False, True))
        self.output()
        self.tap_control(1075)
        self.assertIn("EVENT movedown 1", self.output())
        dump = self.dump()
        self.assertEqual([r["key"] for r in dump["lists"][0]["rows"]], ["2", "1", "3"])
        self.assertEqual(dump["lists"][0]["selected"], 1)
        self.assertEqual((find_control(dump["windows"], 1076)["enabled"], find_control(dump["windows"], 1075)["enabled"]),
                         (True, True))
        self.close_screen("open-order")

        self.send("open-order 1")
        self.tap_row(1)
        dump = self.dump()
        self.assertEqual(dump["lists"][0]["selected"], 0)
        self.assertEqual((find_control(dump["windows"], 1076)["enabled"], find_control(dump["windows"], 1075)["enabled"]),
                         (False, False))
        self.close_screen("open-order")

    def test_wide_menu_and_menu_list(self):
        self.send("open-menu 6")
        screen, = self.dump()["screens"]
        self.assertEqual([p["title"] for p in screen["pages"]], ["T"])
        rects = {i["id"]: i["rect"] for i in screen["pages"][0]["items"]}
        self.assertEqual(rects, menu_rects(800, 480))
        self.assertEqual((rects[1048], rects[1053]), ([25, 62, 240, 228], [557, 252, 772, 418]))
        self.close_screen("open-menu", 0)

        self.send("open-menulist 2")
        dump = self.dump()
        self.assertEqual(dump["lists"][0]["rect"], [0, 50, 800, 244])
        self.assertEqual((find_control(dump["windows"], 1048)["rect"], find_control(dump["windows"], 1049)["rect"]),
                         ([93, 254, 308, 420], [493, 254, 708, 420]))
        self.close_screen("open-menulist")
        self.send("open-menulist 1")
        dump = self.dump()
        self.assertEqual(find_control(dump["windows"], 1048)["rect"], [292, 254, 507, 420])
        self.assertFalse(find_control(dump["windows"], 1049)["visible"])
        self.close_screen("open-menulist")


class ListPixelsTest(HostTest):
    def slot_top(self, info, slot):
        return info["rect"][1] + 1 + slot * info["rowHeight"]

    def test_missing_icon_is_left_out(self):
        path = os.path.join(self.session.user, "ambrel.log.txt")
        with open(path, encoding="utf-8") as f:
            before = len(f.read().splitlines())
        self.send("open-list 2 3 icons=161,80300,80001")
        info = self.list()
        png = self.session.path("icons.png")
        self.send("snap " + png)
        self.close_screen("open-list")
        with open(path, encoding="utf-8") as f:
            log = f.read().splitlines()
        # The start may log its own errors (the sample has no voice); the
        # list adds none.
        self.assertEqual([line for line in log[before:] if line.startswith("ERR")], [])
        self.assertEqual(len([line for line in log if line.startswith("WRN") and "80300" in line]), 1, log)
        rh = info["rowHeight"]
        starts, icon_areas = [], []
        for slot in range(3):
            top = self.slot_top(info, slot)
            rows = crop(png, 0, top + 2, 600, top + rh - 2)
            dark = [x for x in range(41, 600) if any(sum(row[x]) < 200 for row in rows)]
            starts.append(dark[0] if dark else None)
            icon_areas.append({row[x] for row in rows for x in range(6, 38)})
        self.assertIsNotNone(starts[0])
        # The text rectangles start at 6 + 32 + scaledX(10); the first letter's
        # ink a few pixels in.
        self.assertTrue(6 + 32 + scaled(10) <= starts[0] < 6 + 32 + scaled(10) + 8, starts)
        self.assertEqual(starts, [starts[0]] * 3)
        self.assertGreater(len(icon_areas[0]), 1)
        self.assertEqual(len(icon_areas[1]), 1)
        self.assertGreater(len(icon_areas[2]), 1)

    def test_day_and_night_colours(self):
        self.send("open-list 0 5")
        info = self.list()
        self.tap_row(1)
        day, night = self.session.path("day.png"), self.session.path("night.png")
        self.send("snap " + day)
        self.send("night on")
        self.send("snap " + night)
        self.send("night off")
        self.close_screen("open-list")
        points = [(700, 60), (700, 100), (400, 52), (400, 50)]
        self.assertEqual([pixel(day, x, y) for x, y in points],
                         ["srgb(199,229,223)", "srgb(169,199,197)", "srgb(41,48,140)", "srgb(131,207,247)"])
        self.assertEqual([pixel(night, x, y) for x, y in points],
                         ["srgb(0,0,0)", "srgb(152,45,0)", "srgb(255,128,0)", "srgb(220,0,0)"])
        top = self.slot_top(info, 1)
        text = [p for row in crop(night, 0, top + 2, 400, top + info["rowHeight"] - 2) for p in row]
        self.assertEqual(max(text, key=sum), (255, 128, 0))

        self.send("open-list 0 5 info=Hello")
        png = self.session.path("info.png")
        self.send("snap " + png)
        self.close_screen("open-list")
        self.assertEqual([pixel(png, 5, 60), pixel(png, 400, 50)], ["srgb(199,229,223)", "srgb(0,0,0)"])


class HiddenKeyboardTest(HostTest):
    APP_EXTRA = "<warn_drivers>no</warn_drivers><kbd_visible>no</kbd_visible>"

    def test_list_takes_the_keyboard_place(self):
        self.send("open-list 0 5 kbd")
        self.assertEqual(self.list()["rect"], [0, 50, 800, 430])
        self.close_screen("open-list")


class DoubleDpiTest(HostTest):
    ENV = {"AMBREL_DPI": "192"}

    def test_row_heights(self):
        for mode, rh in ((0, 80), (2, 148)):
            self.send("open-list %d 25" % mode)
            self.assertEqual(self.list()["rowHeight"], row_height(mode, 192))
            self.assertEqual(self.list()["rowHeight"], rh)
            self.close_screen("open-list")


class TallMenuTest(HostTest):
    ENV = {"AMBREL_SCREEN": "480x640"}

    def test_numbered_pages_and_toggle(self):
        self.send("open-menu 7")
        screen, = self.dump()["screens"]
        self.assertEqual([p["title"] for p in screen["pages"]], ["T 1/2", "T 2/2"])
        first = {i["id"]: i for i in screen["pages"][0]["items"]}
        self.assertEqual({i: first[i]["rect"] for i in first}, menu_rects(480, 640))
        self.assertEqual((first[1048]["rect"], first[1049]["rect"], first[1052]["rect"]),
                         ([12, 63, 227, 229], [252, 63, 467, 229], [12, 409, 227, 575]))
        self.assertEqual(first[1048]["icon"], 227)
        self.tap_control(1008)
        screen, = self.dump()["screens"]
        self.assertEqual([i["id"] for i in screen["pages"][1]["items"] if i["visible"]], [1048])
        self.tap_control(1007)
        self.tap_control(1049)
        item = {i["id"]: i for i in self.dump()["screens"][0]["pages"][0]["items"]}[1049]
        self.assertEqual((item["text"], item["icon"], item["state"]), ("Item 2 on", 158, 1))
        self.tap_control(1049)
        item = {i["id"]: i for i in self.dump()["screens"][0]["pages"][0]["items"]}[1049]
        self.assertEqual((item["text"], item["icon"], item["state"]), ("Item 2", 157, 0))
        self.close_screen("open-menu", 0)


class SquareMenuTest(HostTest):
    ENV = {"AMBREL_SCREEN": "480x480"}

    def test_four_to_a_page(self):
        self.send("open-menu 5")
        screen, = self.dump()["screens"]
        self.assertEqual([p["title"] for p in screen["pages"]], ["T 1/2", "T 2/2"])
        rects = {i["id"]: i["rect"] for i in screen["pages"][0]["items"] if i["visible"]}
        self.assertEqual(rects, {k: v for k, v in menu_rects(480, 480).items() if k <= 1051})
        self.assertEqual((rects[1048], rects[1051]), ([12, 67, 227, 233], [252, 247, 467, 413]))
        self.close_screen("open-menu", 0)


if __name__ == "__main__":
    unittest.main()
