"""Start-up failures end the program with status 255 and their own log
lines (unusable screen values with one line on standard error); a second
start while one runs only raises the first. Each failing
row runs in a program folder of its own: a hard link of the program beside
links to the resources it keeps."""
import os
import re
import subprocess
import time
import unittest

from ambrel_session import AMBREL, SAMPLE, AmbrelSession, SocketDriver, default_settings, find_control


class FailuresTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()

    def tearDown(self):
        self.session.close()

    def program_folder(self, atlas=os.path.join(SAMPLE, "atlas.xml"), leave_out=()):
        self.session.use_program_folder(atlas=atlas, leave_out=leave_out)

    def start(self, timeout=30):
        started = time.monotonic()
        result = self.session.run_script([], timeout=timeout)
        return result, time.monotonic() - started

    def errors(self):
        return [line for line in self.session.log_texts()]

    def test_no_atlas(self):
        self.program_folder(atlas=None)
        result, _ = self.start()
        self.assertEqual(result.returncode, 255)
        log = self.errors()
        self.assertTrue(any(line.startswith("Exception thrown: src/app/ResourceContainer.cc(") for line in log), log)
        self.assertTrue(any(re.fullmatch(r"Exception std::exception& exception caught: src/app/EntryPoint\.cc\(\d+\) "
                                         r"message:'brastovel exception: IDC not located'", line) for line in log), log)

    def test_unusable_screen_values(self):
        self.session.write_settings()
        for name, value, form in (("AMBREL_SCREEN", "640X480", "AMBREL_SCREEN=WIDTHxHEIGHT"),
                                  ("AMBREL_SCREEN", "100x100", "AMBREL_SCREEN=WIDTHxHEIGHT"),
                                  ("AMBREL_DPI", "1", "AMBREL_DPI=N")):
            with self.subTest(name=name, value=value):
                result = self.session.run_script([], **{name: value})
                self.assertEqual(result.returncode, 255, result.stderr)
                line, = result.stderr.splitlines()
                self.assertTrue(line.startswith('%s="%s" cannot be used: give %s' % (name, value, form)), line)
                self.assertEqual(os.listdir(self.session.user), ["settings.xml"])

    def test_settings_of_another_version(self):
        for version in ("<settings_version>7100</settings_version>", ""):
            with self.subTest(version=version):
                self.session.close()
                self.session = AmbrelSession()
                self.program_folder()
                self.session.write_settings(
                    default_settings().replace("<settings_version>7101</settings_version>", version))
                started = time.monotonic()
                result = self.session.run_script(["dump " + self.session.path("version.json"), "key Return"])
                self.assertLess(time.monotonic() - started, 30)
                self.assertEqual(result.returncode, 255)
                screen, = self.session.dump("version.json")["screens"]
                page, = screen["pages"]
                self.assertEqual((screen["template"], page["template"], page["title"]), (101, 86, "Warning"))
                self.assertEqual((screen["icons"]["1006"], screen["icons"]["1008"]), (None, 150))
                windows = self.session.dump("version.json")["windows"]
                self.assertEqual([find_control(windows, i)["enabled"] for i in (1007, 1006, 1008)],
                                 [False, False, True])
                self.assertEqual(find_control(windows, 1078)["text"],
                                 "The settings are not compatible with this version.\n" +
                                 self.session.settings_path() + "\n\nStarted with --default, the program begins "
                                 "with the default settings: it moves last_pts.nn2.xml, odometer.xml, settings.xml, "
                                 "vehicles.xml and ambrel.log.txt from this folder into its folder ConfigBackup, "
                                 "keeping older copies there numbered.")
                self.assertTrue(any("settings not compatible" in line for line in self.errors()))

    def test_missing_libraries(self):
        for missing, text in ((("gfxVGA",), "cannot load the graphics library"),
                              (("localisation.strings", "localisation.qmm"), "cannot load the localisation library")):
            with self.subTest(missing=missing):
                self.session.close()
                self.session = AmbrelSession()
                self.program_folder(leave_out=missing)
                self.session.write_settings()
                result, _ = self.start()
                self.assertEqual(result.returncode, 255)
                self.assertTrue(any(text in line for line in self.errors()), self.errors())

    def test_missing_map_style(self):
        atlas = self.session.path("atlas.xml")
        missing = self.session.path("no_style.xml")
        with open(os.path.join(SAMPLE, "atlas.xml"), encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"<mpv_map_vga>[^<]*</mpv_map_vga>", "<mpv_map_vga>%s</mpv_map_vga>" % missing, text)
        with open(atlas, "w", encoding="utf-8") as f:
            f.write(text)
        self.program_folder(atlas=atlas)
        self.session.write_settings()
        result, seconds = self.start()
        self.assertEqual(result.returncode, 255)
        self.assertLess(seconds, 10)
        pattern = (r"Exception nolt::exception& e caught: src/program/.*message:'brastovel exception: "
                   r"Can't open file '%s''" % re.escape(missing))
        self.assertTrue(any(re.fullmatch(pattern, line) for line in self.errors()), self.errors())

    def test_second_start_raises_the_first(self):
        self.session.write_settings()
        driver = SocketDriver(self.session)
        try:
            self.assertEqual(driver.send("idle"), "ok")
            before = self.session.log_lines()
            # Bounded generously: a sanitizer build starts slowly on a busy machine.
            second = subprocess.run([AMBREL], env=self.session.env(), capture_output=True, text=True, timeout=120)
            self.assertEqual(second.returncode, 0)
            self.assertEqual(self.session.log_lines(), before)
            self.assertEqual(self.session.dump_now(driver)["raises"], 1)
        finally:
            _, status = driver.finish()
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
