"""Plane geometry over points in ms of arc."""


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
