#!/usr/bin/python3
"""Checks the program's ALERT-C event table and message texts against the
event list.

Usage: tmc_events_oracle.py EVENTS_CSV PRINTED_TABLE
       tmc_events_oracle.py --texts EVENTS_CSV AMBREL_DEV
The first form reads "ambrel-dev tmc events" output; the second runs
"ambrel-dev tmc text" on messages of every event. Each event list line is
mapped here on its own terms; prints one line per disagreement, then
"checked N".
"""
import csv
import subprocess
import sys

# The program words these rows its own way; the text without quantifier of
# those taking one is the list's Description.
OWN = {
    1: "1;1;13;0;0;1;2;traffic problem;traffic problem",
    2: "2;1;4;0;0;1;2;queuing traffic (with average speeds %ls). Danger of stationary traffic;"
       "queuing traffic. Danger of stationary traffic",
    12: "12;3;0;0;0;1;2;(%ls) accident(s), traffic being directed around accident area;"
        "accident, traffic being directed around accident area",
    401: "401;5;13;0;1;1;2;closed;closed",
    1701: "1701;23;0;0;2;2;3;(%ls) vehicle(s) on wrong carriageway;vehicle on wrong carriageway",
    2034: "2034;21;13;2;4;0;1;message cancelled;message cancelled",
    2047: "2047;31;13;2;2;2;1;(null message) (completely silent message, see 3.5.4 EN ISO 14819-1);"
          "(null message) (completely silent message, see 3.5.4 EN ISO 14819-1)",
}
NATURE = {"": 0, "F": 1, "S": 2}
DURATION = {"D": 0, "L": 1, "(D)": 2, "(L)": 3, "": 4}
URGENCY = {"": 1, "U": 2, "X": 3}
# Per quantifier type a value and the quantifier text it gives (ISO 14819-1).
QUANTIFIERS = {
    0: (3, "3"), 1: (3, "3"), 2: (1, "less than 10 m"), 3: (1, "5%"), 4: (1, "max. 5 km/h"), 5: (1, "max. 5 min"),
    6: (71, "20 C"), 7: (13, "2:0"), 8: (55, "5.50 t"), 9: (101, "10.50 m"), 10: (7, "7 mm"), 11: (1, ""),
    12: (1, ""),
}


def read_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter=";"))


def expected_lines(rows):
    for r in rows:
        code = int(r["Code"])
        if code in OWN:
            yield code, OWN[code], r
            continue
        if r["Description with Q"]:
            text, q = r["Description with Q"].replace("(Q)", "(%ls)", 1), int(r["Q"])
        else:
            text, q = r["Description"], 13
        line = "%d;%d;%d;%d;%d;%d;%d;%s;%s" % (code, int(r["C"]), q, NATURE[r["N"]], DURATION[r["T"]], int(r["D"]),
                                               URGENCY[r["U"]], text, r["Description"])
        yield code, line, r


def check_table(csv_path, printed_path):
    expected = list(expected_lines(read_rows(csv_path)))
    with open(printed_path, encoding="utf-8") as f:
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


def text_cases(rows):
    """(message line, expected text) for every event."""
    for r in rows:
        code = int(r["Code"])
        plain = OWN[code].split(";")[8] if code in OWN else r["Description"]
        yield "%d" % code, plain
        yield "1 9:%d" % code, "traffic problem; " + plain
        if "(Q)" not in r["Description with Q"]:
            continue
        value, quantifier = QUANTIFIERS[int(r["Q"])]
        if not quantifier:
            text = plain
        elif code in OWN:
            text = OWN[code].split(";")[7].replace("%ls", quantifier, 1)
        else:
            text = r["Description with Q"].replace("(Q)", "(%s)" % quantifier, 1)
        yield "%d 5:%d" % (code, value), text


def check_texts(csv_path, tool):
    cases = list(text_cases(read_rows(csv_path)))
    run = subprocess.run([tool, "tmc", "text"], input="".join(line + "\n" for line, _ in cases), text=True,
                         capture_output=True, timeout=60)
    printed = run.stdout.split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    if run.returncode != 0 or len(printed) != len(cases):
        print("exit %d, %d lines for %d messages: %s" % (run.returncode, len(printed), len(cases), run.stderr))
    for (line, want), got in zip(cases, printed):
        if got != want:
            print("%s: printed %r, expected %r" % (line, got, want))
    print("checked %d" % len(cases))


def main():
    if sys.argv[1] == "--texts":
        check_texts(sys.argv[2], sys.argv[3])
    else:
        check_table(sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
