"""The map info bubble in the running program: the point-information mode
chosen in the mode column, a tap on the centre of the map lists the objects
drawn there. Centred on the sample's Agip station the POI comes first as the
"L" lookup table names it, the rows unique; centred inside a forest away
from every line and icon (picked by python over the OSM extract) the one
row says that nothing is here."""
import math
import os
import sys
import unittest

from ambrel_session import AmbrelSession, SocketDriver, default_settings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atlas"))
import osm_census  # noqa: E402

STRINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "lang", "en.strings")
OSM = os.environ.get("AMBREL_SAMPLE_OSM", "")
CENTRED = "<x>%d</x><y>%d</y><zoom>4000</zoom><warn_drivers>no</warn_drivers>"
AGIP = (34251561, 169723628)
POINT_INFORMATION = 2
AREA_CATEGORIES = (11, 12, 13, 14)
FOREST = 11
# Metres a picked point keeps from every line and icon.
CLEARANCE = 150
# Metres per ms of arc of latitude.
METRES_PER_MS = math.pi / 180.0 * 6380935.276 / 3600000.0


def texts():
    table = {}
    with open(STRINGS, encoding="utf-8") as f:
        for line in f:
            ident, _, text = line.rstrip("\n").partition("\t")
            if ident.isdigit():
                table[int(ident)] = text
    return table


T = texts()


def segment_metres(p, a, b):
    """Distance from p to the segment ab, flattened at p's latitude."""
    k = math.cos(math.radians(p[1] / 3600000.0))
    ax, ay, bx, by = (a[0] - p[0]) * k, a[1] - p[1], (b[0] - p[0]) * k, b[1] - p[1]
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, -(ax * dx + ay * dy) / (dx * dx + dy * dy)))
    return math.hypot(ax + t * dx, ay + t * dy) * METRES_PER_MS


def clear_of(p, lines):
    return all(segment_metres(p, pts[n], pts[min(n + 1, len(pts) - 1)]) >= CLEARANCE
               for pts in lines for n in range(len(pts)))


def forest_point():
    """A point inside a forest way, outside every other area and at least
    CLEARANCE metres from every line and icon of the extract."""
    census = osm_census.census(OSM)
    lines = [pts for (category, _), elements in census.items() if category not in AREA_CATEGORIES
             for _, pts in elements]
    others = [pts + pts[:1] for (category, _), elements in census.items()
              if category in AREA_CATEGORIES and category != FOREST for _, pts in elements]
    forests = sorted((pts + pts[:1] for (category, _), elements in census.items() if category == FOREST
                      for ident, pts in elements if ident.startswith("way:")), key=len, reverse=True)
    for ring in forests:
        xs, ys = [p[0] for p in ring], [p[1] for p in ring]
        for i in range(1, 10):
            for j in range(1, 10):
                p = (min(xs) + (max(xs) - min(xs)) * i // 10, min(ys) + (max(ys) - min(ys)) * j // 10)
                if not osm_census.even_odd(p, ring) or any(osm_census.even_odd(p, o) for o in others):
                    continue
                if clear_of(p, lines):
                    return p
    raise AssertionError("no forest point clear of lines and icons")


class BubbleTest(unittest.TestCase):
    def start(self, at):
        session = AmbrelSession()
        self.addCleanup(session.close)
        session.write_settings(default_settings(CENTRED % at))
        driver = SocketDriver(session)
        self.addCleanup(driver.finish)
        return session, driver

    def tap_centre(self, session, driver):
        """Chooses the point-information mode, taps the centre and answers
        the bubble's title and rows (text, key)."""
        for line in ("tap 680 360", "wait 300", "tap 680 200", "wait 300"):
            self.assertEqual(driver.send(line), "ok", line)
        self.assertEqual(session.dump_now(driver)["mapScreen"]["mode"], POINT_INFORMATION)
        self.assertEqual(driver.send("tap 400 240"), "ok")
        dump = session.dump_now(driver)
        screen = dump["screens"][-1]
        listing = dump["lists"][-1]
        self.assertTrue(listing["tall"])
        return screen["pages"][screen["current"]]["title"], [(row["text"], row["key"]) for row in listing["rows"]]

    def test_agip_comes_first_and_rows_are_unique(self):
        title, rows = self.tap_centre(*self.start(AGIP))
        self.assertEqual(title, T[209])
        self.assertEqual(rows[0], ("Agip; Point of interest", "0"))
        self.assertEqual(len(rows), len(set(text for text, _ in rows)))
        self.assertEqual([key for _, key in rows], [str(i) for i in range(len(rows))])

    def test_nothing_inside_a_forest(self):
        _, rows = self.tap_centre(*self.start(forest_point()))
        self.assertEqual(rows, [(T[302], "")])


if __name__ == "__main__":
    unittest.main()
