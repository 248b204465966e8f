"""One plausible bad fix on the Triesenberg hairpins changes nothing
spoken: the route from Vaduz to Malbun driven over its hairpins above Vaduz
(from 5 km to 7.3 km along it, where it turns into Turnastrasse) at 30 and at 50 km/h, a fix every 2 s
(tools/fixtures/mknmea.py `drive` over the route's own geometry), once as
recorded and once with one fix moved onto the other leg of a hairpin bend.
The program speaks the same instructions in both runs (the sounds dump's
"navigation" jobs, in order) and never "please turn around".

The moved fix is chosen over the sample's OpenStreetMap extract: a fix of
the drive (after its first five) for which a point of an OSM car road lies
40 m or more from the fix (so on another road than the one driven), where
the drive passes again 100 m or more further on (the bend's other leg),
and within 80 % of the plausibility allowance of the fixes before and
after it: 50 m + 2 s x (1.5 v + 10 m/s), v the drive's speed. Of all such
fixes and points, the one the drive reaches again furthest on is taken,
and the fix is put on that point."""
import os
import sys
import unittest

import ambrel_guidance_test as guidance
import ambrel_outlier_test as outlier
from ambrel_navigation_test import FIND_ROUTE, OSM, Program, VaduzMalbunCase

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "atlas"))
import osm_census  # noqa: E402
import osm_graph  # noqa: E402
from mknmea import metres  # noqa: E402

# Where the drive runs along the route, in metres: the hairpins above Vaduz.
FROM, TO = 5000, 7300
EVERY = 2
# A fix counts as off the road driven this far from it, and a road as the
# bend's other leg when the drive passes it this much further on.
OFF_ROAD, OTHER_LEG = 40, 100
# The fixes before this one let navigation find its route and follow it.
SETTLED = 5
MAS = 3600000


def car_roads(around):
    """The segments of the extract's car roads with a point within about
    300 m of the points `around`, as pairs of (x, y) points in milliseconds
    of arc."""
    margin = 10000  # milliseconds of arc: 300 m north-south, 210 m east-west
    left, right = min(x for x, _ in around) - margin, max(x for x, _ in around) + margin
    bottom, top = min(y for _, y in around) - margin, max(y for _, y in around) + margin
    nodes, _, ways, _ = osm_census.read(OSM)
    segments = []
    for refs, tags in ways.values():
        if tags.get("highway") in osm_graph.CLASSES:
            points = [nodes[r] for r in refs if r in nodes]
            segments.extend((a, b) for a, b in zip(points, points[1:])
                            if any(left <= x <= right and bottom <= y <= top for x, y in (a, b)))
    return segments


def nearest_on(segment, point):
    """The point of `segment` nearest to `point` (flat within a segment)."""
    (ax, ay), (bx, by) = segment
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((point[0] - ax) * dx + (point[1] - ay) * dy) / length))
    return ax + t * dx, ay + t * dy


def passes(track, point):
    """The first distance along `track` (metres, a list of (point, walked))
    at which it comes within 10 m of `point` (the chord between two fixes
    stays that close to the road), or None."""
    for (a, at), (b, _) in zip(track, track[1:]):
        if metres(nearest_on((a, b), point), point) <= 10:
            return at + metres(a, nearest_on((a, b), point))
    return None


def bad_fix(fixes, roads, speed):
    """(index, point) of the fix to move and where to, by the rule above;
    of all such, the one that leaps furthest ahead along the drive."""
    allowance = 0.8 * (50 + EVERY * (1.5 * speed / 3.6 + 10))
    track, walked = [], 0.0
    for a, b in zip(fixes, fixes[1:]):
        track.append((a, walked))
        walked += metres(a, b)
    track.append((fixes[-1], walked))
    best, leap = None, OTHER_LEG
    for i in range(SETTLED, len(fixes) - 1):
        near = [p for p in (nearest_on(s, fixes[i]) for s in roads) if metres(p, fixes[i]) < 150]
        for point in near:
            if (metres(point, fixes[i]) >= OFF_ROAD and metres(point, fixes[i - 1]) <= allowance
                    and metres(point, fixes[i + 1]) <= allowance):
                again = passes(track[i:], point)
                if again is not None and again - track[i][1] >= leap:
                    best, leap = (i, point), again - track[i][1]
    return best


class HairpinTest(VaduzMalbunCase):
    @classmethod
    def setUpClass(cls):
        cls.start_session("<autozoom>no</autozoom><vehicle_type>car</vehicle_type><mode>fastest</mode>"
                          "<pane1>DST</pane1><pane2>TTA</pane2>")

    def test_a_fix_on_the_other_leg_of_a_bend_changes_nothing_spoken(self):
        for speed in (30, 50):
            with self.subTest(speed=speed):
                program = Program(self, self.session)
                program.menu_item(FIND_ROUTE)
                log, count = guidance.drive_file(self.session, program, "hairpins%d" % speed, TO, speed, EVERY,
                                                 skip=FROM)
                self.assertEqual(program.finish(), 0)
                with open(log, newline="") as f:
                    lines = f.readlines()
                # Each fix is an RMC and a GGA sentence.
                fixes = []
                for line in lines[::2]:
                    lat, lon = outlier.fix_position(line)
                    fixes.append((lon * MAS, lat * MAS))
                chosen = bad_fix(fixes, car_roads(fixes), speed)
                self.assertIsNotNone(chosen)
                bad, (x, y) = chosen
                lines[2 * bad:2 * bad + 2] = [outlier.placed_at(line, y / MAS, x / MAS)
                                              for line in lines[2 * bad:2 * bad + 2]]
                disturbed = os.path.join(self.session.folder, "disturbed%d.nmea" % speed)
                with open(disturbed, "w", newline="") as f:
                    f.writelines(lines)

                clean_words, _ = outlier.OutlierTest.drive(self, log, count, EVERY)
                bad_words, _ = outlier.OutlierTest.drive(self, disturbed, count, EVERY)
                self.assertGreaterEqual(len(clean_words), 3, clean_words)
                self.assertEqual(bad_words, clean_words, (bad, fixes[bad], (x, y)))
                self.assertFalse(any("opposite_direction.wav" in files for files in bad_words))


if __name__ == "__main__":
    unittest.main()
