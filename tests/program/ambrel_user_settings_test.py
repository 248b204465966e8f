"""The user's settings across versions, damage and failures, each case in
a per-user folder of its own: a file of an earlier build gains the keys of
the shipped defaults; a file that cannot be read stops the start with a
message and stays as it is until --default moves it aside, where a second
--default keeps the first one's backup; a failed save at
exit keeps the others; choices of the settings screens survive a kill; a
per-user folder that cannot be written (a full disk too), or a settings
file that cannot be made, is named with the reason, and nothing lands in
the working folder instead; an empty required key is named."""
import os
import re
import signal
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from ambrel_language_test import write_language
from ambrel_menus_test import MenuSteps, texts
from ambrel_session import DEFAULT_SETTINGS, AmbrelSession, SocketDriver, default_settings, find_control, row_point
from ambrel_settings_test import AUSTRIA, atlas_copy
from driver_session import private_mounts

WARNING, NOT_COMPATIBLE, UNREADABLE, START_AFRESH, FOLDER_NOT_WRITABLE = 227, 385, 490, 491, 492
SETTINGS_NOT_WRITABLE, EMPTY_KEY = 495, 496
MESSAGE = 1078


def default_keys():
    """Each element path of the shipped defaults with how often it occurs
    there and the text of its first occurrence."""
    keys = {}

    def walk(element, path):
        for child in element:
            child_path = path + "/" + child.tag
            count, text = keys.get(child_path, (0, (child.text or "").strip()))
            keys[child_path] = (count + 1, text)
            walk(child, child_path)

    root = ElementTree.parse(DEFAULT_SETTINGS).getroot()
    walk(root, "/" + root.tag)
    return keys


def xmllint(path, expression):
    return subprocess.run(["xmllint", "--xpath", expression, path], capture_output=True, text=True,
                          check=True).stdout.rstrip("\n")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def without_dac_override():
    """The command prefix under which even root meets the permission bits."""
    return ["setpriv", "--bounding-set", "-dac_override,-dac_read_search"] if os.geteuid() == 0 else []


class UserSettingsCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.texts = texts()

    def setUp(self):
        self.session = AmbrelSession()

    def tearDown(self):
        self.session.close()

    def new_session(self):
        self.session.close()
        self.session = AmbrelSession()

    def message(self, dump):
        """The title and text of the one message screen of a dump."""
        screen, = dump["screens"]
        page, = screen["pages"]
        self.assertEqual(page["template"], 86)
        return page["title"], find_control(dump["windows"], MESSAGE)["text"]


class EarlierBuildTest(UserSettingsCase):
    def test_a_file_without_the_newer_groups_gains_them_and_keeps_its_values(self):
        text = re.sub(r"<(NAV|GPS|TMC)>.*?</\1>", "", default_settings())
        text = text.replace("<unitsystem>metric</unitsystem>", "<unitsystem>imperial</unitsystem>")
        self.assertNotIn("<NAV>", text)
        self.session.write_settings(text)
        result = self.session.run_script(["dump " + self.session.path("d.json")])
        self.assertEqual(result.returncode, 0, result.stderr)
        dump = self.session.dump("d.json")
        self.assertEqual(dump.get("screens", []), [])
        self.assertEqual(len([s for s in dump["aurora"]["sprites"] if s["eventMode"] == 243]), 1)
        saved = self.session.settings_path()
        for path, (count, value) in default_keys().items():
            self.assertGreaterEqual(int(float(xmllint(saved, "count(%s)" % path))), count, path)
            if re.match(r"/settings/(NAV|GPS|TMC)/", path) and value:
                self.assertEqual(xmllint(saved, "string(%s)" % path), value, path)
        self.assertEqual(xmllint(saved, "string(/settings/APP/unitsystem)"), "imperial")
        self.assertEqual(xmllint(saved, "string(/settings/APP/warn_drivers)"), "no")


class UnreadableSettingsTest(UserSettingsCase):
    def test_the_file_stays_and_default_starts_afresh(self):
        valid = default_settings().encode("utf-8")
        rows = [
            ("not XML", b"These are no settings.\n", UNREADABLE),
            ("cut short", valid[:700], UNREADABLE),
            ("empty", b"", UNREADABLE),
            ("no settings root", b'<?xml version="1.0" encoding="utf-8"?>\n<odometer><total>3</total></odometer>\n',
             UNREADABLE),
            ("an attribute without a name", re.sub(rb"<settings\b[^>]*>", b'<settings "=s>', valid, count=1),
             UNREADABLE),
            # A declaration holds the rest of the document: inside an element
            # it would take in what is saved after it, and no end tag
            # closes one.
            ("a declaration closed by an end tag", valid.replace(b"<APP>", b"<APP><?d></d>", 1), UNREADABLE),
            ("another version", valid.replace(b"<settings_version>7101<", b"<settings_version>7100<"),
             NOT_COMPATIBLE),
        ]
        for name, content, lead in rows:
            with self.subTest(name):
                self.new_session()
                self.session.write_settings("")
                path = self.session.settings_path()
                with open(path, "wb") as f:
                    f.write(content)
                started = time.monotonic()
                result = self.session.run_script(["dump " + self.session.path("m.json"), "key Return"])
                self.assertLess(time.monotonic() - started, 30)
                self.assertEqual(result.returncode, 255, result.stderr)
                self.assertEqual(self.message(self.session.dump("m.json")),
                                 (self.texts[WARNING],
                                  self.texts[lead] + "\n" + path + "\n\n" + self.texts[START_AFRESH]))
                self.assertEqual(read_bytes(path), content)
                told = [line for line in self.session.log_lines() if line.startswith("ERR") and path in line]
                self.assertEqual(len(told), 1, self.session.log_lines())
                self.assertIn("--default", told[0])
                self.assertIn(path, result.stderr)
                self.assertIn("--default", result.stderr)

                again = self.session.run_script(["key Return", "dump " + self.session.path("d.json")],
                                                args=["--default"])
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertEqual(self.session.dump("d.json").get("screens", []), [])
                self.assertEqual(read_bytes(os.path.join(self.session.user, "ConfigBackup", "settings.xml")),
                                 content)
                self.assertEqual(xmllint(path, "string(/settings/settings_version)"), "7101")


class SecondResetTest(UserSettingsCase):
    def test_a_second_default_keeps_the_first_backup(self):
        odometer = os.path.join(self.session.user, "odometer.xml")
        for business in ("1234500", "777"):
            self.session.write_settings()
            with open(odometer, "w") as f:
                f.write('<?xml version="1.0" encoding="utf-8"?>\n<odometer><distance><private>0</private>'
                        '<business>%s</business><total>%s</total></distance></odometer>\n' % (business, business))
            # The fresh settings warn the driver once: Return answers.
            done = self.session.run_script(["key Return"], args=["--default"])
            self.assertEqual(done.returncode, 0, done.stderr)
        backup = os.path.join(self.session.user, "ConfigBackup")
        self.assertEqual([xmllint(os.path.join(backup, name), "string(/odometer/distance/business)")
                          for name in ("odometer.xml", "odometer.1.xml")], ["777", "1234500"])
        self.assertEqual([xmllint(os.path.join(backup, name), "string(/settings/settings_version)")
                          for name in ("settings.xml", "settings.1.xml")], ["7101", "7101"])


class FailedSaveTest(UserSettingsCase):
    def test_a_failed_step_keeps_the_others(self):
        self.session.write_settings()
        settings = self.session.settings_path()
        odometer = os.path.join(self.session.user, "odometer.xml")
        os.makedirs(odometer)
        driver = SocketDriver(self.session)
        try:
            self.assertEqual(driver.send("idle"), "ok")
            x = xmllint(settings, "string(/settings/APP/x)")
            # The map moves right (a bound key).
            for line in ("key 39", "key 39"):
                self.assertEqual(driver.send(line), "ok", line)
            os.utime(settings, (1, 1))
            logged = len(self.session.log_lines())
        finally:
            lines, status = driver.finish()
        self.assertEqual(status, 1, driver.errors)
        self.assertGreater(os.stat(settings).st_mtime, 1)
        self.assertNotEqual(xmllint(settings, "string(/settings/APP/x)"), x)
        told = [line for line in self.session.log_lines()[logged:] if line.startswith("ERR") and odometer in line]
        self.assertEqual(len(told), 1, self.session.log_lines()[logged:])
        self.assertIn("Is a directory", told[0])
        self.assertTrue(os.path.isdir(odometer))


class ChoicesKeptTest(MenuSteps, UserSettingsCase):
    def setUp(self):
        super().setUp()
        self.driver = None

    def tearDown(self):
        if self.driver is not None and self.driver.process.poll() is None:
            self.driver.process.kill()
            self.driver.process.communicate(timeout=20)
        super().tearDown()

    def tap_row(self, info, n, command="tap"):
        self.send("%s %d %d" % ((command,) + row_point(info, n)), "wait 600")

    def test_language_and_regions_survive_a_kill(self):
        folder = self.session.use_program_folder()
        write_language(folder, "de", "2.0.0")
        empty = self.session.path("austria")
        os.makedirs(empty)
        languages = "<language><id>en</id><name>English</name></language>" \
                    "<language><id>de</id><name>Deutsch</name></language>"
        atlas = atlas_copy(self.session, lambda text: re.sub(
            r"<language>.*?</language>", languages,
            text.replace("</sheet></sheet></atlas>", "</sheet>%s</sheet></atlas>" % (AUSTRIA % empty)), count=1))
        self.session.use_program_folder(atlas=atlas)
        self.session.write_settings()
        self.driver = SocketDriver(self.session)
        self.open_menu(2)
        self.tap_item(125)
        self.tap_item(340)
        self.tap_item(341)
        info = self.dump()["lists"][0]
        self.assertEqual([r["key"] for r in info["rows"]], ["locale_default", "en", "de"])
        self.tap_row(info, 3)
        self.tap_control(1008)
        self.tap_control(1008)
        self.tap_control(1006)
        self.tap_item(359)
        info, = self.dump()["lists"]
        self.tap_row(info, 1, "dbl")
        self.tap_control(1008)
        # The region screen's message is still open: ignition off.
        self.driver.process.send_signal(signal.SIGKILL)
        self.driver.process.communicate(timeout=20)
        self.driver.sock.close()
        settings = self.session.settings_path()
        self.assertEqual(xmllint(settings, "string(/settings/APP/language)"), "de")
        self.assertEqual(xmllint(settings, "string(/settings/APP/selected_regions)"), "switzerland_ta")
        os.remove(self.driver.path)
        result = self.session.run_script(["dump " + self.session.path("d.json")])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(self.session.dump("d.json")["application"]["version"].endswith("loc.2.0.0)"))


class UserFolderTest(UserSettingsCase):
    def start_refused(self, prefix=()):
        """Starts from a program folder of the session's own (where the log
        goes when there is no per-user folder) and answers the run and the
        message screen's title and text."""
        self.session.use_program_folder()
        script = self.session.path("script.txt")
        with open(script, "w") as f:
            f.write("dump %s\nkey Return\nquit\n" % self.session.path("m.json"))
        result = subprocess.run([*prefix, self.session.program], env=self.session.env(AMBREL_TEST_SCRIPT=script),
                                capture_output=True, text=True, timeout=30, cwd=self.session.folder)
        self.assertEqual(result.returncode, 255, result.stderr)
        self.assertEqual(sorted(os.listdir(self.session.folder)), ["config", "m.json", "program", "runtime",
                                                                   "script.txt"])
        return result, self.message(self.session.dump("m.json"))

    def test_a_read_only_folder_is_named(self):
        self.session.write_settings()
        before = read_bytes(self.session.settings_path())
        os.chmod(self.session.user, 0o500)
        try:
            result, message = self.start_refused(without_dac_override())
        finally:
            os.chmod(self.session.user, 0o700)
        folder = self.session.user + "/"
        self.assertEqual(message, (self.texts[WARNING], self.texts[FOLDER_NOT_WRITABLE] + "\n" + folder +
                                   " (Permission denied)"))
        self.assertIn(folder, result.stderr)
        self.assertEqual(sorted(os.listdir(self.session.user)), ["settings.xml"])
        self.assertEqual(read_bytes(self.session.settings_path()), before)

    def test_a_folder_that_cannot_be_made_is_named(self):
        # A plain file stands where the folder would go.
        with open(self.session.path("config/Ambrel"), "w"):
            pass
        result, message = self.start_refused()
        self.assertEqual(message, (self.texts[WARNING], self.texts[FOLDER_NOT_WRITABLE] + "\n" + self.session.user
                                   + "/ (File exists)"))
        self.assertIn(self.session.user, result.stderr)

    def test_a_full_disk_is_named(self):
        # The configuration folder is a small file system of its own, filled
        # up: an empty file can still be made there, nothing can be written.
        mounts = private_mounts()
        if mounts is None:
            self.skipTest("no private mount namespace here")
        fill = 'mount -t tmpfs -o size=64k none "$1" && (dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null; true) ' \
               '&& shift && exec "$@"'
        result, message = self.start_refused([*mounts, "sh", "-c", fill, "sh", self.session.path("config")])
        folder = self.session.user + "/"
        self.assertEqual(message, (self.texts[WARNING], self.texts[FOLDER_NOT_WRITABLE] + "\n" + folder +
                                   " (No space left on device)"))
        self.assertIn(folder, result.stderr)

    def test_a_folder_in_the_settings_file_place_is_named(self):
        os.makedirs(self.session.settings_path())
        result, message = self.start_refused()
        path = self.session.settings_path()
        self.assertEqual(message, (self.texts[WARNING], self.texts[SETTINGS_NOT_WRITABLE] + "\n" + path +
                                   " (a folder stands in its place)"))
        self.assertIn(path, result.stderr)
        self.assertEqual(os.listdir(path), [])


class EmptyRequiredKeyTest(UserSettingsCase):
    def test_the_key_and_default_are_named(self):
        for key in ("autozoom", "vehicle_type", "mode"):
            with self.subTest(key):
                self.new_session()
                settings = re.sub(r"<%s>[^<]*</%s>" % (key, key), "<%s></%s>" % (key, key), default_settings(),
                                  count=1)
                self.assertIn("<%s></%s>" % (key, key), settings)
                self.session.write_settings(settings)
                result = self.session.run_script(["dump " + self.session.path("m.json"), "key Return"])
                self.assertEqual(result.returncode, 255, result.stderr)
                path = self.session.settings_path()
                self.assertEqual(self.message(self.session.dump("m.json")),
                                 (self.texts[WARNING],
                                  self.texts[UNREADABLE] + "\n" + path + "\n" + self.texts[EMPTY_KEY] + " /NAV/" +
                                  key + "\n\n" + self.texts[START_AFRESH]))
                self.assertIn("/NAV/" + key, result.stderr)
                self.assertIn("--default", result.stderr)
                with open(path) as f:
                    self.assertEqual(f.read(), settings)


if __name__ == "__main__":
    unittest.main()
