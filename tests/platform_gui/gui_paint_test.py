"""Snapshots of plat_demo: checked with ImageMagick and pngcheck, and kept in
the picture folder for people to look at."""
import os
import subprocess
import unittest

from plat_demo_session import PICTURES, Session, centre, find


def pixel(png, x, y):
    return subprocess.run(["convert", png, "-alpha", "off", "-format", f"%[pixel:p{{{x},{y}}}]",
                           "info:"], capture_output=True, text=True, check=True).stdout.strip()


def crop(png, rect):
    left, top, right, bottom = rect
    return subprocess.run(["convert", png, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                           "rgba:-"], capture_output=True, check=True).stdout


class PaintTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        os.makedirs(PICTURES, exist_ok=True)

    def tearDown(self):
        self.session.close()

    def test_snapshot_of_dialog_one(self):
        png = os.path.join(PICTURES, "plat_demo_dialog1.png")
        log, status, _ = self.session.run(["char d", f"snap {png}", "dump d.json"])
        self.assertEqual(status, 0)
        size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True,
                              text=True, check=True).stdout
        self.assertEqual(size, "800 480")
        self.assertEqual(pixel(png, 10, 10), "srgb(0,81,132)")
        windows = self.session.dump("d.json")["windows"]
        for control in (1006, 1007, 1008):
            with self.subTest(control=control):
                self.assertEqual(pixel(png, *centre(find(windows, control))), "srgb(255,0,0)")
        self.assertEqual(subprocess.run(["pngcheck", "-q", png]).returncode, 0)

    def test_edits_type_delete_notify_and_mask(self):
        png = os.path.join(PICTURES, "plat_demo_edits.png")
        first, _, _ = self.session.run(["char d", "dump d.json"])
        windows = self.session.dump("d.json")["windows"]
        plain, password, button = (centre(find(windows, i)) for i in (1059, 1060, 1007))
        log, status, _ = self.session.run([
            "char d", "tap {} {}".format(*plain), "char ab", "key 8", "char c", "dump typed.json"])
        self.assertEqual(status, 0)
        edit = find(self.session.dump("typed.json")["windows"], 1059)
        self.assertEqual((edit["text"], edit["selection"]), ("ac", [2, 2]))
        self.assertEqual(log.count("COMMAND 1059 768"), 4)
        # "ab" in the password edit looks exactly like "**" in the plain one.
        log, status, _ = self.session.run([
            "char d", "tap {} {}".format(*password), "char ab", "tap {} {}".format(*plain),
            "char **", "tap {} {}".format(*button), f"snap {png}", "dump masked.json"])
        self.assertEqual(status, 0)
        masked = self.session.dump("masked.json")["windows"]
        self.assertEqual(find(masked, 1060)["text"], "**")
        self.assertEqual(crop(png, find(masked, 1060)["rect"]), crop(png, find(masked, 1059)["rect"]))


if __name__ == "__main__":
    unittest.main()
