"""Screens opened in the real program over the sample atlas through
widget_host's driver commands: the message box's buttons, icons, picture,
text rectangle and answers, the cursor it shows, and typing into the input
dialog."""
import os
import unittest

from ambrel_session import AmbrelSession, SocketDriver

WIDGET_HOST = os.environ["WIDGET_HOST"]


def find(windows, control_id):
    for window in windows:
        if window["id"] == control_id:
            return window
        found = find(window["children"], control_id)
        if found is not None:
            return found
    return None


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


class WidgetScreensTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = AmbrelSession(program=WIDGET_HOST)
        cls.session.write_settings()
        cls.driver = SocketDriver(cls.session)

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

    def screen_line(self):
        return self.driver.process.stdout.readline().rstrip("\n")

    def test_message_modes_answer_by_their_buttons(self):
        self.send("cursor wait")
        self.send("open-message 0 0 227 385")
        dump = self.dump()
        screen, = dump["screens"]
        self.assertEqual(screen["icons"], {"1007": None, "1006": None, "1008": 150})
        page, = screen["pages"]
        self.assertEqual((page["template"], page["title"], page["picture"], page["pictureRect"]),
                         (86, "Warning", 152, [352, 54, 448, 150]))
        self.assertEqual(find(dump["windows"], 1078)["rect"], [20, 166, 780, 410])
        self.assertEqual([find(dump["windows"], i)["enabled"] for i in (1007, 1006, 1008)], [False, False, True])
        self.assertTrue(find(dump["windows"], 1008)["focused"])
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
        self.assertEqual(dump["screens"][0]["pages"][0]["picture"], 153)
        self.send("key Return")
        self.assertEqual(self.screen_line(), "SCREEN open-message 43 ")

        self.send("open-message 1 7 227 385")
        dump = self.dump()
        self.assertEqual(dump["screens"][0]["pages"][0]["picture"], 151)
        self.send("tap %d %d" % centre(find(dump["windows"], 1006)["rect"]))
        self.assertEqual(self.screen_line(), "SCREEN open-message 43 ")

    def test_input_types_from_the_keyboard(self):
        self.send('open-input 0 0 0 0 ""')
        dump = self.dump()
        self.assertEqual(find(dump["windows"], 1059)["rect"], [60, 100, 740, 140])
        self.assertEqual(find(dump["windows"], 1076)["rect"], [100, 190, 700, 430])
        self.assertFalse(find(dump["windows"], 1008)["enabled"])
        keyboard, = dump["keyboards"]
        keys = {k["text"]: k for k in keyboard["keys"]}
        self.assertEqual(keys["A"]["rect"], [103, 190, 157, 270])
        self.send("tap %d %d" % centre(keys["A"]["rect"]))
        dump = self.dump()
        self.assertEqual(find(dump["windows"], 1059)["text"], "A")
        self.assertTrue(find(dump["windows"], 1008)["enabled"])
        self.send("tap %d %d" % centre(find(dump["windows"], 1008)["rect"]))
        self.assertEqual(self.screen_line(), "SCREEN open-input 42 A")


if __name__ == "__main__":
    unittest.main()
