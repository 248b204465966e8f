"""The language and voice screen and the region screen of the running
program, each over a copy of the sample atlas: the languages and voices
offered, what is written, the regions' rows and the regions in use after a
restart."""
import os
import re
import unittest

from ambrel_menus_test import MenuSteps, texts
from ambrel_session import SAMPLE, AmbrelSession, SocketDriver, row_point

VOICE = ('<?xml version="1.0" encoding="utf-8"?>\n'
         "<sounds><lang>%s</lang><id>%s</id><sex>female</sex><name>Anna</name></sounds>\n")


def atlas_copy(session, replace):
    """The sample atlas with `replace(text)` applied, in the session's folder."""
    with open(os.path.join(SAMPLE, "atlas.xml"), encoding="utf-8") as f:
        text = replace(f.read())
    path = session.path("atlas.xml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class SettingsCase(MenuSteps, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts()

    def setUp(self):
        self.session = AmbrelSession()
        self.driver = None

    def tearDown(self):
        self.session.close(self.driver)

    def start(self):
        """Starts the program, first ending the running one."""
        if self.driver is not None:
            lines, status = self.driver.finish()
            self.assertEqual(status, 0, lines)
            # The next start opens its driver socket anew.
            os.remove(self.driver.path)
        self.driver = SocketDriver(self.session)

    def open_application_settings(self):
        self.open_menu(2)
        self.tap_item(125)
        self.tap_item(340)

    def lists(self):
        return self.dump()["lists"]

    def rows(self, info):
        return [(r["text"], r["key"]) for r in info["rows"]]

    def tap_row(self, info, n, command="tap"):
        self.send("%s %d %d" % ((command,) + row_point(info, n)), "wait 600")

    def message(self):
        """The title and text of an open message screen, or None."""
        screen = self.dump()["screens"][-1]
        page = screen["pages"][0]
        if page["template"] != 86:
            return None
        text = [w for w in self.dump()["windows"] if w["visible"]]
        return page["title"], find_text(text, 1078)


def find_text(windows, control_id):
    for window in windows:
        if window["id"] == control_id and window["visible"]:
            return window["text"]
        found = find_text(window["children"], control_id)
        if found is not None:
            return found
    return None


class LanguageTest(SettingsCase):
    def test_languages_voices_and_what_is_written(self):
        sounds = self.session.path("sounds")
        for folder, voice in (("a", VOICE % ("en", "v1")), ("b", VOICE % ("en", "v1")), ("c", VOICE % ("XX", "v2")),
                              ("d", "<sounds><lang>en</lang>"), ("Windows/e", VOICE % ("en", "v9"))):
            write_file(os.path.join(sounds, folder, "sounds.tm6"), voice)
        languages = "".join("<language><id>%s</id><name>%s</name></language>" % pair
                            for pair in (("en", "English"), ("de", "Deutsch"), ("../x", "Escape")))
        atlas = atlas_copy(self.session, lambda text: re.sub(
            r"<language>.*?</language>", languages, re.sub(r"<sounds>[^<]*</sounds>", "<sounds>%s/</sounds>" % sounds,
                                                             text)))
        self.session.use_program_folder(atlas=atlas)
        self.session.write_settings()
        self.start()
        self.open_application_settings()
        self.tap_item(341)
        languages, voices = self.lists()
        self.assertEqual(self.page()["title"], self.texts[341])
        self.assertEqual(self.rows(languages), [(self.texts[399], "locale_default"), ("English", "en")])
        self.assertEqual(languages["selected"], 0)
        self.tap_row(languages, 2)
        self.tap_control(1008)
        self.assertEqual(self.page()["title"], self.texts[386])
        languages, voices = self.lists()
        self.assertEqual(self.rows(voices), [(self.texts[399], "locale_default"), ("English: Anna / female", "v1")])
        skipped = [w for w in self.session.warnings() if w.startswith("Voice document")]
        self.assertEqual(len(skipped), 1, skipped)
        self.assertIn(os.path.join("d", "sounds.tm6"), skipped[0])
        self.tap_row(voices, 2)
        self.tap_control(1008)
        self.assertEqual(self.message(), (self.texts[341], self.texts[342]))
        self.tap_control(1006)
        # The same choices again: nothing to write, no message.
        self.tap_item(341)
        self.tap_control(1008)
        self.tap_control(1008)
        self.assertEqual(self.page()["title"], self.texts[339])
        lines, status = self.driver.finish()
        self.driver = None
        self.assertEqual(status, 0, lines)
        self.assertEqual((self.session.setting("/*/APP/language"), self.session.setting("/*/APP/sounds")), ("en", "v1"))


AUSTRIA = "<sheet><id>austria_ta</id><caption>Austria</caption><level>country</level><data_path>%s/</data_path></sheet>"
GREY = 0xA0A0A0


class RegionsTest(SettingsCase):
    def use_atlas(self, maps):
        empty = self.session.path("austria")
        os.makedirs(empty, exist_ok=True)
        atlas = atlas_copy(self.session, lambda text: text.replace("</sheet></sheet></atlas>",
                                                                   "</sheet>%s</sheet></atlas>" % (AUSTRIA % empty)))
        self.session.use_program_folder(atlas=atlas, maps=maps)

    def region_rows(self):
        self.open_application_settings()
        self.tap_item(359)
        info, = self.lists()
        return info, [(r["text"], r["icon"], r["colour"]) for r in info["rows"]]

    def test_regions_chosen_are_in_use_after_a_restart(self):
        self.use_atlas("allmaps")
        self.session.write_settings()
        self.start()
        info, rows = self.region_rows()
        self.assertEqual(rows, [("Austria", 159, 0), ("Liechtenstein", 159, 0)])
        self.tap_row(info, 1, "dbl")
        self.assertEqual(self.lists()[0]["rows"][0]["icon"], 160)
        self.tap_control(1008)
        self.assertEqual(self.message(), (self.texts[359], self.texts[362]))
        self.close_all()
        self.start()
        self.assertEqual(self.session.setting("/*/APP/selected_regions"), "switzerland_ta")
        info, rows = self.region_rows()
        self.assertEqual(rows, [("Austria", 160, GREY), ("Liechtenstein", 159, 0)])
        self.tap_control(1008)
        self.assertEqual(self.page()["title"], self.texts[339], "no change, no message")
        self.tap_item(359)
        info, = self.lists()
        self.tap_row(info, 2, "dbl")
        self.tap_control(1008)
        self.assertEqual(self.message(), (self.texts[359], self.texts[362]))
        self.close_all()
        lines, status = self.driver.finish()
        self.driver = None
        self.assertEqual(status, 0, lines)
        self.assertEqual(self.session.setting("/*/APP/selected_regions"), "allmaps")

    def test_a_region_left_out_of_the_map_list_cannot_be_chosen(self):
        self.use_atlas("switzerland_ta")
        self.session.write_settings()
        self.start()
        info, rows = self.region_rows()
        self.assertEqual(rows, [("Austria", 160, GREY), ("Liechtenstein", 159, 0)])
        self.tap_row(info, 1, "dbl")
        self.assertEqual(self.lists()[0]["rows"][0]["icon"], 160)
        self.close_all()


if __name__ == "__main__":
    unittest.main()
