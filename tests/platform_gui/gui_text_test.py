"""Text extents against FreeType's own advances (python3-freetype)."""
import unittest

import freetype

from plat_demo_session import Session

FONTS = "/usr/share/fonts/truetype/dejavu/"


def expected_width(text, height, bold):
    face = freetype.Face(FONTS + ("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"))
    a, d = face.ascender, -face.descender
    size = (height * 64 * face.units_per_EM + (a + d) // 2) // (a + d)
    face.set_char_size(0, size, 72, 72)
    width = 0
    for c in text:
        face.load_char(c)
        width += face.glyph.advance.x // 64
    return width


class TextTest(unittest.TestCase):
    def test_extents_match_freetype(self):
        cases = [(text, height, weight) for text in ("TEXT", "Ambrel 123", "Wàçé")
                 for height in (16, 26, 32, 64) for weight in (400, 700)]
        session = Session()
        try:
            log, status, err = session.run([f"extent {h} {w} {t}" for t, h, w in cases])
        finally:
            session.close()
        self.assertEqual(status, 0, err)
        extents = [line for line in log if line.startswith("EXTENT")]
        self.assertEqual(len(extents), len(cases))
        for (text, height, weight), line in zip(cases, extents):
            with self.subTest(text=text, height=height, weight=weight):
                self.assertEqual(line, f"EXTENT {expected_width(text, height, weight >= 600)} {height}")
        self.assertEqual(expected_width("TEXT", 32, False), 70)
        self.assertEqual(expected_width("TEXT", 32, True), 75)


if __name__ == "__main__":
    unittest.main()
