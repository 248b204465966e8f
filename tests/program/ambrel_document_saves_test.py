"""Saving the per-user documents: a save killed between creating its
temporary file and renaming it over its document leaves the documents as they
were,
and the next start removes the temporary; settings nested 20,000 elements
deep are saved at about their own size; and a save that fails while the log
takes nothing more (it is /dev/full here) is told on standard error, once,
with its reason."""
import glob
import os
import subprocess
import unittest

from ambrel_session import AmbrelSession, default_settings


def read(path):
    with open(path, "rb") as f:
        return f.read()


class DocumentSavesTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()

    def tearDown(self):
        self.session.close()

    def temporaries(self):
        return sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.session.user, "*.tmp*")))

    def test_a_save_killed_before_its_rename_leaves_no_temporary(self):
        self.session.write_settings()
        result = self.session.run_script([])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.temporaries(), [])

        # strace kills the program as it renames the first temporary over
        # its document (the exit's first save), before the rename is made.
        documents = {name: read(os.path.join(self.session.user, name))
                     for name in os.listdir(self.session.user) if name.endswith(".xml")}
        script = self.session.path("script.txt")
        killed = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
                                 "-e", "inject=rename,renameat,renameat2:error=EIO:signal=SIGKILL:when=1",
                                 self.session.program],
                                env=self.session.env(AMBREL_TEST_SCRIPT=script, ASAN_OPTIONS="detect_leaks=0"),
                                capture_output=True, text=True, timeout=120, cwd=self.session.folder)
        self.assertEqual(killed.returncode, -9, killed.stderr)
        left = self.temporaries()
        self.assertEqual(len(left), 1, left)
        document = left[0][:left[0].rindex(".tmp")]
        self.assertIn(document, documents)
        for name, content in documents.items():
            self.assertEqual(read(os.path.join(self.session.user, name)), content, name)

        result = self.session.run_script([])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.temporaries(), [])
        removed = [line for line in self.session.log_lines() if line.startswith("INF") and left[0] in line]
        self.assertEqual(len(removed), 1, self.session.log_lines())

    def test_deeply_nested_settings_save_at_about_their_size(self):
        depth = 20000
        nested = "<deep>" + "<e>" * depth + "</e>" * depth + "</deep>"
        self.session.write_settings(default_settings("<warn_drivers>no</warn_drivers>" + nested))
        settings = self.session.settings_path()
        before = os.path.getsize(settings)
        result = self.session.run_script([])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertLess(os.path.getsize(settings), 2 * before)
        with open(settings, encoding="utf-8-sig") as f:
            text = f.read()
        self.assertEqual((text.count("<e>"), text.count("</e>")), (depth, depth))

    def test_a_failed_save_is_told_on_standard_error_when_the_log_is_full(self):
        self.session.write_settings()
        os.symlink("/dev/full", os.path.join(self.session.user, "ambrel.log.txt"))
        odometer = os.path.join(self.session.user, "odometer.xml")
        os.makedirs(odometer)
        result = self.session.run_script([])
        self.assertEqual(result.returncode, 1, result.stderr)
        told = [line for line in result.stderr.splitlines()
                if line.startswith("ERR") and "Can't save file '%s'" % odometer in line]
        self.assertEqual(len(told), 1, result.stderr)
        self.assertIn("Is a directory", told[0])


if __name__ == "__main__":
    unittest.main()
