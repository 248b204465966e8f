#!/usr/bin/python3
"""Replays of recorded logs through "ambrel-dev gps watch --replay"
(AMBREL_DEV): logs with CR LF or LF alone and logs behind 3 KB of other
sentences give their six fixes where pynmea2 reads them; a log without
positions is no journey. Each run is bounded.
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

import pynmea2

TOOL = os.environ["AMBREL_DEV"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def sentence(body):
    total = 0
    for c in body.encode("ascii"):
        total ^= c
    return "$%s*%02X\r\n" % (body, total)


def epochs():
    """Six epochs of GGA and RMC, one second apart, moving north-east."""
    text = ""
    for n in range(6):
        time = "1200%02d.00" % n
        lat = "48%07.4f" % (7.0381 + 0.0173 * n)
        lon = "011%07.4f" % (31.0007 + 0.0291 * n)
        text += sentence("GPGGA,%s,%s,N,%s,E,1,08,0.9,545.4,M,46.9,M,," % (time, lat, lon))
        text += sentence("GPRMC,%s,A,%s,N,%s,E,022.4,084.4,230394,003.1,W" % (time, lat, lon))
    return text


def other_sentences(size):
    bodies = ["GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00",
              "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", "PMTK001,314,3"]
    text = ""
    while len(text) < size:
        text += sentence(bodies[len(text) % 3])
    return text


def expected_positions(text):
    """(lon, lat) in milliseconds of arc of each GGA, as pynmea2 reads it."""
    positions = []
    for line in text.replace("\r", "").split("\n"):
        if line.startswith("$GPGGA"):
            message = pynmea2.parse(line)
            positions.append((message.longitude * 3600000, message.latitude * 3600000))
    return positions


def watch(settings, path):
    return subprocess.Popen([TOOL, "gps", "watch", settings, "--seconds", "20", "--replay", path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def main():
    work = tempfile.mkdtemp(prefix="ambrel_replays_")
    atexit.register(shutil.rmtree, work, ignore_errors=True)
    settings = os.path.join(work, "settings.xml")
    with open(settings, "w") as f:
        f.write('<?xml version="1.0"?><settings></settings>\n')
    logs = {
        "CR LF": epochs(),
        "LF alone": epochs().replace("\r\n", "\n"),
        "after other sentences": other_sentences(3000) + epochs(),
        "empty": "",
        "no positions": other_sentences(2000),
    }
    runs = {}
    for name, text in logs.items():
        path = os.path.join(work, name.replace(" ", "_") + ".nmea")
        with open(path, "w", newline="") as f:
            f.write(text)
        runs[name] = (path, watch(settings, path))  # the replays run side by side

    for name, (path, run) in runs.items():
        out, err = run.communicate(timeout=30)
        lines = out.splitlines()
        fixes = [line.split() for line in lines if line.startswith("fix ")]
        if logs[name].count("GPGGA") > 0:
            check(run.returncode == 0, "%s: exit %d" % (name, run.returncode))
            check(lines[-1:] == ["replayed"], "%s: last line %r" % (name, lines[-1:]))
            want = expected_positions(logs[name])
            check(len(fixes) == len(want) == 6, "%s: %d fix lines" % (name, len(fixes)))
            for fix, (lon, lat) in zip(fixes, want):
                check(abs(int(fix[1]) - lon) <= 1.5 and abs(int(fix[2]) - lat) <= 1.5,
                      "%s: %s %s, pynmea2 %.1f %.1f" % (name, fix[1], fix[2], lon, lat))
        else:
            check(run.returncode == 1, "%s: exit %d" % (name, run.returncode))
            check(not fixes, "%s: fix lines" % name)
            check("timeout" in lines and "replayed" not in lines, "%s: lines %r" % (name, lines))
            check("NMEA replay: no GGA, RMC or VTG sentence in '%s'" % path in err, "%s: no ERR line" % name)
            check("gps watch: no GGA, RMC or VTG sentence in %s\n" % path in err, "%s: stderr %r" % (name, err))
    if failures:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
