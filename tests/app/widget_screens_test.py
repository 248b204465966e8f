"""Screens opened in the real program over the sample atlas through
widget_host's driver commands: the message box's buttons, icons, picture,
text rectangle and answers, the cursor it shows, and typing into the input
dialog."""
import os
import re
import select
import subprocess
import unittest

from ambrel_session import AmbrelSession, SocketDriver, centre, default_settings, find_control, pixel

WIDGET_HOST = os.environ["WIDGET_HOST"]


def brightest(png, rect):
    """The brightest colour in the rectangle, by the sum of its channels."""
    left, top, right, bottom = rect
    listing = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                              "+repage", "-alpha", "off", "-depth", "8", "-unique-colors", "txt:-"],
                             capture_output=True, text=True, check=True).stdout
    colours = [tuple(int(v) for v in m.group(1).split(","))
               for m in (re.search(r"\(([0-9]+,[0-9]+,[0-9]+)\)", line) for line in listing.splitlines()[1:]) if m]
    return max(colours, key=sum)


class WidgetHostCase(unittest.TestCase):
    """One widget_host over the sample atlas for the whole class, its
    settings the sample's with APP_EXTRA in APP, its environment with ENV."""
    ENV = {}
    APP_EXTRA = "<warn_drivers>no</warn_drivers>"

    @classmethod
    def setUpClass(cls):
        cls.session = AmbrelSession(program=WIDGET_HOST)
        cls.session.write_settings(default_settings(cls.APP_EXTRA))
        cls.driver = SocketDriver(cls.session, **cls.ENV)

    @classmethod
    def tearDownClass(cls):
        try:
            lines, status = cls.driver.finish()
            assert status == 0, (status, lines)
        finally:
            cls.session.close()

    def send(self, line):
        self.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)


class WidgetScreensTest(WidgetHostCase):

    def screen_line(self):
        """The next line the host prints, waiting at most ten seconds."""
        stdout = self.driver.process.stdout
        ready, _, _ = select.select([stdout], [], [], 10)
        return stdout.readline().rstrip("\n") if ready else "(no screen finished)"

    def test_message_modes_answer_by_their_buttons(self):
        self.send("cursor wait")
        self.send("open-message 0 0 227 385")
        dump = self.dump()
        screen, = dump["screens"]
        self.assertEqual(screen["icons"], {"1007": None, "1006": None, "1008": 150})
        page, = screen["pages"]
        self.assertEqual((page["template"], page["title"], page["picture"], page["pictureRect"]),
                         (86, "Warning", 152, [352, 54, 448, 150]))
        self.assertEqual(find_control(dump["windows"], 1078)["rect"], [20, 166, 780, 410])
        self.assertEqual([find_control(dump["windows"], i)["enabled"] for i in (1007, 1006, 1008)], [False, False, True])
        self.assertTrue(find_control(dump["windows"], 1008)["focused"])
        self.assertEqual(dump["cursor"], "arrow")
        self.assertEqual([k["vk"] for k in dump["hotKeys"] if k["id"] == 333], [13])
        self.send("key Return")
        self.assertEqual(self.screen_line(), "SCREEN open-message 42 ")
        dump = self.dump()
        self.assertEqual((dump["screens"], dump["cursor"]), ([], "wait"))
        self.assertEqual([k for k in dump["hotKeys"] if k["id"] == 333], [])
        self.send("cursor arrow")

        self.send("open-message 2 1 227 385")
        dump = self.dump()
        self.assertEqual(dump["screens"][0]["icons"]["1006"], 200)
        self.assertEqual([find_control(dump["windows"], i)["enabled"] for i in (1007, 1006, 1008)], [False, True, False])
        self.assertEqual(dump["screens"][0]["pages"][0]["picture"], 153)
        self.send("key Return")
        self.assertEqual(self.screen_line(), "SCREEN open-message 43 ")

        self.send("open-message 1 7 227 385")
        dump = self.dump()
        self.assertEqual(dump["screens"][0]["pages"][0]["picture"], 151)
        self.send("tap %d %d" % centre(find_control(dump["windows"], 1006)["rect"]))
        self.assertEqual(self.screen_line(), "SCREEN open-message 43 ")
        self.send("open-message 1 0 227 385")
        dump = self.dump()
        self.assertEqual([find_control(dump["windows"], i)["enabled"] for i in (1007, 1006, 1008)], [False, True, True])
        self.send("tap %d %d" % centre(find_control(dump["windows"], 1008)["rect"]))
        self.assertEqual(self.screen_line(), "SCREEN open-message 42 ")

    def tap_control(self, control_id):
        self.send("tap %d %d" % centre(find_control(self.dump()["windows"], control_id)["rect"]))

    def test_classic_wizard_pages(self):
        self.send("open-wizard 3 0 101 -1")
        dump = self.dump()
        self.assertFalse(find_control(dump["windows"], 1007)["enabled"])
        self.assertTrue(find_control(dump["windows"], 1008)["focused"])
        self.assertEqual([p["title"] for p in dump["screens"][0]["pages"]][0], "Page 0")
        self.send("key Return")
        self.send("key Return")
        dump = self.dump()
        self.assertEqual(dump["screens"][0]["current"], 2)
        self.assertEqual([p["visible"] for p in dump["screens"][0]["pages"]], [False, False, True])
        self.assertFalse(find_control(dump["windows"], 1008)["enabled"])
        self.assertTrue(find_control(dump["windows"], 1007)["focused"])
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-wizard 0 ")

        self.send("open-wizard 3 1 101 -1")
        for _ in range(3):
            self.tap_control(1008)
        self.assertEqual(self.dump()["screens"][0]["current"], 0)
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-wizard 0 ")

        self.send("open-wizard 1 0 101 -1")
        icons = self.dump()["screens"][0]["icons"]
        self.assertEqual((icons["1007"], icons["1008"]), (None, None))
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-wizard 0 ")

        # A screen opened inside another: Enter presses the inner one's
        # focused button and leaves the outer one where it was.
        self.send("open-wizard 3 0 101 -1")
        self.send("open-message 0 0 227 385")
        self.assertEqual(len(self.dump()["screens"]), 2)
        self.send("key Return")
        self.assertEqual(self.screen_line(), "SCREEN open-message 42 ")
        screens = self.dump()["screens"]
        self.assertEqual((len(screens), screens[0]["current"]), (1, 0))
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-wizard 0 ")

        self.send("open-wizard 2 0 101 1")
        self.assertEqual(self.dump()["screens"][0]["icons"]["1008"], 203)
        self.tap_control(1008)
        self.assertEqual(self.dump()["screens"][0]["icons"]["1008"], 150)
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-wizard 0 ")

    def test_static_pages_and_colours(self):
        self.send("open-static 99 0")
        dump = self.dump()
        self.assertEqual(find_control(dump["windows"], 1077)["rect"], [176, 145, 624, 175])
        self.assertEqual(find_control(dump["windows"], 1071)["rect"], [176, 199, 489, 229])
        self.assertEqual(find_control(dump["windows"], 1072)["text"], "1072")
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-static 43 ")

        self.send("open-static 94 0")
        text_rect = find_control(self.dump()["windows"], 1078)["rect"]
        self.assertEqual(text_rect, [20, 70, 780, 410])
        day, night = self.session.path("day.png"), self.session.path("night.png")
        self.send("snap " + day)
        self.send("night on")
        self.send("snap " + night)
        self.send("night off")
        self.tap_control(1006)
        self.assertEqual(self.screen_line(), "SCREEN open-static 43 ")
        self.assertEqual([pixel(day, 30, 300), pixel(day, 2, 0), pixel(day, 2, 24), pixel(day, 2, 49)],
                         ["srgb(0,81,132)", "srgb(239,247,255)", "srgb(173,194,210)", "srgb(105,139,164)"])
        self.assertEqual([pixel(night, 30, 300), pixel(night, 2, 0), pixel(night, 2, 24)],
                         ["srgb(0,0,0)", "srgb(255,128,0)", "srgb(205,92,0)"])
        self.assertEqual((brightest(day, text_rect), brightest(night, text_rect)), ((255, 255, 255), (255, 128, 0)))

    def test_input_types_from_the_keyboard(self):
        self.send('open-input 0 0 0 0 ""')
        dump = self.dump()
        self.assertEqual(find_control(dump["windows"], 1059)["rect"], [60, 100, 740, 140])
        self.assertEqual(find_control(dump["windows"], 1076)["rect"], [100, 190, 700, 430])
        self.assertFalse(find_control(dump["windows"], 1008)["enabled"])
        keyboard, = dump["keyboards"]
        keys = {k["text"]: k for k in keyboard["keys"]}
        self.assertEqual(keys["A"]["rect"], [103, 190, 157, 270])
        day = self.session.path("input.png")
        self.send("snap " + day)
        # The entry keeps the edit's own white; the key's top edge is drawn.
        self.assertEqual([pixel(day, 30, 300), pixel(day, 700, 120), pixel(day, 130, 190)],
                         ["srgb(0,81,132)", "srgb(255,255,255)", "srgb(152,150,147)"])
        self.send("tap %d %d" % centre(keys["A"]["rect"]))
        dump = self.dump()
        self.assertEqual(find_control(dump["windows"], 1059)["text"], "A")
        self.assertTrue(find_control(dump["windows"], 1008)["enabled"])
        self.send("tap %d %d" % centre(find_control(dump["windows"], 1008)["rect"]))
        self.assertEqual(self.screen_line(), "SCREEN open-input 42 A")


if __name__ == "__main__":
    unittest.main()
