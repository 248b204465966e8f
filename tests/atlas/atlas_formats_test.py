#!/usr/bin/python3
"""The atlas compiler reads one extract alike as OSM XML, bzip2-compressed
OSM XML and OSM PBF (the last two written by osmium-tool): the atlases are
byte for byte the same, also when the file's name gives another format's
suffix. A damaged file of each format (cut short, or a PBF block's bytes
overwritten) ends the compile in one line naming the file, status 1, and
leaves the earlier atlas as it was."""
import bz2
import os
import subprocess
import sys
import tempfile

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")


def fixture():
    """A village with a fuel station, two named streets and a track, a
    municipal boundary around them and the file's bounds."""
    x = sample.Extract(bounds=(47.130, 9.500, 47.160, 9.540))
    x.node(1, 9.5200, 47.1400, place="village", name="Dorf")
    x.node(2, 9.5210, 47.1410, amenity="fuel", name="Tank")
    x.node(3, 9.5230, 47.1420)
    x.node(4, 9.5260, 47.1450)
    x.node(5, 9.5180, 47.1460)
    x.way(10, [1, 2, 3], highway="residential", name="Hauptstrasse")
    x.way(11, [3, 4], highway="tertiary", name="Bergweg", maxspeed="60")
    x.way(12, [3, 5], highway="track")
    for i, (lon, lat) in enumerate(((9.505, 47.135), (9.535, 47.135), (9.535, 47.155), (9.505, 47.155))):
        x.node(20 + i, lon, lat)
    x.way(30, [20, 21, 22, 23, 20], boundary="administrative", admin_level="8")
    x.relation(40, [30], type="boundary", boundary="administrative", admin_level="8", name="Dorf")
    return x


def compiled(source, out):
    """(exit status, standard error, {file: bytes} of OUT)."""
    done = subprocess.run(["/usr/bin/python3", COMPILER, source, out], env=dict(os.environ, PYTHONHASHSEED="1"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    files = {}
    for folder, _, names in os.walk(out):
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                files[os.path.relpath(os.path.join(folder, name), out)] = f.read()
    return done.returncode, done.stderr, files


def copy(source, path, cut=None, overwrite=None):
    """A copy of `source` at `path`, cut after `cut` bytes, or with
    `overwrite` (offset, bytes) written over it."""
    with open(source, "rb") as f:
        data = f.read()
    if cut is not None:
        data = data[:cut]
    if overwrite is not None:
        offset, junk = overwrite
        data = data[:offset] + junk + data[offset + len(junk):]
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        plain = os.path.join(work, "dorf.osm")
        with open(plain, "wb") as f:
            f.write(bz2.decompress(open(fixture().write(os.path.join(work, "written.osm.bz2")), "rb").read()))
        forms = {"osm": plain}
        for suffix in ("osm.bz2", "osm.pbf"):
            forms[suffix] = os.path.join(work, "dorf." + suffix)
            subprocess.run(["osmium", "cat", "--no-progress", "-o", forms[suffix], plain], check=True)
        # Each format under another format's name.
        misnamed = {"osm as .osm.pbf": copy(forms["osm"], os.path.join(work, "xml.osm.pbf")),
                    "osm.bz2 as .osm": copy(forms["osm.bz2"], os.path.join(work, "bzip2.osm")),
                    "osm.pbf as .osm.bz2": copy(forms["osm.pbf"], os.path.join(work, "pbf.osm.bz2"))}
        out = os.path.join(work, "atlas")
        atlases = {}
        for name, source in list(forms.items()) + list(misnamed.items()):
            code, error, files = compiled(source, out)
            if code != 0:
                failures.append("%s: exit %d, %r" % (name, code, error))
            atlases[name] = files
        for name, files in atlases.items():
            differing = sorted(set(files) ^ set(atlases["osm"]) |
                               {f for f in files if files[f] != atlases["osm"].get(f)})
            if differing:
                failures.append("%s: differs from the plain file's atlas in %s" % (name, differing[:5]))

        size = {name: os.path.getsize(path) for name, path in forms.items()}
        damaged = {
            "osm cut short": copy(forms["osm"], os.path.join(work, "cut.osm"), cut=size["osm"] * 2 // 3),
            "osm.bz2 cut short": copy(forms["osm.bz2"], os.path.join(work, "cut.osm.bz2"), cut=size["osm.bz2"] // 2),
            "osm.pbf cut short": copy(forms["osm.pbf"], os.path.join(work, "cut.osm.pbf"), cut=size["osm.pbf"] // 2),
            "osm.pbf overwritten": copy(forms["osm.pbf"], os.path.join(work, "junk.osm.pbf"),
                                        overwrite=(size["osm.pbf"] // 2, b"\xff" * 64)),
        }
        for name, source in damaged.items():
            code, error, files = compiled(source, out)
            lines = error.splitlines()
            if code != 1 or len(lines) != 1 or not lines[0].startswith(source + ": "):
                failures.append("%s: exit %d, %r" % (name, code, error))
            if files != atlases["osm"]:
                failures.append("%s: the earlier atlas changed" % name)
            print("%s: %s" % (name, error.strip()))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
