#!/usr/bin/python3
"""The atlas compiler's shortcuts answer as the plain ways they stand in
for: the area grid as testing every ring of every area in order with
geometry.inside, and the integer conversion of plain decimal coordinates
as the Decimal one."""
import math
import os
import random
import sys
import unittest
from decimal import Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "atlas"))
from area_index import AreaGrid  # noqa: E402
from geometry import inside  # noqa: E402
import osm_read  # noqa: E402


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


class CoordinateTest(unittest.TestCase):
    def test_plain_decimals_convert_as_decimal_does(self):
        texts = ["0", "-0", "9.5", "-9.5", "47.1234567", "-47.1234567", "0.0000001", "-0.0000001",
                 "0.000000125", "-0.000000125", "0.00000013888888", "-0.00000013888888", "180", "-180",
                 "179.99999999999999999", "12.", "90.0000000"]
        rnd = random.Random(2)
        texts += ["%s%d.%0*d" % (rnd.choice(["", "-"]), rnd.randint(0, 179), n, rnd.randint(0, 10 ** n - 1))
                  for n in range(1, 12) for _ in range(300)]
        for text in texts:
            self.assertEqual(osm_read.plain_ms_of_arc(text, 180), osm_read.ms_of_arc(Decimal(text)), text)

    def test_other_forms_are_left_to_decimal(self):
        for text in ["+9.5", " 9.5", ".5", "1e1", "NaN", "-", "", "9,5", "1_0", "١٢", "180.0000001",
                     "-181", "1" + "0" * 20]:
            self.assertIsNone(osm_read.plain_ms_of_arc(text, 180), text)


if __name__ == "__main__":
    unittest.main()
