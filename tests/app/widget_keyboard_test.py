"""The on-screen keyboard in the real program's input dialog, driven through
widget_host: typing with shift, long press, national pages and delete, the
entry's selection and the Next button in step with the text, the arrow keys
and Enter, and the layouts the settings choose."""
import math
import select
import unittest

from ambrel_session import AmbrelSession, SocketDriver, centre, default_settings, find_control
from widget_screens_test import WIDGET_HOST

WARNING = "Failed to read keyboard layout (/APP/kbd_layout_abc) from settings. Using default."


class KeyboardSession:
    """widget_host with its own settings (APP gains `app_extra`)."""

    def __init__(self, test, app_extra=""):
        self.test = test
        self.session = AmbrelSession(program=WIDGET_HOST)
        self.session.write_settings(default_settings("<warn_drivers>no</warn_drivers>" + app_extra))
        self.driver = SocketDriver(self.session)

    def close(self):
        try:
            lines, status = self.driver.finish()
            self.test.assertEqual(status, 0, lines)
        finally:
            self.session.close()

    def send(self, line):
        self.test.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)

    def keyboard(self, dump=None):
        keyboard, = (dump or self.dump())["keyboards"]
        return keyboard

    def key(self, text, keyboard=None):
        found = [k for k in (keyboard or self.keyboard())["keys"] if k["text"] == text]
        self.test.assertEqual(len(found), 1, text)
        return found[0]

    def tap_key(self, text):
        self.send("tap %d %d" % centre(self.key(text)["rect"]))

    def tap_control(self, control_id):
        self.send("tap %d %d" % centre(find_control(self.dump()["windows"], control_id)["rect"]))

    def entry(self):
        return find_control(self.dump()["windows"], 1059)["text"]

    def next_enabled(self):
        return find_control(self.dump()["windows"], 1008)["enabled"]

    def highlighted(self):
        keyboard = self.keyboard()
        return keyboard["keys"][keyboard["highlighted"]]["text"]

    def screen_line(self, seconds=10):
        stdout = self.driver.process.stdout
        ready, _, _ = select.select([stdout], [], [], seconds)
        return stdout.readline().rstrip("\n") if ready else "(no screen finished)"


# The keyboard's place on the screen: left, top, width and height.
KEYBOARD = (100, 190, 600, 240)


def nint(x):
    return math.floor(x + 0.5)


def letters_oracle():
    """(text, rect) of each key of the alphabetical letters with shift on:
    11 columns by 3 rows, the letters and then the six other keys."""
    left, top, width, height = KEYBOARD
    kw, kh = width // 11, height // 3
    x0, y0 = left + (width - 11 * kw) // 2, top + (height - 3 * kh) // 2
    texts = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [" ", "123", "à-ĺ", "ñ-ż", "<-", "CL"]
    return sorted((t, [x0 + i % 11 * kw, y0 + i // 11 * kh, x0 + (i % 11 + 1) * kw, y0 + (i // 11 + 1) * kh])
                  for i, t in enumerate(texts))


def qwerty_oracle():
    """(text, rect) of each key of the qwerty letters with shift on."""
    left, top, width, height = KEYBOARD
    kw, kh = width // 11, height // 3
    x0, y0 = left + (width - 11 * kw) // 2, top + (height - 3 * kh) // 2
    keys = []

    def put(text, x, row, w):
        keys.append((text, [x0 + x, y0 + row * kh, x0 + x + w, y0 + (row + 1) * kh]))

    for i, t in enumerate("QWERTYUIOP"):
        put(t, i * kw, 0, kw)
    for i, t in enumerate("ASDFGHJKL"):
        put(t, kw // 3 + i * kw, 1, kw)
    put("CL", 0, 2, math.trunc(0.66 * kw))
    for i, t in enumerate("ZXCVBNM"):
        put(t, nint(0.66 * kw) + i * kw, 2, kw)
    put("<-", 10 * kw, 0, kw)
    put("123", 10 * kw - nint(0.66 * kw) - 1, 1, nint(1.66 * kw))
    put(" ", 10 * kw - nint(2.34 * kw), 2, nint(1.34 * kw))
    put("ñ-ż", 9 * kw, 2, kw)
    put("à-ĺ", 10 * kw, 2, kw)
    return sorted(keys)


def drawn(keyboard):
    return sorted((k["text"], k["rect"]) for k in keyboard["keys"])


def row(keyboard, number):
    return [k["text"] for k in sorted((k for k in keyboard["keys"] if k["row"] == number), key=lambda k: k["column"])]


class WidgetKeyboardTest(unittest.TestCase):
    def test_typing_arrows_and_enter(self):
        s = KeyboardSession(self)
        try:
            s.send('open-input 0 0 0 0 ""')
            keyboard = s.keyboard()
            self.assertGreater(s.session.warnings().count(WARNING), 0)
            self.assertEqual((keyboard["id"], keyboard["layout"], keyboard["shift"]), (1076, 0, True))
            self.assertEqual(drawn(keyboard), letters_oracle())
            self.assertEqual(row(keyboard, 1)[0], "L")
            self.assertEqual(row(keyboard, 2)[:4], ["W", "X", "Y", "Z"])
            texts = [k["text"] for k in keyboard["keys"]]
            for label in ("123", "à-ĺ", "ñ-ż", "<-", "CL"):
                self.assertIn(label, texts)
            self.assertEqual(len([k for k in keyboard["keys"] if k["type"] == 1]), 1)
            self.assertFalse(s.next_enabled())

            s.tap_key("A")
            self.assertEqual((s.entry(), s.next_enabled()), ("A", True))
            # A long press types the other case once.
            b = centre(s.key("B")["rect"])
            s.send("down %d %d" % b)
            s.send("wait 900")
            s.send("up %d %d" % b)
            self.assertEqual(s.entry(), "Ab")
            s.tap_key("B")
            self.assertEqual(s.entry(), "AbB")
            s.tap_key("CL")
            s.tap_key("c")
            self.assertEqual(s.entry(), "AbBc")
            s.tap_key("à-ĺ")
            keyboard = s.keyboard()
            self.assertNotEqual(keyboard["layout"], 0)
            first = [k for k in keyboard["keys"] if k["row"] == 0 and k["column"] == 0][0]
            self.assertEqual(first["text"], "à")
            warnings = s.session.warnings().count(WARNING)
            s.send("tap %d %d" % centre(first["rect"]))
            self.assertEqual((s.entry(), s.keyboard()["layout"]), ("AbBcà", 0))
            # Back on the letters the layout is built again; its missing key
            # was warned about once in the run.
            self.assertEqual(s.session.warnings().count(WARNING), warnings)
            self.assertEqual(warnings, 1)
            s.tap_key("<-")
            self.assertEqual(s.entry(), "AbBc")
            s.tap_control(1006)
            self.assertEqual(s.screen_line(), "SCREEN open-input 43 AbBc")

            # The arrows move the highlight round the rows and columns; Enter
            # presses Next and types no key.
            s.send('open-input 0 0 0 0 ""')
            s.tap_key("A")
            self.assertEqual(s.highlighted(), "A")
            self.assertTrue(find_control(s.dump()["windows"], 1076)["focused"])
            for key, label in (("Left", "K"), ("Right", "A"), ("Up", "W"), ("Down", "A")):
                s.send("key " + key)
                self.assertEqual(s.highlighted(), label, key)
            s.send("key Return")
            self.assertEqual(s.screen_line(), "SCREEN open-input 42 A")

            # A given text starts selected; Next follows the text.
            s.send("open-input 0 0 0 0 xy")
            entry = find_control(s.dump()["windows"], 1059)
            self.assertEqual((entry["text"], entry["selection"]), ("xy", [0, 2]))
            self.assertTrue(s.next_enabled())
            s.tap_key("<-")
            self.assertEqual((s.entry(), s.next_enabled()), ("", False))
            s.send("char x")
            self.assertEqual((s.entry(), s.highlighted(), s.next_enabled()), ("x", "X", True))
            s.tap_control(1008)
            self.assertEqual(s.screen_line(), "SCREEN open-input 42 x")
            s.send('open-input 0 0 0 0 ""')
            s.tap_control(1006)
            self.assertEqual(s.screen_line(), "SCREEN open-input 43 ")

            # The special keyboard with built-in layouts: the digits row.
            s.send('open-input 0 0 1 1 ""')
            keyboard = s.keyboard()
            self.assertEqual(keyboard["layout"], 4)
            self.assertEqual(row(keyboard, 0)[:10], list("1234567890"))
            s.tap_control(1006)
            self.assertEqual(s.screen_line(), "SCREEN open-input 43 ")
        finally:
            s.close()

    def test_qwerty_layout(self):
        s = KeyboardSession(self, "<kbd_layout>qwerty</kbd_layout>")
        try:
            s.send('open-input 0 0 0 0 ""')
            keyboard = s.keyboard()
            self.assertEqual(drawn(keyboard), qwerty_oracle())
            self.assertEqual([len([k for k in keyboard["keys"] if k["row"] == r and k["type"] == 0]) for r in range(3)],
                             [10, 9, 7])
            self.assertEqual([s.key(t, keyboard)["rect"][0] for t in ("Q", "A", "Z", "<-")], [103, 121, 139, 643])
            self.assertEqual(s.key("CL", keyboard)["rect"], [103, 350, 138, 430])
            space, = [k for k in keyboard["keys"] if k["type"] == 1]
            self.assertEqual(space["rect"], [517, 350, 589, 430])
            digits = s.key("123", keyboard)
            # On the second row of the screen, beside "L".
            self.assertEqual(digits["rect"], [606, 270, 696, 350])
            self.assertEqual(s.key("L", keyboard)["rect"][1:4:2], [270, 350])
            s.tap_control(1006)
            self.assertEqual(s.screen_line(), "SCREEN open-input 43 ")
        finally:
            s.close()

    def test_short_letters_setting_and_capital_qwerty(self):
        # "QWERTY" is not "qwerty": the letters stay alphabetical, from the
        # setting's five characters; the rest are empty keys.
        s = KeyboardSession(self, "<kbd_layout>QWERTY</kbd_layout><kbd_layout_abc>abcde</kbd_layout_abc>")
        try:
            s.send('open-input 0 0 0 0 ""')
            keyboard = s.keyboard()
            self.assertEqual([k["text"] for k in keyboard["keys"] if k["type"] == 0 and not k["empty"]],
                             list("ABCDE"))
            empty = [k for k in keyboard["keys"] if k["empty"]]
            self.assertEqual(len(empty), 21)
            self.assertTrue(all(k["text"] == "" for k in empty))
            s.send("tap %d %d" % centre(empty[0]["rect"]))
            self.assertEqual((s.entry(), s.next_enabled()), ("", False))
            s.tap_key("A")
            self.assertEqual(s.entry(), "A")
            s.tap_control(1006)
            self.assertEqual(s.screen_line(), "SCREEN open-input 43 A")
        finally:
            s.close()

    def test_hidden_keyboard(self):
        s = KeyboardSession(self, "<kbd_visible>no</kbd_visible>")
        try:
            s.send('open-input 0 0 0 0 ""')
            dump = s.dump()
            keyboard = find_control(dump["windows"], 1076)
            self.assertFalse(keyboard is not None and keyboard["visible"])
            self.assertEqual(find_control(dump["windows"], 1059)["rect"], [60, 220, 740, 260])
            s.tap_control(1006)
            self.assertEqual(s.screen_line(), "SCREEN open-input 43 ")
        finally:
            s.close()


if __name__ == "__main__":
    unittest.main()
