"""Finds the area holding a point among many polygons without testing every
edge of every ring.

An area is a list of outer rings and a list of holes, each a closed ring
(first point = last point). `AreaGrid(areas).holding(point)` answers what
testing each area in order with geometry.inside would: the first area with
the point inside one of its outer rings and inside none of its holes, else
None. A grid over the areas' extent names the areas whose rings' boxes meet
each cell; a ring keeps its edges by horizontal bands, so the even-odd test
looks only at the edges that can cross the point's row, each with the same
arithmetic as geometry.inside.
"""

CELLS = 32  # the grid's cells along each side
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
        for a, b in zip(ring, ring[1:]):
            first, last = sorted((a[1], b[1]))
            if first == last:
                continue  # a level edge never crosses a row
            for band in range(self.band(first), self.band(last) + 1):
                self.bands[band].append((a[0], a[1], b[0], b[1]))

    def band(self, y):
        return int((y - self.low) * self.count // self.span)

    def holds(self, point):
        """Even-odd test of the point, as geometry.inside."""
        x, y = point
        if not self.low <= y < self.low + self.span:
            return False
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
        self.x0 = min(b[0] for _, b in boxes)
        self.y0 = min(b[1] for _, b in boxes)
        self.width = (max(b[2] for _, b in boxes) - self.x0) / CELLS or 1
        self.height = (max(b[3] for _, b in boxes) - self.y0) / CELLS or 1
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

    def holding(self, point):
        """The index of the first area holding the point, else None."""
        if not self.cells:
            return None
        for i in self.cells.get((self.column(point[0]), self.row(point[1])), ()):
            rings, holes = self.areas[i]
            if any(r.holds(point) for r in rings) and not any(h.holds(point) for h in holes):
                return i
        return None
