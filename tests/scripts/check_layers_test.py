"""The layer check fails on an include against the layers, quoted or angled,
naming the file, the header and both libraries, and on two libraries that
link each other."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

import layers

SOURCE = os.environ["AMBREL_SOURCE_DIR"]


class WrongIncludeTest(unittest.TestCase):
    # (lines added to a render file, the header the fault names): the angled
    # form of one of our headers fails as the quoted form does, while system
    # and library headers beside it stay outside the check.
    CASES = [
        (['#include "screens/AGpsTmcGui.h"'], "src/screens/AGpsTmcGui.h"),
        (["#include <vector>", "#include <SDL.h>", "#include <screens/MapScreen.h>"],
         "src/screens/MapScreen.h"),
    ]

    def test_a_render_file_including_a_screen_header_fails(self):
        render = "src/render/accessor.cc"
        for lines, header in self.CASES:
            with self.subTest(include=lines[-1]), tempfile.TemporaryDirectory() as copy:
                for top in ("src", "tools", "tie_driver"):
                    shutil.copytree(os.path.join(SOURCE, top), os.path.join(copy, top))
                with open(os.path.join(copy, render), "a") as file:
                    file.write("".join(line + "\n" for line in lines))
                result = subprocess.run(["bash", os.path.join(SOURCE, "scripts/check-layers"), copy],
                                        capture_output=True, text=True, timeout=600)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), [
                    f"{render}:{self.last_line(render) + len(lines)}: ambrel_render includes {header}, "
                    "of ambrel_screens, which ambrel_render does not link"])

    @staticmethod
    def last_line(path):
        with open(os.path.join(SOURCE, path)) as file:
            return file.read().count("\n")


class CycleTest(unittest.TestCase):
    """A codemodel written by hand: two libraries that link each other."""

    def write_reply(self, folder, links):
        targets = []
        for name in links:
            file = f"target-{name}.json"
            targets.append({"id": name, "name": name, "jsonFile": file})
            with open(os.path.join(folder, file), "w") as out:
                json.dump({"name": name, "type": "STATIC_LIBRARY",
                           "dependencies": [{"id": other} for other in links[name]],
                           "sources": [{"path": f"src/{name}/a.cc"}], "compileGroups": []}, out)
        with open(os.path.join(folder, "codemodel-v2-1.json"), "w") as out:
            json.dump({"paths": {"source": folder}, "configurations": [{"targets": targets}]}, out)

    def test_libraries_that_link_each_other_are_named(self):
        with tempfile.TemporaryDirectory() as folder:
            self.write_reply(folder, {"low": ["high"], "high": ["low"], "top": ["high"]})
            root, targets = layers.load_codemodel(folder)
            self.assertEqual(layers.Layers(root, targets).cycles(), [("high", "low")])

    def test_a_chain_has_no_cycle(self):
        with tempfile.TemporaryDirectory() as folder:
            self.write_reply(folder, {"low": [], "mid": ["low"], "top": ["mid", "low"]})
            root, targets = layers.load_codemodel(folder)
            self.assertEqual(layers.Layers(root, targets).cycles(), [])


if __name__ == "__main__":
    unittest.main()
