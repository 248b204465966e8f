# Checks thin lines of one-pixel brushes. Input lines "x0 y0 x1 y1 : x,y x,y
# ...", the segment and the pixels drawn. A line is right when it has exactly
# one pixel per step along its major axis (y when |dy| >= |dx|), both end
# pixels, and every pixel lies within 0.5 of the true line along the minor
# axis. Prints "bad LINE REASON" for each wrong line, then "checked N".
import sys

count = 0
for line in sys.stdin:
    if ":" not in line:
        continue
    count += 1
    head, tail = line.split(":")
    x0, y0, x1, y1 = map(int, head.split())
    pixels = [tuple(map(int, p.split(","))) for p in tail.split()]
    dx, dy = x1 - x0, y1 - y0
    y_major = abs(dy) >= abs(dx)
    reason = None
    if (x0, y0) not in pixels or (x1, y1) not in pixels:
        reason = "end pixel missing"
    else:
        major = [p[1] if y_major else p[0] for p in pixels]
        lo, hi = min(y0, y1) if y_major else min(x0, x1), max(y0, y1) if y_major else max(x0, x1)
        if sorted(major) != list(range(lo, hi + 1)):
            reason = "not one pixel per step"
        else:
            for px, py in pixels:
                if y_major:
                    exact = x0 + dx * (py - y0) / dy if dy else x0
                    off = abs(px - exact)
                else:
                    exact = y0 + dy * (px - x0) / dx
                    off = abs(py - exact)
                if off > 0.5:
                    reason = "pixel %d,%d is %.3f off the line" % (px, py, off)
                    break
    if reason:
        print("bad %s: %s" % (line.strip()[:60], reason))
print("checked %d" % count)
