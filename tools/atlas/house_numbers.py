"""The house numbers of one street row, as the search database stores them
on the row's edges.

`number_street(edges, addresses, distance)` takes the row's edges, its
addresses [(addr:housenumber value, point)] in object order and
`distance(point, edge points)`, and gives every edge that holds any of them:
  e["house"]         the texts A1, B1, A2, B2 (side A the odd numbers, side B
                     the even ones: each its first and last number, the last
                     empty when it is the first; both empty without numbers),
                     then the edge's other texts ("12a", "3-7")
  e["house_points"]  {key: point}: a number's key is the number; the other
                     text at place i of e["house"] has TEXT_KEY + i
A value lists its numbers separated by ";" or ",". A plain number is kept as
a number; a range "3-7" as its numbers (3, 5 and 7; "2-5" gives 2 to 5) and
as a text, so that typing 5 or "3-7" finds it; anything else ("12a") as a
text. Each number and text has the point of its first object, a plain
number's before a range's, and is listed by the edge nearest to that point;
the numbers of one side then become one range per edge, without two edges'
ranges overlapping: where they would, the edge nearest to most of the
overlapping numbers takes them all (ties: the edge first in the row). So a
number typed in the street is listed once, and its point is found by the
number whichever edge lists it.
"""
import re

# The key of the first text in the address-point table (numbers keep to
# the 31 bits below it).
TEXT_KEY = 0x80000000
# The texts A1, B1, A2, B2 come first.
RANGE_TEXTS = 4
# A range spanning more is kept only as a text.
LONGEST_RANGE = 1000

PLAIN = re.compile(r"[0-9]+")
RANGE = re.compile(r"([0-9]+)\s*-\s*([0-9]+)")


def number_texts(value):
    """The house numbers of an addr:housenumber value."""
    return [t.strip() for t in re.split(r"[;,]", value) if t.strip()]


def plain_number(text):
    return int(text) if PLAIN.fullmatch(text) and int(text) < TEXT_KEY else None


def range_numbers(text):
    """The numbers of a range text, [] when it is none."""
    match = RANGE.fullmatch(text)
    if not match:
        return []
    low, high = sorted(int(v) for v in match.groups())
    if high >= TEXT_KEY or high - low > LONGEST_RANGE:
        return []
    return list(range(low, high + 1, 2 if (high - low) % 2 == 0 else 1))


def side_ranges(numbers, owner, edge_count):
    """{edge index: (first, last)} of one side's sorted numbers, each of
    which `owner` gives its nearest edge: the spans of the edges' numbers
    merged where they overlap, each merged span to the edge owning most of
    its numbers."""
    first, last = {}, {}
    for i, n in enumerate(numbers):
        first.setdefault(owner[n], i)
        last[owner[n]] = i
    ranges = {}
    start = 0
    while start < len(numbers):
        end = last[owner[numbers[start]]]
        i = start
        while i <= end:
            end = max(end, last[owner[numbers[i]]])
            i += 1
        counts = [0] * edge_count
        for n in numbers[start:end + 1]:
            counts[owner[n]] += 1
        taker = min(range(edge_count), key=lambda e: (-counts[e], e))
        ranges[taker] = (numbers[start], numbers[end])
        start = end + 1
    return ranges


def number_street(edges, addresses, distance):
    """Gives the edges their house texts and points; answers how many
    numbers and texts the row has."""
    points, texts = {}, {}
    listed = [(text, point) for value, point in addresses for text in number_texts(value)]
    for text, point in listed:
        if plain_number(text) is not None:
            points.setdefault(plain_number(text), point)
    for text, point in listed:
        if plain_number(text) is None:
            for n in range_numbers(text):
                points.setdefault(n, point)
            texts.setdefault(text, point)

    def nearest(point):
        return min(range(len(edges)), key=lambda i: distance(point, edges[i]["points"]))

    owner = {n: nearest(point) for n, point in points.items()}
    sides = [side_ranges(sorted(n for n in points if n % 2 == parity), owner, len(edges)) for parity in (1, 0)]
    others = {}
    for text, point in texts.items():
        others.setdefault(nearest(point), []).append((text, point))
    for i, e in enumerate(edges):
        if not any(i in side for side in sides) and i not in others:
            continue
        (a1, a2), (b1, b2) = [side[i] if i in side else (None, None) for side in sides]
        e["house"] = [str(a1) if a1 is not None else "", str(b1) if b1 is not None else "",
                      str(a2) if a2 not in (None, a1) else "", str(b2) if b2 not in (None, b1) else ""]
        e["house_points"] = {n: points[n] for side in sides if i in side
                             for n in points if side[i][0] <= n <= side[i][1] and n % 2 == side[i][0] % 2}
        for place, (text, point) in enumerate(others.get(i, []), RANGE_TEXTS):
            e["house"].append(text)
            e["house_points"][TEXT_KEY + place] = point
    return len(points) + len(texts)
