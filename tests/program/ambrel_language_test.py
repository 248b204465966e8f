"""Which language file and which voice the program takes (its dump's
"version" and "voiceFolder"). Each row starts the program once from a
program folder of its own."""
import os
import re
import unittest

from ambrel_session import SAMPLE, AmbrelSession, default_settings


def write_language(folder, code, version):
    with open(os.path.join(folder, "localisation_%s.strings" % code), "w") as f:
        f.write("#version %s\n118\tAmbrel\n227\tWarnung\n" % version)
    with open(os.path.join(folder, "localisation_%s.qmm" % code), "wb") as f:
        f.write(b"qmm\x01\x00\x00")


class LanguageTest(unittest.TestCase):
    def start(self, language_files=(), app_extra="", **env):
        """Starts once; the dump's application section and the warnings."""
        session = AmbrelSession()
        try:
            folder = session.use_program_folder()
            for code, version in language_files:
                write_language(folder, code, version)
            session.write_settings(default_settings("<warn_drivers>no</warn_drivers>" + app_extra))
            result = session.run_script(["dump " + session.path("d.json")], **env)
            self.assertEqual(result.returncode, 0, result.stderr)
            return session.dump("d.json")["application"], session.warnings()
        finally:
            session.close()

    def test_language_files(self):
        german = [("de", "2.0.0")]
        rows = [
            ("system language with its files", german, "", {"LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_MESSAGES": ""},
             "loc.2.0.0)"),
            ("system language without its files", [], "", {"LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_MESSAGES": ""},
             "loc.1.0.0)"),
            ("the C locale", german, "", {"LANG": "de_DE.UTF-8", "LC_ALL": "C"}, "loc.1.0.0)"),
            ("English tries no file of its own", [("en", "3.0.0")], "<language>en</language>", {}, "loc.1.0.0)"),
            ("a setting that is no language", german, "<language>../de</language>", {}, "loc.1.0.0)"),
        ]
        for name, files, setting, env, version in rows:
            with self.subTest(name):
                application, warnings = self.start(files, setting, **env)
                self.assertTrue(application["version"].endswith(version), application["version"])
                expected = 1 if "../de" in setting else 0
                self.assertEqual(len([w for w in warnings if w.startswith("Language")]), expected, warnings)


VOICE = ('<?xml version="1.0" encoding="utf-8"?>\n'
         "<sounds><version>2</version><id>%s</id><lang>%s</lang></sounds>\n")


class VoiceTest(unittest.TestCase):
    """Two voices below the atlas's "sounds": a/ ("v1", German) and b/
    ("v2", English)."""

    def start(self, sounds_setting, voices=True, sounds_key=None):
        """The voice folder chosen, relative to the voices' folder; the
        atlas's "sounds" names that folder unless `sounds_key` is given."""
        session = AmbrelSession()
        try:
            sounds = session.path("sounds")
            for sub, voice_id, lang in (("a", "v1", "de"), ("b", "v2", "en")):
                os.makedirs(os.path.join(sounds, sub))
                if voices:
                    with open(os.path.join(sounds, sub, "sounds.tm6"), "w") as f:
                        f.write(VOICE % (voice_id, lang))
            with open(os.path.join(SAMPLE, "atlas.xml"), encoding="utf-8") as f:
                key = sounds + "/" if sounds_key is None else sounds_key
                atlas = re.sub(r"<sounds>[^<]*</sounds>", "<sounds>%s</sounds>" % key, f.read())
            atlas_path = session.path("atlas.xml")
            with open(atlas_path, "w", encoding="utf-8") as f:
                f.write(atlas)
            session.use_program_folder(atlas=atlas_path)
            extra = "<sounds>%s</sounds>" % sounds_setting if sounds_setting else ""
            session.write_settings(default_settings("<warn_drivers>no</warn_drivers>" + extra))
            result = session.run_script(["dump " + session.path("d.json")])
            self.assertEqual(result.returncode, 0, result.stderr)
            folder = session.dump("d.json")["application"]["voiceFolder"]
            return os.path.relpath(folder, sounds) if folder else ""
        finally:
            session.close()

    def test_voice_choice(self):
        for setting, folder in (("v2", "b"), ("de", "a"), ("xx", "a")):
            with self.subTest(setting):
                self.assertEqual(self.start(setting), folder)
        self.assertEqual(self.start("v2", voices=False), "")
        # The program runs in the session's folder, which holds the voices:
        # an empty "sounds" must not search it.
        self.assertEqual(self.start("v2", sounds_key=""), "")


if __name__ == "__main__":
    unittest.main()
