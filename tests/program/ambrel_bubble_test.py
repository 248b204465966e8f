"""The map info bubble and find nearest in the running program: the
point-information mode chosen in the mode column, a tap on the centre of the
map lists the objects drawn there. Centred on the sample's Agip station the
POI comes first as the "L" lookup table names it, the rows unique; Nearest
then walks groups, kinds and results (nearest first, with distances), "any"
skipping the kinds page both ways. Centred inside a forest away from every
line and icon (picked by python over the OSM extract) the one row says that
nothing is here; so it says on an unnamed road away from the others, where
a named road lists its name."""
import functools
import math
import os
import sys
import unittest

from ambrel_menus_test import texts
from ambrel_session import AmbrelSession, SocketDriver, centre, default_settings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atlas"))
import osm_census  # noqa: E402

OSM = os.environ.get("AMBREL_SAMPLE_OSM", "")
# A street's view: the sample style draws points of interest below zoom 2000.
CENTRED = "<x>%d</x><y>%d</y><zoom>1500</zoom><warn_drivers>no</warn_drivers>"
AGIP = (34251561, 169723628)
POINT_INFORMATION = 2
AREA_CATEGORIES = (11, 12, 13, 14)
FOREST = 11
# Metres a picked point keeps from every line and icon.
CLEARANCE = 150
ROAD_CLEARANCE = 40
# Metres per ms of arc of latitude.
METRES_PER_MS = math.pi / 180.0 * 6380935.276 / 3600000.0


T = texts()


def metres_of(text):
    """The metres of a distance text such as "1.23 km" or "450 m"."""
    number, unit = text.split()
    return float(number) * {"m": 1, "km": 1000}[unit]


@functools.lru_cache(maxsize=None)
def extract():
    """The census of the OSM extract, read once."""
    return osm_census.census(OSM)


def same_to_three_digits(shown, metres):
    """Whether a shown distance is `metres` to one unit of the third
    significant digit."""
    unit = 10 ** (math.floor(math.log10(max(metres, 1))) - 2)
    return abs(shown - metres) <= unit


def nearest_fuel(at):
    """The distances of the ten fuel stations (POI kind 1) nearest to `at`
    within 100 km, nearest first: both points flattened at `at`'s latitude,
    rounded down to whole metres."""
    census = extract()
    k = math.cos(math.radians(at[1] / 3600000.0))
    found = sorted(int(math.hypot((p[0] - at[0]) * k, p[1] - at[1]) * METRES_PER_MS)
                   for _, pts in census.get((10, 1), []) for p in pts)
    return [d for d in found if d <= 100000][:10]


def segment_metres(p, a, b):
    """Distance from p to the segment ab, flattened at p's latitude."""
    k = math.cos(math.radians(p[1] / 3600000.0))
    ax, ay, bx, by = (a[0] - p[0]) * k, a[1] - p[1], (b[0] - p[0]) * k, b[1] - p[1]
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, -(ax * dx + ay * dy) / (dx * dx + dy * dy)))
    return math.hypot(ax + t * dx, ay + t * dy) * METRES_PER_MS


def clear_of(p, lines, clearance=CLEARANCE):
    return all(segment_metres(p, pts[n], pts[min(n + 1, len(pts) - 1)]) >= clearance
               for pts in lines for n in range(len(pts)))


def forest_point():
    """A point inside a forest way, outside every other area and at least
    CLEARANCE metres from every line and icon of the extract."""
    census = extract()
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


def road_point(named):
    """The middle node of a residential road edge (category 1) with or
    without a name, at least ROAD_CLEARANCE metres from every other line
    and icon of the extract; and the way's name."""
    census = extract()
    ways = osm_census.read(OSM)[2]
    lines = [(ident, pts) for (category, _), elements in census.items() if category not in AREA_CATEGORIES
             for ident, pts in elements]
    for ident, pts in sorted(census[(1, 2)]):
        name = ways[ident.split(":")[1]][1].get("name", "")
        if len(pts) < 3 or bool(name) != named:
            continue
        p = pts[len(pts) // 2]
        if clear_of(p, [other for i, other in lines if i != ident], ROAD_CLEARANCE):
            return p, name
    raise AssertionError("no road clear of other lines and icons")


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

    def test_agip_comes_first_then_nearest_walks_the_pages(self):
        session, driver = self.start(AGIP)
        title, rows = self.tap_centre(session, driver)
        self.assertEqual(title, T[209])
        self.assertEqual(rows[0], ("Agip; Point of interest", "0"))
        self.assertEqual(len(rows), len(set(text for text, _ in rows)))
        self.assertEqual([key for _, key in rows], [str(i) for i in range(len(rows))])

        def dump():
            return session.dump_now(driver)

        def tap(point):
            self.assertEqual(driver.send("tap %d %d" % point), "ok")

        def front(d):
            """The front screen's current page index, its title and its list
            (the screen's three lists are the newest)."""
            screen = d["screens"][-1]
            current = screen["current"]
            listing = d["lists"][-3:][current] if current < 3 else None
            return current, screen["pages"][current]["title"], listing

        def choose(key):
            _, _, listing = front(dump())
            index = [row["key"] for row in listing["rows"]].index(key)
            self.assertLess(index - listing["firstVisible"], listing["rowsPerPage"])
            top = listing["rect"][1] + (index - listing["firstVisible"]) * listing["rowHeight"]
            tap((listing["rect"][0] + 100, top + listing["rowHeight"] // 2))

        def button(control_id):
            hosts = [w for w in dump()["windows"] if w["class"] == "#32770" and w["visible"]]
            host = max(hosts, key=lambda w: w["handle"])
            stack = [host]
            while stack:
                window = stack.pop()
                if window["id"] == control_id and window["visible"]:
                    tap(centre(window["rect"]))
                    return
                stack.extend(window["children"])
            self.fail("no button %d" % control_id)

        bubble = dump()["screens"][-1]["pages"][0]["items"]
        self.assertEqual([(item["text"], item["icon"]) for item in bubble], [(T[348], 257), (T[146], 269)])
        tap(centre(bubble[0]["rect"]))
        page, title, listing = front(dump())
        self.assertEqual((page, title), (0, T[256]))
        self.assertEqual([(row["text"], row["key"], row["icon"]) for row in listing["rows"]],
                         # each group shows the map symbol of its first kind by name
                         [(T[319], "any", 161), ("Car", "1", 80001), ("Education and worship", "6", 80007),
                          ("Food and drink", "2", 80003), ("Lodging", "3", 80004), ("Services", "5", 80009),
                          ("Shopping", "4", 80005), ("Tourism", "7", 80012)])
        choose("1")
        button(1008)
        page, title, listing = front(dump())
        self.assertEqual((page, title), (1, T[256]))
        self.assertEqual([(row["text"], row["key"]) for row in listing["rows"]],
                         [(T[319], "1,2"), ("Fuel station", "1"), ("Parking", "2")])
        choose("1")
        button(1008)
        page, title, listing = front(dump())
        self.assertEqual((page, title), (2, T[348]))
        results = listing["rows"]
        self.assertTrue(0 < len(results) <= 10)
        self.assertEqual(results[0]["text"], "Agip; Point of interest")
        self.assertTrue(all(row["text"].endswith("; Point of interest") for row in results))
        self.assertEqual(len(results), len(set(row["text"] for row in results)))
        self.assertEqual([row["key"] for row in results], [str(i) for i in range(len(results))])
        distances = [metres_of(row["rightText"]) for row in results]
        self.assertEqual(distances, sorted(distances))
        # Each row's distance is one of the ten nearest fuel stations' as
        # python measures them, in their order, within three significant
        # digits (the tapped point is the centre to a pixel).
        expected = iter(nearest_fuel(AGIP))
        for shown in distances:
            self.assertTrue(any(same_to_three_digits(shown, d) for d in expected), shown)

        button(1007)
        button(1007)
        self.assertEqual(front(dump())[0], 0)
        choose("any")
        button(1008)
        page, _, listing = front(dump())
        self.assertEqual(page, 2)
        self.assertTrue(listing["rows"])
        button(1007)
        self.assertEqual(front(dump())[0], 0)

        # Navigate to the nearest of any kind: the screens close, the
        # bubble with them, and the POI becomes the routing point.
        button(1008)
        choose("0")
        button(1008)
        d = dump()
        screen = d["screens"][-1]
        actions = screen["pages"][screen["current"]]
        self.assertEqual((screen["current"], actions["title"]), (3, "Agip"))
        self.assertEqual([item["text"] for item in actions["items"]][:1], [T[141]])
        tap(centre(actions["items"][0]["rect"]))
        # Navigation connects the GPS; without a receiver only its message
        # is left on the screen.
        d = dump()
        self.assertEqual([page["title"] for screen in d["screens"] for page in screen["pages"]], [T[322]])
        self.assertEqual(len(d["navigation"]["routingPoints"]), 1)

    def test_an_unnamed_road_has_no_name(self):
        # A tap on a named road lists it by its name; on an unnamed road it
        # lists no name at all, none borrowed from another road.
        at, name = road_point(True)
        _, rows = self.tap_centre(*self.start(at))
        self.assertEqual([text.split(" : ")[0] for text, _ in rows], [name])
        _, rows = self.tap_centre(*self.start(road_point(False)[0]))
        self.assertEqual(rows, [(T[302], "")])

    def test_nothing_inside_a_forest(self):
        _, rows = self.tap_centre(*self.start(forest_point()))
        self.assertEqual(rows, [(T[302], "")])


if __name__ == "__main__":
    unittest.main()
