#!/usr/bin/python3
"""Compares "ambrel-dev nmea decode" output with pynmea2, line by line.

Usage: nmea_oracle.py NMEA_FILE DECODED_FILE
Prints one line per disagreement, then "checked N".
"""
import math
import sys

import pynmea2

NO_COORD = 2147483647
NO_ALT = 0x7FFF
NO_SPEED = -1
NO_COURSE = 0x7FFF
NO_WORD = 0xFFFFFFFF
NO_BYTE = 255


def expected(line):
    """Our decoder's fields as pynmea2 reads the line, or None for "-"."""
    try:
        msg = pynmea2.parse(line.upper(), check=False)
    except pynmea2.ChecksumError:
        return None
    fields = {"lon": NO_COORD, "lat": NO_COORD, "alt": NO_ALT, "speed": NO_SPEED,
              "course": NO_COURSE, "date": NO_WORD, "time": NO_WORD, "sats": NO_BYTE, "fix": NO_BYTE}
    kind = msg.sentence_type
    if kind in ("GGA", "RMC"):
        ts = msg.timestamp
        seconds = ts.second + ts.microsecond / 1e6
        total = ts.hour * 3600 + ts.minute * 60 + math.floor(seconds + 0.5)
        fields["time"] = (total // 3600) << 16 | (total % 3600 // 60) << 8 | total % 60
        fields["lat"] = msg.latitude * 3600000
        fields["lon"] = msg.longitude * 3600000
    if kind == "GGA":
        fields["fix"] = 1 if int(msg.gps_qual) > 0 else 0
        fields["sats"] = int(msg.num_sats)
        fields["alt"] = int(float(msg.altitude))
    elif kind == "RMC":
        fields["fix"] = 1 if msg.status == "A" else 0
        fields["speed"] = int(float(msg.spd_over_grnd) * 1.852)
        fields["course"] = int(float(msg.true_course))
        d = msg.datestamp
        fields["date"] = d.year << 16 | d.month << 8 | d.day
    elif kind == "VTG":
        fields["speed"] = int(float(msg.spd_over_grnd_kts) * 1.852)
        fields["course"] = int(float(msg.true_track))
    return fields


def main():
    with open(sys.argv[1], newline="") as f:
        sentences = [l for l in f.read().split("\r\n") if l]
    with open(sys.argv[2]) as f:
        decoded = f.read().splitlines()
    if len(sentences) != len(decoded):
        print("line counts differ: %d sentences, %d decoded" % (len(sentences), len(decoded)))
    names = ["lon", "lat", "alt", "speed", "course", "date", "time", "sats", "fix"]
    for number, (line, ours) in enumerate(zip(sentences, decoded), 1):
        want = expected(line)
        if want is None or ours == "-":
            if (want is None) != (ours == "-"):
                print("%d: %s -> %s, pynmea2 %s" % (number, line, ours, "checksum error" if want is None else "parsed"))
            continue
        got = dict(zip(names, (int(v) for v in ours.split())))
        for name in names:
            if name in ("lat", "lon"):
                ok = abs(got[name] - want[name]) < 1.5
            else:
                ok = got[name] == want[name]
            if not ok:
                print("%d: %s: %s ours %s, pynmea2 %s" % (number, line, name, got[name], want[name]))
    print("checked %d" % len(sentences))


if __name__ == "__main__":
    main()
