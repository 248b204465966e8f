"""Damaged routing documents in the per-user folder: an empty
last_pts.nn2.xml is moved aside with one warning naming it, and a
destination set afterwards is saved into a fresh one and back at the next
start; a cut disabled_links.xml is moved aside the same way and is not
deleted at exit. A document damaged a second time keeps both damaged
copies. An exit that cannot save the routing points or the avoided roads
(a folder in their place, or a disk that filled during the run) ends with
status 1 and one error naming the file and the reason."""
import os
import shutil
import unittest

import ambrel_navigation_test as navigation
from ambrel_navigation_test import MALBUN, NavigationSession, Program, nav_settings
from driver_session import private_mounts, wait_for

SET_DESTINATION = 3


class DamagedDocumentsTest(unittest.TestCase):
    def setUp(self):
        self.session = NavigationSession()

    def tearDown(self):
        self.session.close()

    def start_at(self, view):
        return navigation.AvoidedRoadsTest.start_at(self, view)

    def warnings_naming(self, name):
        return [w for w in self.session.warnings() if name in w]

    def test_an_empty_routing_points_file_is_started_afresh(self):
        self.session.write_points("")
        program = self.start_at((MALBUN[1], MALBUN[0]))
        navigation.AvoidedRoadsTest.navigation_menu_item(self, program, SET_DESTINATION)
        self.assertEqual([p["type"] for p in program.nav()["routingPoints"]], ["destination"])
        self.assertEqual(program.finish(), 0)
        self.assertEqual(len(self.warnings_naming("last_pts.nn2.xml")), 1, self.session.warnings())
        self.assertTrue(os.path.exists(self.session.points_path() + ".damaged"))
        self.assertEqual(self.session.xpath(self.session.points_path(), "count(/routing_points/default_set/*)"), "1")

        program = self.start_at(None)
        self.assertEqual([p["type"] for p in program.nav()["routingPoints"]], ["destination"])
        self.assertEqual(program.finish(), 0)
        # The new document reads without a warning.
        self.assertEqual(self.warnings_naming("last_pts.nn2.xml"), [])

    def test_a_second_damage_keeps_the_first_copy(self):
        damages = ['<?xml version="1.0"?>\n<routing_points><set><name>Holiday</name>',
                   '<?xml version="1.0"?>\n<routing_points><set><name>Work</name>']
        for damage in damages:
            self.session.write_points(damage)
            program = self.start_at(None)
            self.assertEqual(program.finish(), 0)
        path = self.session.points_path()
        for copy, damage in zip((path + ".damaged", path + ".damaged.2"), damages):
            with open(copy) as f:
                self.assertEqual(f.read(), damage)
        self.assertEqual(len(self.warnings_naming(".damaged.2")), 1, self.session.warnings())

    def write_links(self, rest):
        """The avoided-roads file: one link named Landstrasse, its id and
        the document's end being `rest`. Its path."""
        links = os.path.join(self.session.user, "disabled_links.xml")
        os.makedirs(self.session.user, exist_ok=True)
        with open(links, "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<disabled_links><link><name>Landstrasse</name>'
                    "<id>switzerland_ta,3," + rest)
        return links

    def test_a_cut_avoided_roads_file_is_moved_aside(self):
        links = self.write_links("")
        self.session.write_settings(nav_settings())
        program = Program(self, self.session)
        self.assertEqual(program.nav()["avoided"], [])
        self.assertEqual(program.finish(), 0)
        self.assertEqual(len(self.warnings_naming("disabled_links.xml")), 1, self.session.warnings())
        with open(links + ".damaged") as f:
            self.assertIn("Landstrasse", f.read())

    def errors_naming(self, name):
        return [line for line in self.session.log_lines() if line.startswith("ERR") and name in line]

    def test_an_exit_that_cannot_save_routing_documents_fails(self):
        # A folder left in each document's place while the program runs:
        # the exit's saves cannot put a file there.
        links = self.write_links("4</id></link></disabled_links>\n")
        self.session.write_points(navigation.points_file(navigation.VADUZ, MALBUN))
        self.session.write_settings(nav_settings())
        program = Program(self, self.session)
        self.assertEqual(len(program.nav()["avoided"]), 1)
        for path in (self.session.points_path(), links):
            os.remove(path)
            os.makedirs(os.path.join(path, "kept"))
        self.assertEqual(program.finish(), 1)
        for path in (self.session.points_path(), links):
            told = self.errors_naming("'%s'" % path)
            self.assertEqual(len(told), 1, self.session.log_lines())
            self.assertIn("Is a directory", told[0])
            self.assertEqual(os.listdir(path), ["kept"])

    def test_an_exit_onto_a_disk_that_filled_fails(self):
        # The configuration folder is a small file system of its own, filled
        # while the program runs (when the test makes the marker): the exit's
        # saves find no room, the log still has some in its last page.
        mounts = private_mounts()
        if mounts is None:
            self.skipTest("no private mount namespace here")
        links = self.write_links("4</id></link></disabled_links>\n")
        self.session.write_points(navigation.points_file(navigation.VADUZ, MALBUN))
        self.session.write_settings(nav_settings())
        documents = [self.session.points_path(), links]
        before = []
        for path in documents:
            with open(path) as f:
                before.append(f.read())
        config, staged, marker = self.session.path("config"), self.session.path("staged"), self.session.path("fill")
        shutil.copytree(config, staged)
        fill = ('mount -t tmpfs -o size=4m none "$1" && cp -a "$2"/. "$1"/ || exit 9; folder="$1" mark="$3"; '
                'shift 3; "$@" & pid=$!; while [ ! -e "$mark" ]; do sleep 0.05; done; '
                '(dd if=/dev/zero of="$folder/fill" bs=4k 2>/dev/null; true); : > "$mark.full"; wait $pid; status=$?; '
                'rm "$folder/fill"; cp -a "$folder"/. "$mark.after"; exit $status')
        program_path, self.session.program = self.session.program, mounts[0]
        program = Program(self, self.session, *mounts[1:], "sh", "-c", fill, "sh", config, staged, marker,
                          program_path)
        self.assertEqual(len(program.nav()["avoided"]), 1)
        open(marker, "w").close()
        self.assertTrue(wait_for(lambda: os.path.exists(marker + ".full")))
        self.assertEqual(program.finish(), 1)
        after = os.path.join(marker + ".after", os.path.relpath(self.session.user, config))
        with open(os.path.join(after, "ambrel.log.txt"), encoding="utf-8") as f:
            errors = [line for line in f.read().splitlines() if line.startswith("ERR")]
        for path, text in zip(documents, before):
            told = [line for line in errors if "'%s'" % path in line]
            self.assertEqual(len(told), 1, errors)
            self.assertIn("No space left on device", told[0])
            with open(os.path.join(after, os.path.basename(path))) as f:
                self.assertEqual(f.read(), text)


if __name__ == "__main__":
    unittest.main()
