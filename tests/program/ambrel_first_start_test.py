"""The first start: the settings come from the default, the drivers'
warning is shown, the log names the versions and the window shows the map."""
import filecmp
import os
import platform
import re
import unittest

from ambrel_session import DEFAULT_SETTINGS, PROGRAM_DIR, AmbrelSession, SocketDriver, find_control, string_table


class FirstStartTest(unittest.TestCase):
    def test_first_start(self):
        session = AmbrelSession()
        try:
            driver = SocketDriver(session)
            try:
                self.assertEqual(driver.send("idle"), "ok")
                self.assertTrue(filecmp.cmp(session.settings_path(), DEFAULT_SETTINGS, shallow=False))
                dump = session.dump_now(driver)
            finally:
                _, status = driver.finish()
            self.assertEqual(status, 0)
            texts = string_table(os.path.join(PROGRAM_DIR, "localisation.strings"))
            screen, = dump["screens"]
            page, = screen["pages"]
            self.assertEqual((screen["template"], page["template"], page["title"]), (101, 86, "Warning"))
            self.assertEqual(find_control(dump["windows"], 1078)["text"], texts[238] + "\n\n" + texts[300])
            self.assertEqual(dump["boxes"], [])
            main = [w for w in dump["windows"] if w["handle"] == dump["main"]][0]
            self.assertEqual((main["class"], main["text"], main["rect"]),
                             ("KorvaneMainWndCls", "Ambrel", [0, 0, 800, 480]))
            sprites = [(s["z"], s["size"], s["eventMode"]) for s in dump["aurora"]["sprites"]]
            # The map, the speed-camera warner's icon and sign, then the
            # on-map buttons: the menu and ten square ones, then the GPS
            # status strip (hidden).
            self.assertEqual(sprites, [(0, [800, 480], 243)] + [(224, [68, 68], 0)] * 2
                             + [(255, [160, 80], -1)] + [(255, [80, 80], -1)] * 9 + [(4096, [800, 100], 0)])
            # Quitting leaves the warning unanswered: it stays on.
            self.assertEqual(session.setting("count(/*/APP/warn_drivers)"), "0")
            self.assertIn("<x>", open(session.settings_path(), encoding="utf-8-sig").read())
            log = session.log_texts()
            self.assertIn("Version: v.7.1.0 (gfx.1.0.0/loc.1.0.0)", log)
            a, b, c = (int(n) for n in re.findall(r"\d+", platform.uname().release)[:3])
            self.assertIn("OS version:  %d.%d build: %d" % (a, b, c), log)
        finally:
            session.close()

    def test_texts(self):
        texts = string_table(os.path.join(PROGRAM_DIR, "localisation.strings"))
        for key, text in [(118, "Ambrel"), (227, "Warning"), (238, "Do not operate the program while driving."),
                          (300, "Do not show this warning again?"),
                          (385, "The settings are not compatible with this version.")]:
            self.assertEqual(texts[key], text, key)


if __name__ == "__main__":
    unittest.main()
