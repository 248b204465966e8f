"""The architecture page keeps to the tree: its picture is what the layer
script prints from the build's links, and every file it names exists."""

import os
import re
import subprocess
import unittest

SOURCE = os.environ["AMBREL_SOURCE_DIR"]
PAGE = os.path.join(SOURCE, "doc/architecture.md")
BEGIN = "<!-- rows: the output of scripts/check-layers --rows -->"
END = "<!-- end of rows -->"


def page():
    with open(PAGE, encoding="utf-8") as file:
        return file.read()


class ArchitecturePageTest(unittest.TestCase):
    def test_the_picture_is_what_the_layer_script_prints(self):
        text = page()
        self.assertIn(BEGIN, text)
        drawn = text.split(BEGIN, 1)[1].split(END, 1)[0].strip("\n").splitlines()
        result = subprocess.run(["bash", os.path.join(SOURCE, "scripts/check-layers"), "--rows"],
                                capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(drawn, result.stdout.rstrip("\n").splitlines())

    def test_every_file_it_names_exists(self):
        named = set(re.findall(r"`((?:src|tools|tie_driver)/[^`\s]+)`", page()))
        named |= {os.path.join("src", path) for path in
                  re.findall(r"\(`((?:[a-z_]+/)+[A-Za-z_]+\.h)`", page())
                  if not path.startswith(("src/", "tools/", "tie_driver/"))}
        self.assertGreater(len(named), 50)
        missing = sorted(path for path in named if not os.path.exists(os.path.join(SOURCE, path)))
        self.assertEqual(missing, [])


if __name__ == "__main__":
    unittest.main()
