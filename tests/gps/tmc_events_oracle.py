#!/usr/bin/python3
"""Checks "ambrel-dev tmc events" output against the ALERT-C event list.

Usage: tmc_events_oracle.py EVENTS_CSV PRINTED_TABLE
Each event list line is mapped here on its own terms; prints one line per
disagreement, then "checked N".
"""
import csv
import sys

# The program words these rows its own way.
OWN = {
    1: "1;1;13;0;0;1;2;traffic problem",
    2: "2;1;4;0;0;1;2;queuing traffic (with average speeds %ls). Danger of stationary traffic",
    12: "12;3;0;0;0;1;2;(%ls) accident(s), traffic being directed around accident area",
    401: "401;5;13;0;1;1;2;closed",
    1701: "1701;23;0;0;2;2;3;(%ls) vehicle(s) on wrong carriageway",
    2034: "2034;21;13;2;4;0;1;message cancelled",
    2047: "2047;31;13;2;2;2;1;(null message) (completely silent message, see 3.5.4 EN ISO 14819-1)",
}
NATURE = {"": 0, "F": 1, "S": 2}
DURATION = {"D": 0, "L": 1, "(D)": 2, "(L)": 3, "": 4}
URGENCY = {"": 1, "U": 2, "X": 3}


def expected_lines(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter=";"))
    for r in rows:
        code = int(r["Code"])
        if code in OWN:
            yield code, OWN[code], r
            continue
        if r["Description with Q"]:
            text, q = r["Description with Q"].replace("(Q)", "(%ls)", 1), int(r["Q"])
        else:
            text, q = r["Description"], 13
        line = "%d;%d;%d;%d;%d;%d;%d;%s" % (code, int(r["C"]), q, NATURE[r["N"]], DURATION[r["T"]], int(r["D"]),
                                            URGENCY[r["U"]], text)
        yield code, line, r


def main():
    expected = list(expected_lines(sys.argv[1]))
    with open(sys.argv[2], encoding="utf-8") as f:
        printed = f.read().split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    if len(printed) != len(expected):
        print("%d lines printed, %d events" % (len(printed), len(expected)))
    codes = [int(line.split(";")[0]) for line in printed]
    if any(b <= a for a, b in zip(codes, codes[1:])):
        print("codes not strictly ascending")
    for (code, line, row), got in zip(expected, printed):
        if got != line:
            print("event %d: printed %r, expected %r" % (code, got, line))
        urgent = got.split(";")[6] == "3"
        if urgent != (row["U"] == "X"):
            print("event %d: urgency 3 is %s" % (code, urgent))
        marks = got.split(";", 7)[7].count("%ls")
        if marks != (1 if "(Q)" in row["Description with Q"] else 0):
            print("event %d: %d quantifier places" % (code, marks))
    print("checked %d" % len(printed))


if __name__ == "__main__":
    main()
