"""The speed-camera settings in the running program, opened through
Settings, Speed cameras: the three switches with their distance texts and
icons, the key a press writes (read back with xmllint after the program
ends), yards under imperial units with the same keys, and, over a sample
copy without camera data, the message on switching on (never on switching
off) with the choice stored all the same; a stored "Yes" reads as off."""
import os
import subprocess
import unittest

from ambrel_menus_test import MenuSteps, texts
from ambrel_session import SAMPLE, AmbrelSession, SocketDriver, default_settings

OFF_ICON, ON_ICON = 357, 359
MESSAGE_TEMPLATE = 86


def sample_without_cameras(session):
    """A copy of the sample of links to its files, less "cat999.mef", whose
    atlas document names the copy's folders; answers that document."""
    copy = session.path("sample")
    subprocess.run(["cp", "-rs", SAMPLE, copy], check=True)
    os.remove(os.path.join(copy, "liechtenstein", "cat999.mef"))
    atlas = os.path.join(copy, "atlas.xml")
    with open(atlas, encoding="utf-8") as f:
        text = f.read().replace(SAMPLE.rstrip("/") + "/", copy + "/")
    os.remove(atlas)
    with open(atlas, "w", encoding="utf-8") as f:
        f.write(text)
    return atlas


class ScoutSettingsTest(MenuSteps, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts()

    def start(self, units="metric", scout="", cameras=True):
        self.session = AmbrelSession()
        self.addCleanup(self.session.close)
        if not cameras:
            self.session.use_program_folder(atlas=sample_without_cameras(self.session))
        settings = default_settings("<unitsystem>%s</unitsystem><warn_drivers>no</warn_drivers>" % units)
        self.session.write_settings(settings.replace("</settings>", scout + "</settings>"))
        self.driver = SocketDriver(self.session)
        self.open_menu(2)
        self.tap_item(125)
        self.tap_item(363)

    def quit(self):
        lines, status = self.driver.finish()
        self.assertEqual(status, 0, lines)

    def item_text(self, distance, unit, state_id):
        return "%s %d %s %s" % (self.texts[364], distance, unit, self.texts[state_id])

    def items(self):
        return [(item["text"], item["icon"]) for item in self.page()["items"]]

    def stored(self, key):
        result = subprocess.run(["xmllint", "--xpath", "string(/settings/SCOUT/%s)" % key,
                                 self.session.settings_path()], capture_output=True, text=True)
        present = subprocess.run(["xmllint", "--xpath", "count(/settings/SCOUT/%s)" % key,
                                  self.session.settings_path()], capture_output=True, text=True)
        return result.stdout.strip() if present.stdout.strip() != "0" else None

    def in_message(self):
        page = self.dump()["screens"][-1]["pages"][0]
        return page["template"] == MESSAGE_TEMPLATE

    def test_switches_show_their_state_and_write_their_key(self):
        self.start()
        self.assertEqual(self.page()["title"], self.texts[363])
        self.assertEqual(self.items(), [(self.item_text(d, "m", 366), OFF_ICON) for d in (100, 500, 1000)])
        self.tap_item_text(self.item_text(100, "m", 366))
        self.assertFalse(self.in_message())
        self.assertEqual(self.items()[0], (self.item_text(100, "m", 365), ON_ICON))
        self.quit()
        self.assertEqual([self.stored(k) for k in ("warn100", "warn500", "warn1000")], ["yes", None, None])

    def test_imperial_reads_yards_and_a_stored_capital_yes_is_off(self):
        self.start(units="imperial", scout="<SCOUT><warn500>Yes</warn500></SCOUT>")
        self.assertEqual(self.items(), [(self.item_text(d, "yd", 366), OFF_ICON) for d in (100, 500, 1000)])
        self.tap_item_text(self.item_text(500, "yd", 366))
        self.quit()
        self.assertEqual(self.stored("warn500"), "yes")

    def test_without_camera_data_switching_on_tells_and_still_stores(self):
        self.start(scout="<SCOUT><warn1000>yes</warn1000></SCOUT>", cameras=False)
        self.tap_item_text(self.item_text(1000, "m", 365))
        self.assertFalse(self.in_message())
        self.tap_item_text(self.item_text(100, "m", 366))
        self.assertTrue(self.in_message())
        self.assertEqual(self.page()["title"], self.texts[363])
        self.quit()
        self.assertEqual([self.stored(k) for k in ("warn100", "warn1000")], ["yes", "no"])

    def tap_item_text(self, text):
        item, = [i for i in self.page()["items"] if i["text"] == text and i["visible"]]
        self.send("tap %d %d" % ((item["rect"][0] + item["rect"][2]) // 2, (item["rect"][1] + item["rect"][3]) // 2),
                  "wait 600")


if __name__ == "__main__":
    unittest.main()
