"""Plane geometry over points in ms of arc."""
import array


class Points:
    """A sequence of (x, y) points kept in one array of 32-bit integers, so
    that a point takes 8 bytes instead of a tuple's 120: it answers len(),
    indexes (negative too) and slices, and iterates, as a list of tuples
    would; it cannot change."""

    __slots__ = ("xy",)

    def __init__(self, points=(), xy=None):
        self.xy = xy if xy is not None else array.array("i", [v for point in points for v in point])

    def __len__(self):
        return len(self.xy) >> 1

    def __getitem__(self, index):
        if isinstance(index, slice):
            start, stop, step = index.indices(len(self))
            if step == 1:
                return Points(xy=self.xy[2 * start:2 * max(start, stop)])
            return Points([self[i] for i in range(start, stop, step)])
        n = len(self)
        if index < 0:
            index += n
        if not 0 <= index < n:
            raise IndexError("point index out of range")
        return self.xy[2 * index], self.xy[2 * index + 1]

    def __iter__(self):
        return zip(self.xy[0::2], self.xy[1::2])

    def box(self):
        """(x0, y0, x1, y1) of the points."""
        xs, ys = self.xy[0::2], self.xy[1::2]
        return min(xs), min(ys), max(xs), max(ys)



def mean_point(points):
    """The mean of the points, rounded half up."""
    n = len(points)
    return ((2 * sum(p[0] for p in points) + n) // (2 * n), (2 * sum(p[1] for p in points) + n) // (2 * n))


def inside(point, ring):
    """Even-odd test of a point against a closed ring."""
    x, y = point
    result = False
    for (ax, ay), (bx, by) in zip(ring, ring[1:]):
        if (ay > y) != (by > y) and x < ax + (bx - ax) * (y - ay) / (by - ay):
            result = not result
    return result
