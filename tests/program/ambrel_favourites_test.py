"""The favourites browser of the running program over tables written by
mkttr.py: a table that cannot be read is told once per run and keeps its
copy in backup/ (the message says when there is none), its group name stays
taken and adding it says so, and group names that would make hidden files
are refused with their message. The browser is opened through the driver's
"operation 17"."""
import json
import os
import subprocess
import unittest

from ambrel_session import AMBREL_DEV, AmbrelSession, SocketDriver, all_windows, centre, string_table

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MKTTR = os.path.join(ROOT, "tools", "fixtures", "mkttr.py")
T = string_table(os.path.join(ROOT, "data", "lang", "en.strings"))
WARNING, UNREADABLE, NAME_REFUSED, UNREADABLE_UNCOPIED, NAME_TAKEN = 227, 444, 445, 447, 501
FAVOURITES, ADD_GROUP = 132, 405
MESSAGE = 1078
OK, CLOSE = 1008, 1006


class FavouritesScreenTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()
        self.session.write_settings()
        self.folder = os.path.join(self.session.user, "favourites")
        os.makedirs(self.folder)
        self.write_table("home.ttr", "Home", [["Garden", 1, 2], ["Kitchen", 3, 4], ["Garage", 5, 6]])
        self.write_table("work.ttr", "Work", [["Desk", 7, 8]])
        self.driver = None

    def tearDown(self):
        self.session.close(self.driver)

    def write_table(self, name, group, places):
        description = {"user_name": group, "rows": places,
                       "columns": [{"name": "name", "type": 14, "flags": 8}, {"name": "lat", "type": 6},
                                   {"name": "lon", "type": 6}]}
        subprocess.run(["/usr/bin/python3", MKTTR, os.path.join(self.folder, name)], input=json.dumps(description),
                       capture_output=True, text=True, check=True)

    def read(self, *names):
        with open(os.path.join(self.folder, *names), "rb") as f:
            return f.read()

    def start(self):
        """Starts the program, first ending the running one."""
        self.stop()
        self.driver = SocketDriver(self.session)

    def stop(self):
        if self.driver is None:
            return
        lines, status = self.driver.finish()
        self.assertEqual(status, 0, lines)
        # The next start opens its driver socket anew.
        os.remove(self.driver.path)
        self.driver = None

    def send(self, line):
        self.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        return self.session.dump_now(self.driver)

    def page(self):
        screen = self.dump()["screens"][-1]
        return screen["pages"][screen["current"]]

    def title(self):
        return self.page()["title"]

    def front_control(self, control_id):
        """The shown control of the newest screen's host window."""
        dump = self.dump()
        hosts = [w for w in dump["windows"] if w["class"] == "#32770" and w["visible"]]
        host = max(hosts, key=lambda w: w["handle"])
        return [w for w in all_windows([host]) if w["id"] == control_id and w["visible"]][-1]

    def tap(self, point):
        # Far enough in time from the tap before, which may have been at the
        # same place, not to make a double tap.
        self.send("tap %d %d" % point)
        self.send("wait 1000")

    def tap_control(self, control_id):
        self.tap(centre(self.front_control(control_id)["rect"]))

    def tap_item(self, text_id):
        item, = [i for i in self.page()["items"] if i["text"] == T[text_id]]
        self.tap(centre(item["rect"]))

    def rows(self):
        """The texts of the rows of the front screen's visible list."""
        dump = self.dump()
        window = [w for w in all_windows(dump["windows"]) if w["class"] == "KorvaneListView" and w["visible"]][-1]
        listing = [entry for entry in dump["lists"] if entry["rect"] == window["rect"]][-1]
        return [row["text"] for row in listing["rows"]]

    def test_a_table_that_cannot_be_read_is_told_once_and_keeps_its_backup(self):
        self.start()
        self.stop()
        good = self.read("home.ttr")
        self.assertEqual(self.read("backup", "home.ttr"), good)
        damaged = good[:-40]
        with open(os.path.join(self.folder, "home.ttr"), "wb") as f:
            f.write(damaged)

        self.start()
        self.send("operation 17")
        self.assertEqual(self.title(), T[WARNING])
        self.assertEqual(self.front_control(MESSAGE)["text"], T[UNREADABLE] + "\nhome.ttr")
        self.tap_control(OK)
        self.assertEqual(self.title(), T[FAVOURITES])
        self.assertEqual(self.rows(), ["Work"])
        # The unlisted group's name stays taken, and adding it says so.
        self.add_group("Home", NAME_TAKEN)
        self.assertEqual(self.rows(), ["Work"])
        self.tap_control(CLOSE)
        self.assertEqual(self.dump()["screens"], [])
        # The second opening of the run goes straight to the groups.
        self.send("operation 17")
        self.assertEqual(len(self.dump()["screens"]), 1)
        self.assertEqual(self.title(), T[FAVOURITES])
        self.assertEqual(self.rows(), ["Work"])
        self.stop()
        self.assertEqual(self.read("backup", "home.ttr"), good)
        self.assertEqual(self.read("backup", "work.ttr"), self.read("work.ttr"))
        self.assertEqual(self.read("home.ttr"), damaged)

    def test_a_damaged_latitude_leaves_a_good_copy(self):
        """A latitude changed to another on the earth reads as if true, one
        off the earth makes the table unreadable: after a start and a save,
        a good copy of the table is still on disk either way, and copying it
        back restores the group."""
        self.start()
        self.stop()
        good = self.read("home.ttr")
        for latitude, copy in ((400000000, ("backup", "home.ttr")), (5000000, ("backup", "previous", "home.ttr"))):
            with self.subTest(latitude=latitude):
                self.write_table("home.ttr", "Home", [["Garden", latitude, 2], ["Kitchen", 3, 4], ["Garage", 5, 6]])
                self.start()
                self.send("operation 17")
                if latitude > 324000000:
                    self.tap_control(OK)
                self.add_group("Spare%d" % latitude, None)
                self.tap_control(CLOSE)
                self.stop()
                self.assertEqual(self.read(*copy), good)
                with open(os.path.join(self.folder, "home.ttr"), "wb") as f:
                    f.write(self.read(*copy))
                listed = subprocess.run([AMBREL_DEV, "favourites", "list", self.folder + "/"], capture_output=True,
                                        text=True, check=True).stdout
                self.assertIn("Garden\t2\t1", listed)

    def add_group(self, name, message):
        """Add group with `name`: the warning `message` (a text id), OK; no
        message: the group is added."""
        self.tap_item(ADD_GROUP)
        self.assertEqual(self.title(), T[ADD_GROUP])
        if name:
            self.send("char " + name)
        self.tap_control(OK)
        if message is None:
            self.assertIn(name, self.rows())
            return
        self.assertEqual(self.title(), T[WARNING])
        self.assertEqual(self.front_control(MESSAGE)["text"], T[message])
        self.tap_control(OK)
        self.assertEqual(self.title(), T[FAVOURITES])

    def test_without_a_backup_the_warning_says_there_is_no_copy(self):
        with open(os.path.join(self.folder, "home.ttr"), "r+b") as f:
            f.truncate(len(self.read("home.ttr")) - 40)
        self.start()
        self.send("operation 17")
        self.assertEqual(self.front_control(MESSAGE)["text"], T[UNREADABLE_UNCOPIED] + "\nhome.ttr")
        self.tap_control(OK)
        self.assertEqual(self.rows(), ["Work"])
        self.stop()
        self.assertEqual(os.listdir(os.path.join(self.folder, "backup")), ["work.ttr"])

    def test_names_that_make_hidden_files_are_refused(self):
        self.start()
        self.send("operation 17")
        self.assertEqual(self.rows(), ["Home", "Work"])
        for name in ("", ".", ".."):
            with self.subTest(name=name):
                self.add_group(name, NAME_REFUSED)
                self.assertEqual(self.rows(), ["Home", "Work"])
        self.stop()
        self.assertEqual(sorted(os.listdir(self.folder)), ["backup", "home.ttr", "work.ttr"])


if __name__ == "__main__":
    unittest.main()
