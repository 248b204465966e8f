"""A found route is drawn whole on an atlas of many plots: two towns of 5 x 5
streets 20 km apart, joined by one straight north-south primary road,
compiled by the atlas compiler. The compiler keeps a road in the plot of its
first point, and its style lists only the road classes the extract holds.
Find route fits the view to the route, centred on the road; at that zoom
and two closer ones, nearly every screen row where the map shows the road
near the view's middle column shows the route's colour there.

The oracle is the same view with the route hidden: a route pixel is the
route colour laid at the highlight's opacity over what the map shows there."""
import bz2
import os
import re
import subprocess
import unittest
from collections import Counter

from PIL import Image

import ambrel_navigation_test as navigation
from ambrel_navigation_test import FIND_ROUTE, FIRST_ITEM, HIDE_ROUTE, ROUTE, SHOW_ROUTE, NavigationSession, Program
from ambrel_session import ROOT, SIZE

COMPILER = os.path.join(ROOT, "tools", "atlas", "build_atlas.py")
LON = 9.5
SOUTH, NORTH = 47.0, 47.18
# The program's route colour ("/NAV/route_color" unset) and the highlight's
# opacity.
ROUTE_COLOUR = (0x00, 0xC0, 0xA0)
OPACITY = 160 / 255
# How far a pixel may stand from the blend, per channel (a 16-bit display
# cuts the low bits).
TOLERANCE = 24
# How far from the middle column the route may be found, in pixels.
SLACK = 3
# The default key binding of ZoomIn.
ZOOM_IN = 73


def ms(degrees):
    return int(round(degrees * 3600000))


def two_towns(path):
    """Writes the extract: each town's grid 150 m apart with its middle
    column on LON, the long road from the south town's top middle node to
    the north town's bottom middle node through 19 nodes between."""
    nodes, ways = [], []

    def node(lon, lat):
        nodes.append('<node id="%d" lat="%.7f" lon="%.7f"/>' % (len(nodes) + 1, lat, lon))
        return len(nodes)

    def way(refs, **tags):
        ways.append('<way id="%d">%s%s</way>' % (1000 + len(ways), "".join('<nd ref="%d"/>' % r for r in refs),
                                                 "".join('<tag k="%s" v="%s"/>' % t for t in sorted(tags.items()))))

    grids = []
    for lat0, name in ((SOUTH, "Southtown"), (NORTH, "Northtown")):
        nodes.append('<node id="%d" lat="%.7f" lon="%.7f"><tag k="name" v="%s"/><tag k="place" v="town"/></node>'
                     % (900000 + len(grids), lat0, LON, name))
        grid = {(r, c): node(LON + (c - 2) * 0.002, lat0 + (r - 2) * 0.00135) for r in range(5) for c in range(5)}
        for r in range(5):
            for c in range(4):
                way([grid[r, c], grid[r, c + 1]], highway="residential", name="%s Row %d %d" % (name, r, c))
                way([grid[c, r], grid[c + 1, r]], highway="residential", name="%s Col %d %d" % (name, r, c))
        grids.append(grid)
    start, end = grids[0][4, 2], grids[1][0, 2]
    lat_a, lat_b = SOUTH + 2 * 0.00135, NORTH - 2 * 0.00135
    middle = [node(LON, lat_a + (lat_b - lat_a) * k / 20) for k in range(1, 20)]
    way([start] + middle + [end], highway="primary", name="Long Road")
    text = '<?xml version="1.0"?><osm version="0.6"><bounds minlat="46.99" minlon="9.45" maxlat="47.19" ' \
           'maxlon="9.55"/>%s%s</osm>' % ("".join(nodes), "".join(ways))
    with open(path, "wb") as f:
        f.write(bz2.compress(text.encode()))


def route_rows(with_route, without_route):
    """(rows where the map without the route shows the road within SLACK of
    the middle column, how many of them show the route colour there). The
    road's colour is the commonest one near that column besides the map's
    background; rows where a button or the road's name lies over the road
    do not show it."""
    shown = Image.open(with_route).convert("RGB")
    plain = Image.open(without_route).convert("RGB")
    middle = SIZE[0] // 2
    columns = range(middle - SLACK, middle + SLACK + 1)
    background = plain.getpixel((SIZE[0] * 3 // 4, SIZE[1] // 2))
    near = Counter(plain.getpixel((x, y)) for x in columns for y in range(SIZE[1]))
    road_colour = max((c for c in near if c != background), key=near.get)
    road = coloured = 0
    for y in range(SIZE[1]):
        if all(plain.getpixel((x, y)) != road_colour for x in columns):
            continue
        road += 1
        for x in columns:
            under = plain.getpixel((x, y))
            blend = [OPACITY * c + (1 - OPACITY) * u for c, u in zip(ROUTE_COLOUR, under)]
            if all(abs(p - b) <= TOLERANCE for p, b in zip(shown.getpixel((x, y)), blend)):
                coloured += 1
                break
    return road, coloured


class RouteDrawingTest(unittest.TestCase):
    def setUp(self):
        self.session = NavigationSession()

    def tearDown(self):
        self.session.close()

    def compile_atlas(self):
        osm = self.session.path("two_towns.osm.bz2")
        two_towns(osm)
        out = self.session.path("two_towns")
        subprocess.run(["/usr/bin/python3", COMPILER, osm, out], check=True, capture_output=True,
                       env=dict(os.environ, PYTHONHASHSEED="1"))
        return out

    def test_the_road_between_two_towns_is_drawn_at_three_zooms(self):
        atlas = self.compile_atlas()
        self.session.use_program_folder(atlas=os.path.join(atlas, "atlas.xml"))
        with open(os.path.join(atlas, "settings_def.xml"), encoding="utf-8") as f:
            settings = f.read()
        settings = settings.replace("<gpspositioncentered>yes", "<gpspositioncentered>no")
        settings = re.sub(r"<warn_drivers>[^<]*</warn_drivers>", "", settings)
        self.session.write_settings(settings.replace("</APP>", "<warn_drivers>no</warn_drivers></APP>", 1))
        # From the south town's middle street to the north town's.
        self.session.write_points(navigation.points_file((ms(SOUTH), ms(LON - 0.002)), (ms(NORTH), ms(LON + 0.002))))
        program = Program(self, self.session)
        program.menu_item(FIND_ROUTE)
        self.assertIsNone(program.message())
        nav = program.nav()
        self.assertTrue(nav["highlight"])
        # The long road is one item of the route, more than 19 km long.
        self.assertEqual(len([i for i in nav["route"] if i["length"] > 19000]), 1, nav["route"])
        centre = program.dump()["mapScreen"]["centre"]
        self.assertLess(abs(centre[0] - ms(LON)), ms(0.0005), centre)
        # Showing the route fits the view to it again, so each zoom starts
        # from there; hiding it keeps the view.
        for step in range(3):
            for _ in range(2 * step):
                program.send("key %d" % ZOOM_IN)
            scale = program.dump()["mapScreen"]["scale"]
            shown, plain = (self.session.path("%s_%d.png" % (name, step)) for name in ("route", "plain"))
            program.send("snap " + shown)
            program.menu_item(ROUTE)
            program.tap_control(FIRST_ITEM + HIDE_ROUTE)
            self.assertEqual(program.dump()["mapScreen"]["scale"], scale, step)
            program.send("snap " + plain)
            program.menu_item(ROUTE)
            program.tap_control(FIRST_ITEM + SHOW_ROUTE)
            road, coloured = route_rows(shown, plain)
            # The road runs through the whole view at every zoom.
            self.assertGreater(road, SIZE[1] // 2, (step, scale))
            self.assertGreaterEqual(coloured, 0.9 * road, (step, scale, road))
        self.assertEqual(program.finish(), 0)


if __name__ == "__main__":
    unittest.main()
