#!/usr/bin/python3
"""The atlas compiler's shortcuts answer as the plain ways they stand in
for: the area grid as testing every ring of every area in order with
geometry.inside, the border index as measuring every edge of every area,
the border crossings of a segment as cutting it at every ring edge, the
municipalities a line passes through as cutting each step alone, the
node table and the point arrays as a dictionary and a list of tuples,
and the integer conversion of the reading library's coordinates as the
Decimal one."""
import math
import os
import random
import sys
import tempfile
import unittest
from decimal import ROUND_FLOOR, Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "atlas"))
from area_index import AreaGrid, BorderIndex  # noqa: E402
from geometry import Points, inside  # noqa: E402
import osm_read  # noqa: E402
from search_db import Flat, Municipalities  # noqa: E402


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
        """1e-7 degrees to ms of arc as the reader converts them: floor(degrees
        x 3,600,000 + 0.5)."""
        rnd = random.Random(2)
        units = [0, 1, -1, 5, -5, 25, -25, 1800000000, -1800000000, 900000000, 13888889, -13888889]
        units += [rnd.randint(-1800000000, 1800000000) for _ in range(20000)]
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "units.osm")
            with open(path, "w") as f:
                f.write('<?xml version="1.0"?><osm version="0.6">%s</osm>' % "".join(
                    '<node id="%d" lat="%s" lon="%s"/>' % (k + 1, osm_read.decimal_text(u // 2),
                                                           osm_read.decimal_text(u))
                    for k, u in enumerate(units)))
            nodes = osm_read.read(path).nodes
        for k, u in enumerate(units):
            for got, value in ((nodes.xs[k], u), (nodes.ys[k], u // 2)):
                exact = (Decimal(value) / Decimal(10 ** 7) * 3600000 + Decimal("0.5")).to_integral_value(
                    rounding=ROUND_FLOOR)
                self.assertEqual(got, int(exact), value)
            self.assertEqual(Decimal(osm_read.decimal_text(u)), Decimal(u) / Decimal(10 ** 7), u)



def plain_crossings(rings, a, b):
    """The parameters of the segment a-b where it crosses any ring edge,
    by the textbook segment intersection."""
    cuts = {0.0, 1.0}
    for ring in rings:
        for p, q in zip(ring, ring[1:]):
            d = (b[0] - a[0]) * (q[1] - p[1]) - (b[1] - a[1]) * (q[0] - p[0])
            if d:
                t = ((p[0] - a[0]) * (q[1] - p[1]) - (p[1] - a[1]) * (q[0] - p[0])) / d
                u = ((p[0] - a[0]) * (b[1] - a[1]) - (p[1] - a[1]) * (b[0] - a[0])) / d
                if 0 < t < 1 and 0 <= u <= 1:
                    cuts.add(t)
    return sorted(cuts)


class CrossingsTest(unittest.TestCase):
    def test_cut_at_every_ring_edge_crossed(self):
        rings = [star(0, 0, 50000, 300, 3), star(90000, 10000, 40000, 200, 4), closed([(-9, -9), (9, -9), (9, 9)])]
        grid = AreaGrid([([r], []) for r in rings])
        rnd = random.Random(5)
        segments = [((-60000, 0), (140000, 0)), ((0, -60000), (0, 60000)), ((-9, 0), (9, 0)), ((1, 1), (2, 2))]
        segments += [((rnd.randint(-70000, 140000), rnd.randint(-60000, 60000)),
                      (rnd.randint(-70000, 140000), rnd.randint(-60000, 60000))) for _ in range(300)]
        for a, b in segments:
            self.assertEqual(grid.crossings(a, b), plain_crossings(rings, a, b), (a, b))


def plain_parts(areas, points):
    """The areas holding a piece of the line, in the order met: each step
    cut at every ring edge, each piece's middle tested against every ring."""
    rings = [r for outer, holes in areas for r in outer + holes]
    found = []
    for a, b in zip(points, points[1:]):
        cuts = plain_crossings(rings, a, b)
        for t0, t1 in zip(cuts, cuts[1:]):
            t = (t0 + t1) / 2
            area = plain_holding(areas, (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])))
            if area is not None and area not in found:
                found.append(area)
    return found


class PartsTest(unittest.TestCase):
    def test_a_line_is_cut_as_its_steps_cut_one_by_one(self):
        """Lines of short steps (most within one area, cut by no ring) and
        of long ones across the areas' borders, holes and exclave."""
        municipalities = Municipalities.__new__(Municipalities)
        municipalities.grid = AreaGrid(AREAS)
        rnd = random.Random(11)
        for k in range(400):
            reach = 60 if k % 2 else 1500
            points = [(rnd.randint(-300, 3300), rnd.randint(-300, 2900))]
            for _ in range(rnd.randint(1, 7)):
                points.append((points[-1][0] + rnd.randint(-reach, reach), points[-1][1] + rnd.randint(-reach, reach)))
            with self.subTest(points=points):
                self.assertEqual(municipalities.parts(Points(points)), plain_parts(AREAS, points))


class CompactTest(unittest.TestCase):
    def test_node_table_reads_as_a_dictionary(self):
        """Nodes in order, out of order and with an id repeated (the last
        one holds), as a file may give them."""
        for order in ([(1, 10), (2, 20), (7, 70)], [(7, 70), (1, 10), (2, 20)], [(2, 5), (1, 10), (2, 20), (7, 70)]):
            plain, text = {}, ""
            for node_id, x in order:
                plain[node_id] = (x * 36, -x * 36)  # x 1e-5 degrees, in ms of arc
                text += '<node id="%d" lat="%.5f" lon="%.5f"/>' % (node_id, -x / 1e5, x / 1e5)
            with tempfile.TemporaryDirectory() as work:
                path = os.path.join(work, "nodes.osm")
                with open(path, "w") as f:
                    f.write('<?xml version="1.0"?><osm version="0.6">%s</osm>' % text)
                nodes = osm_read.read(path).nodes
            read = list(plain.values())
            self.assertEqual(nodes.box(), (min(p[0] for p in read), min(p[1] for p in read),
                                           max(p[0] for p in read), max(p[1] for p in read)))
            nodes[-5] = plain[-5] = (3, 4)  # a twin of a split junction
            for node_id in (-5, 0, 1, 2, 3, 7, 8):
                self.assertEqual(node_id in nodes, node_id in plain, (order, node_id))
                self.assertEqual(nodes[node_id] if node_id in nodes else None, plain.get(node_id), (order, node_id))
            self.assertEqual(len(nodes), len(plain))

    def test_points_read_as_a_list_of_tuples(self):
        plain = [(1, 2), (-3, 4), (5, -6), (7, 8)]
        points = Points(plain)
        self.assertEqual(list(points), plain)
        self.assertEqual(len(points), len(plain))
        for index in range(-4, 4):
            self.assertEqual(points[index], plain[index])
        for piece in (slice(1, None), slice(None, -1), slice(1, 3), slice(3, 1), slice(None, None, -1),
                      slice(0, None, 2)):
            self.assertEqual(list(points[piece]), plain[piece], piece)
        for index in (4, -5):
            with self.assertRaises(IndexError):
                points[index]
        self.assertEqual(points.box(), (-3, -6, 7, 8))
        self.assertEqual(list(zip(points, points[1:])), list(zip(plain, plain[1:])))


if __name__ == "__main__":
    unittest.main()
