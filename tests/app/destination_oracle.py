#!/usr/bin/python3
"""Writes command texts and decides each by the destination rules alone.

Usage: destination_oracle.py TEXTS EXPECTED SEED COUNT
TEXTS gets one command per line; EXPECTED the decision per line:
"destination X Y", "refused" or "ignored".

Rules: the first "=" splits name and value; only the name "destination"
counts; the first ";" splits the value; each part must match
` *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *` whole; |lat| <= 90 and |lon| <= 180
on the value read; then int(float(v) * 3600000).
"""
import random
import re
import sys

NUMBER = re.compile(r" *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+) *")


def decide(text):
    if "=" not in text:
        return "ignored"
    name, value = text.split("=", 1)
    if name != "destination":
        return "ignored"
    if ";" not in value:
        return "refused"
    lat_text, lon_text = value.split(";", 1)
    if not NUMBER.fullmatch(lat_text) or not NUMBER.fullmatch(lon_text):
        return "refused"
    lat, lon = float(lat_text), float(lon_text)
    if abs(lat) > 90 or abs(lon) > 180:
        return "refused"
    return "destination %d %d" % (int(lon * 3600000), int(lat * 3600000))


def number(r, limit):
    decimals = r.randint(0, 9)
    value = r.uniform(-limit, limit)
    text = "%.*f" % (decimals, value)
    if decimals == 0 and r.random() < 0.3:
        text += "."
    if text.startswith("0.") and r.random() < 0.3:
        text = text[1:]
    elif text.startswith("-0.") and r.random() < 0.3:
        text = "-" + text[2:]
    if not text.startswith("-") and r.random() < 0.2:
        text = "+" + text
    return " " * r.randint(0, 2) + text + " " * r.randint(0, 2)


def mutate(r, text):
    choice = r.randint(0, 6)
    at = r.randint(len("destination="), len(text))
    if choice <= 4:
        return text[:at] + "e,x; "[choice] + text[at:]
    if choice == 5:
        return "destination=%s;%s" % (number(r, 90) + "1" * r.randint(0, 1), "180.0000001")
    return "destination=%s;%s" % ("-90.000001", number(r, 180))


def main():
    texts_path, expected_path, seed, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    r = random.Random(seed)
    texts = []
    for i in range(count):
        text = "destination=%s;%s" % (number(r, 90.5), number(r, 180.5))
        if i % 3 == 1:
            text = mutate(r, text)
        if i % 50 == 7:
            text = r.choice(["dest=1;2", "Destination=1;2", "nothing", "", "destination 1;2", "=1;2"])
        texts.append(text)
    with open(texts_path, "w") as f:
        f.write("".join(t + "\n" for t in texts))
    with open(expected_path, "w") as f:
        f.write("".join(decide(t) + "\n" for t in texts))


if __name__ == "__main__":
    main()
