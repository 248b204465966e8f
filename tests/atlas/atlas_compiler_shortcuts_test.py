#!/usr/bin/python3
"""The atlas compiler's shortcuts answer as the plain ways they stand in
for: the area grid as testing every ring of every area in order with
geometry.inside, the border index as measuring every edge of every area,
and the integer conversion of the reading library's coordinates as the
Decimal one."""
import math
import os
import random
import sys
import unittest
from decimal import ROUND_FLOOR, Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "atlas"))
from area_index import AreaGrid, BorderIndex  # noqa: E402
from geometry import inside  # noqa: E402
import osm_read  # noqa: E402
from search_db import Flat  # noqa: E402


def closed(points):
    return list(points) + [points[0]]


def plain_holding(areas, point):
    for i, (rings, holes) in enumerate(areas):
        if any(inside(point, r) for r in rings) and not any(inside(point, h) for h in holes):
            return i
    return None


def star(cx, cy, radius, count, seed):
    """A closed ring of `count` points around (cx, cy), jagged."""
    rnd = random.Random(seed)
    points = []
    for k in range(count):
        angle = 6.283185307179586 * k / count
        r = radius * rnd.uniform(0.4, 1.0)
        points.append((cx + int(r * math.cos(angle)), cy + int(r * math.sin(angle))))
    return closed(points)


# Area 0: a square with a square hole, and an exclave; area 1 overlaps area
# 0's east side (a point in both belongs to 0) and fills its hole; area 2 is
# a long jagged ring whose edges fall into many bands; area 3 a thin sliver.
SQUARE = closed([(0, 0), (1000, 0), (1000, 1000), (0, 1000)])
HOLE = closed([(400, 400), (600, 400), (600, 600), (400, 600)])
EXCLAVE = closed([(3000, 3000), (3100, 3000), (3100, 3100)])
AREAS = [
    ([SQUARE, EXCLAVE], [HOLE]),
    ([closed([(800, 200), (1500, 200), (1500, 800), (800, 800)]), HOLE], []),
    ([star(2000, 500, 700, 400, 7)], []),
    ([closed([(0, 2000), (2500, 2001), (0, 2002)])], []),
]


class AreaGridTest(unittest.TestCase):
    def test_answers_as_every_ring_in_order(self):
        grid = AreaGrid(AREAS)
        named = [(500, 500), (450, 400), (400, 450), (600, 500), (900, 500), (1000, 500), (1500, 500),
                 (0, 0), (1000, 1000), (0, 1000), (3050, 3010), (3100, 3100), (1200, 2001), (-1, 500),
                 (500, -1), (99999, 99999), (2000, 500), (500.5, 999.5)]
        rnd = random.Random(1)
        scattered = [(rnd.randint(-200, 3300), rnd.randint(-200, 3300)) for _ in range(20000)]
        # Every vertex of the jagged ring: a point on an edge's end is the
        # case the bands' bounds decide.
        vertices = AREAS[2][0][0]
        for point in named + scattered + vertices:
            self.assertEqual(grid.holding(point), plain_holding(AREAS, point), point)

    def test_no_areas_hold_nothing(self):
        self.assertIsNone(AreaGrid([]).holding((1, 1)))

    def test_a_single_point_ring_holds_nothing(self):
        self.assertIsNone(AreaGrid([([[(5, 5)]], [])]).holding((5, 5)))


class BorderIndexTest(unittest.TestCase):
    def test_answers_as_every_edge_measured(self):
        flat = Flat(0)
        outers = [rings for rings, _ in AREAS]
        index = BorderIndex(outers, flat)
        rnd = random.Random(3)
        # Inside, between and far outside the areas, and on their vertices
        # (distance 0, where equal distances decide by the area's order).
        points = [(rnd.randint(-3000, 6500), rnd.randint(-3000, 6500)) for _ in range(3000)]
        points += [p for rings in outers for ring in rings for p in ring] + [(10 ** 6, -10 ** 6)]
        for point in points:
            plain = min(range(len(outers)), key=lambda i: min(flat.to_line(point, ring) for ring in outers[i]))
            self.assertEqual(index.nearest(point), plain, point)

    def test_no_areas_have_no_nearest(self):
        self.assertIsNone(BorderIndex([], Flat(0)).nearest((1, 1)))


class CoordinateTest(unittest.TestCase):
    def test_library_units_convert_as_decimal_does(self):
        """1e-7 degrees to ms of arc: floor(degrees x 3,600,000 + 0.5)."""
        rnd = random.Random(2)
        units = [0, 1, -1, 5, -5, 25, -25, 1800000000, -1800000000, 900000000, 13888889, -13888889]
        units += [rnd.randint(-1800000000, 1800000000) for _ in range(20000)]
        for u in units:
            exact = (Decimal(u) / Decimal(10 ** 7) * 3600000 + Decimal("0.5")).to_integral_value(
                rounding=ROUND_FLOOR)
            self.assertEqual(osm_read.ms_of_arc(u), int(exact), u)
            self.assertEqual(Decimal(osm_read.decimal_text(u)), Decimal(u) / Decimal(10 ** 7), u)


if __name__ == "__main__":
    unittest.main()
