#!/usr/bin/python3
"""Reads written sentences back with pynmea2 and compares them with the fixes.

Input on stdin: per fix a line "F lon lat alt speed course date time sats fix"
followed by its sentences. Prints one line per disagreement, then "checked N".
"""
import sys

import pynmea2


def compare(number, want, got):
    problems = []
    for name in ("time", "date", "fix", "sats", "alt", "course"):
        if got.get(name) != want[name]:
            problems.append("%s %s != %s" % (name, got.get(name), want[name]))
    for name in ("lat", "lon"):
        if abs(got.get(name, 1e12) - want[name]) > 6:
            problems.append("%s %s != %s" % (name, got.get(name), want[name]))
    if abs(got.get("speed", 1e9) - want["speed"]) > 1:
        problems.append("speed %s != %s" % (got.get("speed"), want["speed"]))
    for p in problems:
        print("%d: %s" % (number, p))


def main():
    names = ["lon", "lat", "alt", "speed", "course", "date", "time", "sats", "fix"]
    groups = []
    for line in sys.stdin.read().splitlines():
        if line.startswith("F "):
            groups.append((dict(zip(names, (int(v) for v in line.split()[1:]))), []))
        elif line:
            groups[-1][1].append(line)
    for number, (want, sentences) in enumerate(groups, 1):
        got = {}
        for s in sentences:
            msg = pynmea2.parse(s, check=True)
            ts = msg.timestamp
            got["time"] = ts.hour << 16 | ts.minute << 8 | ts.second
            got["lat"] = msg.latitude * 3600000
            got["lon"] = msg.longitude * 3600000
            if msg.sentence_type == "GGA":
                got["fix"] = 1 if int(msg.gps_qual) > 0 else 0
                got["sats"] = int(msg.num_sats)
                got["alt"] = int(float(msg.altitude))
            else:
                got["fix"] = 1 if msg.status == "A" else 0
                got["speed"] = int(float(msg.spd_over_grnd) * 1.852)
                got["course"] = int(float(msg.true_course))
                d = msg.datestamp
                got["date"] = d.year << 16 | d.month << 8 | d.day
        compare(number, want, got)
    print("checked %d" % len(groups))


if __name__ == "__main__":
    main()
