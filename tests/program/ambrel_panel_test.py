"""The navigation panel on screen shows the fix the program is at: over 50
replayed fixes of the drive from Vaduz towards Malbun (a fix every 2 s at
50 km/h, tools/fixtures/mknmea.py `drive` over the route's geometry), the
distance the navigation dump gives after each fix is the distance drawn in
the presented frame (the driver's snap).

The oracle draws the expected text itself: the distance written as the
panel writes it (whole metres below 500 m, kilometres with one decimal
while that reads below 10, whole kilometres beyond; the number in the
large digits, the unit under it in the small letters), glyph by glyph from
the skin's glyph strips (their PNG and "glyph-x" edges read with PIL). The panel lies over
the map at opacity 192 on a black ground, so in the frame a glyph's white
pixels are bright and everything else is dark: the bright pixels of the
distance's area must be exactly the glyphs' white pixels."""
import functools
import os
import unittest

from PIL import Image

import ambrel_guidance_test as guidance
from ambrel_navigation_test import FIND_ROUTE, NAVIGATE, Program, VaduzMalbunCase
from ambrel_session import PROGRAM_DIR

# The glyph strips of the large digits and of the small letters (ISO 8859-1)
# in the 800 x 480 skin, and the glyphs of a strip: 0x20-0x7E, 0xA1-0xFF.
DIGITS_STRIP, LETTERS_STRIP = 144, 142
GLYPHS = [chr(c) for c in list(range(0x20, 0x7F)) + list(range(0xA1, 0x100))]
# On the panel (1 unit = 2 pixels at 96 dpi): the number's top left, the
# unit right under the number, and the distance's area (left of the panes,
# between the panel's black ground's top and the street name).
NUMBER_AT = (200, 112)
AREA = (200, 100, 620, 200)
UNKNOWN = 4294967295
FIXES = 50


def distance_text(metres):
    """(number, unit) as the panel writes a distance; None for none."""
    if metres == UNKNOWN or metres < 1:
        return None
    if metres < 500:
        return "%d" % metres, "m"
    km = "%.1f" % (metres / 1000)
    return (km if km.index(".") < 2 else "%.0f" % (metres / 1000)), "km"


@functools.cache
def strip(image_id):
    return Strip(image_id)


class Strip:
    """A glyph strip of the program folder's 800 x 480 skin."""

    def __init__(self, image_id):
        image = Image.open(os.path.join(PROGRAM_DIR, "gfxVGA", "png", "%d.png" % image_id))
        edges = [int(x) for x in image.info["glyph-x"].split()]
        self.pixels = image.convert("RGBA").load()
        self.height = image.height
        self.spans = {c: (edges[i], edges[i + 1]) for i, c in enumerate(GLYPHS)}

    def draw(self, canvas, text, x, y):
        """Draws `text` from (x, y) into `canvas` (point -> white or not):
        each glyph pixel but the transparent ones covers what was there."""
        for c in text:
            left, right = self.spans[c]
            for gx in range(left, right):
                for gy in range(self.height):
                    pixel = self.pixels[gx, gy]
                    if pixel[3]:
                        canvas[x + gx - left, y + gy] = pixel == (255, 255, 255, 255)
            x += right - left


class PanelOnScreenTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
                          "<pane1>DST</pane1><pane2>TTA</pane2>")

    def expected(self, metres, origin):
        """The bright points of the distance's area on screen."""
        text = distance_text(metres)
        if text is None:
            return set()
        digits, letters = strip(DIGITS_STRIP), strip(LETTERS_STRIP)
        x, y = origin[0] + NUMBER_AT[0], origin[1] + NUMBER_AT[1]
        canvas = {}
        digits.draw(canvas, text[0], x, y)
        letters.draw(canvas, text[1], x, y + digits.height)
        return {point for point, white in canvas.items() if white}

    @staticmethod
    def bright(png, origin):
        image = Image.open(png).convert("RGB")
        pixels = image.load()
        left, top, right, bottom = AREA
        return {(x, y) for x in range(origin[0] + left, origin[0] + right)
                for y in range(origin[1] + top, origin[1] + bottom) if min(pixels[x, y]) >= 128}

    def test_drawn_distance_is_the_dumped_one_after_each_fix(self):
        program = PanelOnScreenTest.program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        log, fixes = guidance.drive_file(self.session, program, "panel", 1500, 50, 2)
        self.assertGreater(fixes, FIXES)
        program.send("gps-replay " + log)
        program.menu_item(NAVIGATE)
        shown = []
        png = self.session.path("frame.png")
        for fix in range(FIXES):
            program.send("wait 2000")
            dump = program.dump()
            panel, = [s for s in dump["aurora"]["sprites"] if s["z"] == 149]
            self.assertEqual((panel["visible"], panel["opacity"]), (True, 192), fix)
            origin = panel["position"]
            metres = dump["navigation"]["record"]["distance"]
            program.send("snap " + png)
            drawn = self.bright(png, origin)
            expected = self.expected(metres, origin)
            self.assertEqual(drawn, expected, (fix, metres, len(drawn ^ expected)))
            shown.append(distance_text(metres))
        # The drive shows distances, and they change from fix to fix.
        self.assertGreater(sum(1 for text in shown if text), FIXES * 3 // 4, shown)
        self.assertGreater(sum(1 for a, b in zip(shown, shown[1:]) if a and b and a != b), FIXES // 2, shown)


if __name__ == "__main__":
    unittest.main()
