# The oracle of the house-number list: the single numbers that a typed
# prefix lists for a street, from the ground truth's house-number texts.
# Input (JSON): {"truth": path of truth.json, "sheet": map sheet id,
# "street": name, "prefixes": [text, ...]}. Output: one line per prefix,
# the prefix and then the matching numbers in ascending order, separated by
# blanks. Segments with the same four texts share one range; a side runs
# from its smaller to its larger number, every number when they differ in
# parity and every second one otherwise; a text that is not all digits is
# no number, and the texts after the four are none either.
import json
import sys


def numbers_of_side(first, last):
    values = sorted(int(t) for t in (first, last) if t.isascii() and t.isdigit())
    if not values:
        return []
    low, high = values[0], values[-1]
    return list(range(low, high + 1, 1 if (high - low) % 2 else 2))


def sheets(sheet):
    yield sheet
    for child in sheet.get("sheets", []):
        yield from sheets(child)


request = json.load(sys.stdin)
with open(request["truth"]) as f:
    truth = json.load(f)
data = next(s["data"] for top in truth["sheets"] for s in sheets(top) if s["id"] == request["sheet"])
street = next(s for s in data["streets"] if s["name"] == request["street"])
ranges = {tuple(seg["house"][:4]) for seg in street.get("segments", []) if seg.get("house")}
numbers = []
for a1, b1, a2, b2 in ranges:
    numbers += numbers_of_side(a1, a2) + numbers_of_side(b1, b2)
for prefix in request["prefixes"]:
    print(" ".join([prefix] + [str(n) for n in sorted(numbers) if str(n).startswith(prefix)]))
