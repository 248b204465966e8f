#!/usr/bin/python3
"""The program's start on the sample atlas: the time from exec to the first
presented map frame, the processor time the program spent on it (user and
system, all its threads) and the peak resident memory, headless and in a
window (under xvfb-run when no display is set, else on it).

  start_bench.py BUILD_TREE [RUNS]

Each run starts <tree>/program/ambrel with settings of its own (the
sample's defaults without the drivers' warning) and the test driver's
socket; the first command the driver answers ("idle") runs once the
program is built and waits for input, the map drawn and presented. The
processor time is utime + stime of /proc/<pid>/stat and the peak VmHWM of
/proc/<pid>/status at that moment. Prints the minimum and the median of
RUNS runs (default 5) per mode: on a loaded machine the wall time grows
with the load, the processor time much less."""
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def sample_settings(program_folder):
    """The sample's default settings with the drivers' warning off."""
    with open(os.path.join(program_folder, "registry.ini"), encoding="utf-8") as f:
        atlas = re.search(r"^Atlas=(.*)$", f.read(), re.M).group(1).strip()
    with open(os.path.join(os.path.dirname(atlas), "settings_def.xml"), encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"<warn_drivers>[^<]*</warn_drivers>", "", text, count=1)
    return text.replace("</APP>", "<warn_drivers>no</warn_drivers></APP>", 1)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime: fields 14 and 15 of stat, counted from the state (3).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M).group(1))


def one_start(program, settings, video):
    with tempfile.TemporaryDirectory() as folder:
        for name in ("runtime", "config/Ambrel/7.1"):
            os.makedirs(os.path.join(folder, name), mode=0o700)
        with open(os.path.join(folder, "config/Ambrel/7.1/settings.xml"), "w", encoding="utf-8") as f:
            f.write(settings)
        path = os.path.join(folder, "runtime", "driver.sock")
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"), AMBREL_VIDEO=video,
                   AMBREL_TEST_SOCKET=path, AMBREL_CLOCK="real", SDL_AUDIODRIVER="dummy")
        start = time.monotonic()
        process = subprocess.Popen([program], env=env, cwd=folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            while not os.path.exists(path):
                if process.poll() is not None or time.monotonic() - start > 60:
                    raise RuntimeError("the program did not open its driver socket")
                time.sleep(0.001)
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.settimeout(60)
            sock.connect(path)
            reader = sock.makefile("r")
            sock.sendall(b"idle\n")
            if reader.readline().strip() != "ok":
                raise RuntimeError("the driver did not answer")
            seconds = time.monotonic() - start
            cpu = cpu_seconds(process.pid)
            peak = peak_kib(process.pid)
            sock.sendall(b"quit\n")
            reader.readline()
            sock.close()
            process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return seconds, cpu, peak


def report(program, settings, video, runs):
    results = [one_start(program, settings, video) for _ in range(runs)]
    seconds, cpu, peak = ([r[i] for r in results] for i in range(3))
    print("start %-8s exec to first frame %6.3f s wall (min %.3f), CPU %6.3f s (min %.3f), "
          "peak RSS %6.1f MiB (min %.1f)  (medians of %d)"
          % (video if video == "headless" else "window", statistics.median(seconds), min(seconds),
             statistics.median(cpu), min(cpu), statistics.median(peak) / 1024.0, min(peak) / 1024.0, runs))
    sys.stdout.flush()


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: start_bench.py BUILD_TREE [RUNS]")
    tree = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    program = os.path.join(tree, "program", "ambrel")
    settings = sample_settings(os.path.dirname(program))
    if "--window" in sys.argv:
        report(program, settings, "sdl", runs)
        return
    report(program, settings, "headless", runs)
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        report(program, settings, "sdl", runs)
    elif shutil.which("xvfb-run"):
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, os.path.abspath(__file__),
                        tree, str(runs), "--window"], check=True)
    else:
        print("start window: no display and no xvfb-run")


if __name__ == "__main__":
    main()
