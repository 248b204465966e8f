#!/usr/bin/python3
"""Serial receivers followed live by "ambrel-dev gps watch" (AMBREL_DEV),
each on one end of a socat pseudo-terminal pair that the registry names as
a COM port:
- a 10 Hz receiver (about 5.6 KB/s) for 30 s: every fix line under 1 s
  behind the epoch it shows, about one a second, the last epoch within
  1.5 s and nothing after it;
- a 1 Hz receiver for 21 epochs, odd ones ending lines with LF alone: every
  epoch once, in order, each within 1 s of its write.
Both run side by side in real time; every wait and process is bounded.
"""
import atexit
import os
import signal
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TOOL = os.environ["AMBREL_DEV"]
# 48 degrees 7 minutes north in milliseconds of arc; an epoch moves the
# latitude 0.001 minutes (60 mas) north.
BASE_LATITUDE = 173220000
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def sentence(body, end="\r\n"):
    total = 0
    for c in body.encode("ascii"):
        total ^= c
    return "$%s*%02X%s" % (body, total, end)


def fast_epoch(n):
    """GGA, GSA, three GSV, RMC, VTG and GLL: about 560 bytes."""
    time_text = "%02d%02d%05.2f" % (12, (n // 600) % 60, (n % 600) / 10.0)
    lat = "48%07.4f" % (7 + 0.001 * n)
    gsv = "GPGSV,3,%d,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"
    return "".join([
        sentence("GPGGA,%s,%s,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,," % (time_text, lat)),
        sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
        sentence(gsv % 1), sentence(gsv % 2), sentence(gsv % 3),
        sentence("GPRMC,%s,A,%s,N,01131.0000,E,022.4,084.4,230394,003.1,W" % (time_text, lat)),
        sentence("GPVTG,084.4,T,,M,022.4,N,041.5,K"),
        sentence("GPGLL,%s,N,01131.0000,E,%s,A" % (lat, time_text)),
    ])


def slow_epoch(n):
    time_text = "1200%02d.00" % n
    lat = "48%07.4f" % (7 + 0.001 * n)
    end = "\n" if n % 2 else "\r\n"
    return "".join([
        sentence("GPGGA,%s,%s,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,," % (time_text, lat), end),
        sentence("GPRMC,%s,A,%s,N,01131.0000,E,022.4,084.4,230394,003.1,W" % (time_text, lat), end),
        sentence("GPVTG,084.4,T,,M,022.4,N,041.5,K", end),
    ])


class Receiver:
    """A socat pair whose end A is `com` in a registry file of its own, and
    "gps watch" on it; the test feeds end B."""

    def __init__(self, work, name, com, seconds):
        self.a, self.b = os.path.join(work, name + "_a"), os.path.join(work, name + "_b")
        self.socat = subprocess.Popen(["socat", "-d", "-d", "PTY,raw,echo=0,link=" + self.a,
                                       "PTY,raw,echo=0,link=" + self.b],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while not (os.path.exists(self.a) and os.path.exists(self.b)) and time.monotonic() < end:
            time.sleep(0.05)
        registry = os.path.join(work, name + "_registry.ini")
        with open(registry, "w") as f:
            f.write("[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM%d=%s\n" % (com, self.a))
        settings = os.path.join(work, name + "_settings.xml")
        with open(settings, "w") as f:
            f.write('<?xml version="1.0"?><settings><GPS><serial><port>%d</port><speed>38400</speed>'
                    "</serial></GPS></settings>\n" % com)
        env = dict(os.environ, AMBREL_REGISTRY_FILE=registry)
        self.watch = subprocess.Popen([TOOL, "gps", "watch", settings, "--seconds", str(seconds)],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        self.lines = []  # (time read, line)
        self.reader = threading.Thread(target=self._read)
        self.reader.start()
        self.written = {}  # epoch: time written

    def _read(self):
        for line in self.watch.stdout:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def feed(self, epochs, interval, make):
        # The watcher opens end A after "state 1"; give its reader time to
        # set the port up, which drops what came before.
        end = time.monotonic() + 10
        while not any(line == "state 1" for _, line in self.lines) and time.monotonic() < end:
            time.sleep(0.05)
        time.sleep(1.0)
        with open(self.b, "wb", buffering=0) as port:
            start = time.monotonic()
            for n in range(epochs):
                delay = start + n * interval - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                self.written[n] = time.monotonic()
                port.write(make(n).encode("ascii"))
            self.fed = time.monotonic()

    def fixes(self):
        """(time read, epoch) of every fix line."""
        out = []
        for read, line in self.lines:
            if line.startswith("fix "):
                latitude = int(line.split()[2])
                out.append((read, round((latitude - BASE_LATITUDE) / 60)))
        return out

    def finish(self):
        try:
            self.watch.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.watch.kill()
        self.reader.join(timeout=5)
        self.socat.send_signal(signal.SIGTERM)
        try:
            self.socat.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.socat.kill()


def main():
    work = tempfile.mkdtemp(prefix="ambrel_receivers_")
    atexit.register(shutil.rmtree, work, ignore_errors=True)
    fast = Receiver(work, "fast", 5, 36)
    slow = Receiver(work, "slow", 6, 27)
    feeders = [threading.Thread(target=fast.feed, args=(300, 0.1, fast_epoch)),
               threading.Thread(target=slow.feed, args=(21, 1.0, slow_epoch))]
    for feeder in feeders:
        feeder.start()
    for feeder in feeders:
        feeder.join(timeout=60)
    fast.finish()
    slow.finish()

    fixes = fast.fixes()
    check(25 <= len(fixes) <= 45, "10 Hz: %d fix lines" % len(fixes))
    for read, epoch in fixes:
        if epoch in fast.written and read <= fast.fed:
            check(read - fast.written[epoch] < 1.0,
                  "10 Hz: epoch %d shown %.2f s after its write" % (epoch, read - fast.written[epoch]))
    last = [read for read, epoch in fixes if epoch == 299]
    check(len(last) == 1 and last[0] - fast.written[299] < 1.5, "10 Hz: epoch 299 shown at %r" % last)
    check(bool(fixes) and fixes[-1][1] == 299, "10 Hz: lines after epoch 299")

    fixes = slow.fixes()
    check([epoch for _, epoch in fixes] == list(range(21)), "1 Hz: epochs %r" % [e for _, e in fixes])
    for read, epoch in fixes:
        if epoch in slow.written:
            check(read - slow.written[epoch] < 1.0,
                  "1 Hz: epoch %d shown %.2f s after its write" % (epoch, read - slow.written[epoch]))
    if failures:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
