"""Finds the area holding a point, or the one whose border is nearest, among
many polygons without testing every edge of every ring.

An area is a list of outer rings and a list of holes, each a closed ring
(first point = last point). `AreaGrid(areas).holding(point)` answers what
testing each area in order with geometry.inside would: the first area with
the point inside one of its outer rings and inside none of its holes, else
None. A grid over the areas' extent names the areas whose rings' boxes meet
each cell; a ring keeps its edges by horizontal bands, so the even-odd test
looks only at the edges that can cross the point's row, each with the same
arithmetic as geometry.inside.

`BorderIndex(areas, flat).nearest(point)` answers what measuring the point
against every edge of every area's outer rings would: the area with the
nearest edge (the first such area on a tie), the distance in flat.metres.
Its grid of square cells holds each edge in the cells its box meets; the
search widens ring by ring of cells around the point until no edge of an
unseen cell can be nearer than the nearest found.
"""
import math

CELLS = 32  # the grid's cells along each side, at least
RINGS_PER_CELL = 0.5  # the grid's cells grow in number with the rings: about two rings to a cell
EDGES_PER_BAND = 8


class BandedRing:
    """A closed ring with its edges sorted into horizontal bands."""

    def __init__(self, ring):
        ys = [p[1] for p in ring]
        xs = [p[0] for p in ring]
        self.box = (min(xs), min(ys), max(xs), max(ys))
        self.low, high = self.box[1], self.box[3]
        self.span = high - self.low + 1
        self.count = max(1, (len(ring) - 1) // EDGES_PER_BAND)
        self.bands = [[] for _ in range(self.count)]
        # Every edge, the level ones too, by the bands it meets: the edges a
        # segment can cross (crossings).
        self.edge_bands = [[] for _ in range(self.count)]
        for a, b in zip(ring, ring[1:]):
            first, last = sorted((a[1], b[1]))
            west, east = sorted((a[0], b[0]))
            for band in range(self.band(first), self.band(last) + 1):
                self.edge_bands[band].append((west, east, a[0], a[1], b[0], b[1]))
        for a, b in zip(ring, ring[1:]):
            first, last = sorted((a[1], b[1]))
            if first == last:
                continue  # a level edge never crosses a row
            for band in range(self.band(first), self.band(last) + 1):
                self.bands[band].append((a[0], a[1], b[0], b[1]))

    def crossings(self, a, b):
        """The parameters t in 0..1 where the segment a-b crosses an edge of
        the ring (see AreaGrid.crossings)."""
        (ax, ay), (bx, by) = a, b
        if max(ax, bx) < self.box[0] or min(ax, bx) > self.box[2] or max(ay, by) < self.box[1] \
                or min(ay, by) > self.box[3]:
            return []
        dx, dy = bx - ax, by - ay
        found = []
        low = self.band(max(min(ay, by), self.low))
        high = self.band(min(max(ay, by), self.low + self.span - 1))
        west, east = min(ax, bx), max(ax, bx)
        for band in self.edge_bands[low:high + 1]:
            for edge_west, edge_east, px, py, qx, qy in band:
                if edge_east < west or edge_west > east:
                    continue  # apart in x: cannot meet
                ex, ey = qx - px, qy - py
                denominator = dx * ey - dy * ex
                if denominator == 0:
                    continue  # parallel: a piece along a border is held on either side
                t = ((px - ax) * ey - (py - ay) * ex) / denominator
                u = ((px - ax) * dy - (py - ay) * dx) / denominator
                if 0 < t < 1 and 0 <= u <= 1:
                    found.append(t)
        return found

    def meets(self, box):
        """Whether an edge of the ring meets the box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        if x1 < self.box[0] or x0 > self.box[2] or y1 < self.box[1] or y0 > self.box[3]:
            return False
        low = self.band(max(y0, self.low))
        high = self.band(min(y1, self.low + self.span - 1))
        return any(west <= x1 and east >= x0 and min(ay, by) <= y1 and max(ay, by) >= y0
                   for band in self.edge_bands[low:high + 1] for west, east, _, ay, _, by in band)

    def band(self, y):
        return int((y - self.low) * self.count // self.span)

    def holds(self, point):
        """Even-odd test of the point, as geometry.inside."""
        x, y = point
        if not self.low <= y < self.low + self.span or not self.box[0] <= x <= self.box[2]:
            return False  # outside the box: outside the ring
        result = False
        for ax, ay, bx, by in self.bands[self.band(y)]:
            if (ay > y) != (by > y) and x < ax + (bx - ax) * (y - ay) / (by - ay):
                result = not result
        return result


class AreaGrid:
    def __init__(self, areas):
        self.areas = [([BandedRing(r) for r in rings], [BandedRing(h) for h in holes]) for rings, holes in areas]
        boxes = [(i, ring.box) for i, (rings, _) in enumerate(self.areas) for ring in rings]
        self.cells = {}
        if not boxes:
            return
        cells = max(CELLS, int(math.sqrt(len(boxes) * RINGS_PER_CELL)))
        self.x0 = min(b[0] for _, b in boxes)
        self.y0 = min(b[1] for _, b in boxes)
        self.width = (max(b[2] for _, b in boxes) - self.x0) / cells or 1
        self.height = (max(b[3] for _, b in boxes) - self.y0) / cells or 1
        for i, (x0, y0, x1, y1) in boxes:
            for cx in range(self.column(x0), self.column(x1) + 1):
                for cy in range(self.row(y0), self.row(y1) + 1):
                    members = self.cells.setdefault((cx, cy), [])
                    if not members or members[-1] != i:
                        members.append(i)

    def column(self, x):
        return int((x - self.x0) // self.width)

    def row(self, y):
        return int((y - self.y0) // self.height)

    def crossings(self, a, b, rings=None):
        """The parameters t in 0..1, ascending, of the points a + t (b - a)
        where the segment a-b crosses a ring of the areas, 0 and 1
        included: each piece between two following parameters lies in one
        area or outside all. `rings`: those that rings_meeting answers for
        a box holding the segment (a line's steps share its box's), else
        found for the segment's own box."""
        if rings is None:
            rings = self.rings_meeting((min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])))
        return sorted({0.0, 1.0}.union(*(ring.crossings(a, b) for ring in rings)))

    def rings_meeting(self, box):
        """The rings (outer and holes) of the areas whose cells meet the box
        (x0, y0, x1, y1) that have an edge meeting it: the only ones a
        segment inside the box can cross. Without any, every point in the
        box has the same holding, as the even-odd test of a ring changes
        only across its edges."""
        found = []
        if not self.cells:
            return found
        seen = set()
        for cx in range(self.column(box[0]), self.column(box[2]) + 1):
            for cy in range(self.row(box[1]), self.row(box[3]) + 1):
                for i in self.cells.get((cx, cy), ()):
                    if i not in seen:
                        seen.add(i)
                        rings, holes = self.areas[i]
                        found += [ring for ring in rings + holes if ring.meets(box)]
        return found

    def holding(self, point):
        """The index of the first area holding the point, else None."""
        if not self.cells:
            return None
        for i in self.cells.get((self.column(point[0]), self.row(point[1])), ()):
            rings, holes = self.areas[i]
            for ring in rings:
                if ring.holds(point):
                    if not any(h.holds(point) for h in holes):
                        return i
                    break
        return None


class BorderIndex:
    """The edges of the areas' outer rings in a grid of square cells."""

    def __init__(self, areas, flat):
        """`areas`: per area its outer rings (closed point lists); `flat`
        gives metres (flat.east per ms of arc east, flat.north north) and
        flat.to_segment(point, a, b)."""
        self.flat = flat
        edges = [(i, a, b) for i, rings in enumerate(areas) for ring in rings for a, b in zip(ring, ring[1:])]
        self.cells = {}
        if not edges:
            return
        xs = [p[0] for _, a, b in edges for p in (a, b)]
        ys = [p[1] for _, a, b in edges for p in (a, b)]
        self.x0, self.y0 = min(xs), min(ys)
        # About one edge to a cell, in square cells of `side` metres.
        area_m2 = max(1.0, (max(xs) - self.x0) * flat.east) * max(1.0, (max(ys) - self.y0) * flat.north)
        self.side = math.sqrt(area_m2 / len(edges))
        self.w, self.h = self.side / flat.east, self.side / flat.north
        self.columns, self.rows = self.column(max(xs)), self.row(max(ys))
        for edge in edges:
            _, a, b = edge
            for cx in range(self.column(min(a[0], b[0])), self.column(max(a[0], b[0])) + 1):
                for cy in range(self.row(min(a[1], b[1])), self.row(max(a[1], b[1])) + 1):
                    self.cells.setdefault((cx, cy), []).append(edge)

    def column(self, x):
        return int((x - self.x0) // self.w)

    def row(self, y):
        return int((y - self.y0) // self.h)

    def nearest(self, point):
        """The index of the area whose border is nearest the point (the
        first on a tie), else None when there are no areas."""
        if not self.cells:
            return None
        cx, cy = self.column(point[0]), self.row(point[1])
        # The rings of cells around the point that meet the grid: from the
        # first that reaches it to the last that holds any of it.
        first = max(0, -cx, cx - self.columns, -cy, cy - self.rows)
        last = max(abs(cx), abs(cx - self.columns), abs(cy), abs(cy - self.rows))
        best = None
        for k in range(first, last + 1):
            # An edge in a cell of ring k or beyond is at least k - 1 cells away.
            if best is not None and best[0] < (k - 1) * self.side:
                break
            for cell in self.ring_cells(cx, cy, k):
                for i, a, b in self.cells.get(cell, ()):
                    found = (self.flat.to_segment(point, a, b), i)
                    if best is None or found < best:
                        best = found
        return best[1]

    def ring_cells(self, cx, cy, k):
        """The grid's cells at Chebyshev distance k from (cx, cy)."""
        if k == 0:
            return [(cx, cy)]
        xs = range(max(cx - k, 0), min(cx + k, self.columns) + 1)
        ys = range(max(cy - k + 1, 0), min(cy + k - 1, self.rows) + 1)
        cells = [(x, y) for y in (cy - k, cy + k) if 0 <= y <= self.rows for x in xs]
        return cells + [(x, y) for x in (cx - k, cx + k) if 0 <= x <= self.columns for y in ys]
