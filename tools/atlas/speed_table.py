"""The road graph's speed table: per function class and urban bit eight
categories, each with one speed, that rise with the speed.

A road's category must hold its stored speed under the category's cap
(CATEGORY_CAPS), so that a class speed capped by the category (restrictions
applied) never comes out below the speed the file gives. When a class has
more speeds than its categories hold, some are merged into others: the
speeds kept are those that make the largest relative error of any merged
speed the smallest (then the sum of the errors), never dropping an
untagged speed; each speed is stored as the kept speed nearest to it
relatively, the lower of two as near. A posted limit above an untagged
speed of its class thus never comes out below it (that speed is kept, and
is at least as near as any lower one)."""

# The router's speed cap of each road category when restrictions are
# applied (km/h); the stored speed table holds one speed per class,
# category and urban bit, 1 to 255 km/h.
CATEGORY_CAPS = (15, 45, 55, 65, 95, 115, 130, 130)
CATEGORIES = len(CATEGORY_CAPS)


def speed_band(speed):
    """The lowest category whose cap holds the speed."""
    return next((k for k, cap in enumerate(CATEGORY_CAPS) if speed <= cap), CATEGORIES - 2)


def categories_of(speeds):
    """{speed: category} of ascending speeds in one class and urban bit:
    each the next category up, at least its speed's band; None when they
    need more categories than there are."""
    out, category = {}, -1
    for speed in speeds:
        category = max(speed_band(speed), category + 1)
        out[speed] = category
    return out if category < CATEGORIES else None


def group_of(attr):
    """The (function class, urban bit) of an attribute word."""
    return attr >> 11 & 15, attr >> 15 & 1


def error(speed, kept):
    return abs(kept - speed) / speed


def nearer(speed, lower, upper):
    """The one of two kept speeds around `speed` that stores it: the
    relatively nearer, the lower when as near."""
    if lower is None:
        return upper
    if upper is None or error(speed, lower) <= error(speed, upper):
        return lower
    return upper


def span_cost(speeds, lower, upper):
    """(largest error, sum of errors) of storing `speeds`, all between the
    kept speeds `lower` and `upper` (None: no kept speed on that side)."""
    errors = [error(s, nearer(s, lower, upper)) for s in speeds]
    return (max(errors, default=0.0), sum(errors))


def worse(a, b):
    """The cost of two parts together."""
    return (max(a[0], b[0]), a[1] + b[1])


def kept_speeds(speeds, fixed):
    """The speeds to keep out of the ascending `speeds`, a superset of
    `fixed` that fits the categories, with the smallest (largest error, sum
    of errors) of the speeds merged.

    A dynamic programme over (last kept speed, its category): the category
    of each kept speed is the lowest it can take after the one before, which
    leaves the most room above."""
    n = len(speeds)
    # best[(i, category)] = (cost of speeds[0..i], previous state) with
    # speeds[i] kept in that category.
    best = {}
    for i, speed in enumerate(speeds):
        if any(s in fixed for s in speeds[:i]):
            break
        category = speed_band(speed)
        if category < CATEGORIES:
            best[(i, category)] = (span_cost(speeds[:i], None, speed), None)
    for i in range(n):
        for category in range(CATEGORIES):
            state = best.get((i, category))
            if state is None:
                continue
            for j in range(i + 1, n):
                after = max(speed_band(speeds[j]), category + 1)
                if after < CATEGORIES:
                    cost = worse(state[0], span_cost(speeds[i + 1:j], speeds[i], speeds[j]))
                    if (j, after) not in best or cost < best[(j, after)][0]:
                        best[(j, after)] = (cost, (i, category))
                if speeds[j] in fixed:  # a fixed speed is never skipped
                    break
    ends = []
    for (i, category), (cost, _) in best.items():
        if not any(s in fixed for s in speeds[i + 1:]):
            ends.append((worse(cost, span_cost(speeds[i + 1:], speeds[i], None)), i, category))
    _, i, category = min(ends)
    kept, state = [], (i, category)
    while state is not None:
        kept.append(speeds[state[0]])
        state = best[state][1]
    return kept[::-1]


class SpeedTable:
    """The speed table of the roads (see the module's description)."""

    def __init__(self, roads):
        """`roads`: (attribute word, speed in km/h, whether posted) of
        every road."""
        groups = {}
        for attr, speed, posted in roads:
            speeds, fixed = groups.setdefault(group_of(attr), (set(), set()))
            speeds.add(speed)
            if not posted:
                fixed.add(speed)
        self.kept = {}  # (class, urban) -> {speed: category}
        self.stored = {}  # (class, urban) -> {speed: stored speed}
        for group, (speeds, fixed) in sorted(groups.items()):
            speeds = sorted(speeds)
            kept = speeds if categories_of(speeds) is not None else kept_speeds(speeds, fixed)
            self.kept[group] = categories_of(kept)
            stored = {}
            for speed in speeds:
                lower = max((k for k in kept if k <= speed), default=None)
                upper = min((k for k in kept if k >= speed), default=None)
                stored[speed] = nearer(speed, lower, upper)
            self.stored[group] = stored

    def speed_of(self, attr, speed):
        """(category, stored speed) of a road's word and speed."""
        group = group_of(attr)
        stored = self.stored[group][speed]
        return self.kept[group][stored], stored

    def merged(self):
        """The report's lines naming each merged speed and what it became."""
        return ["speed merged: class %d%s: %d km/h stored as %d km/h (%+.1f %%)" % (
            cls, " urban" if urban else "", speed, stored, 100.0 * (stored - speed) / speed)
            for (cls, urban), table in sorted(self.stored.items())
            for speed, stored in sorted(table.items()) if stored != speed]

    def speeds(self):
        """The 256 speeds by index: category, class << 3, urban << 7; an
        entry no road uses holds its category's cap."""
        table = [CATEGORY_CAPS[index & 7] for index in range(256)]
        for (cls, urban), kept in self.kept.items():
            for speed, category in kept.items():
                table[category | cls << 3 | urban << 7] = speed
        return table
