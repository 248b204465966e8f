#!/usr/bin/python3
"""The atlas compiler: a second build over an existing atlas (a copy of the
build tree's, another hash seed) gives the same bytes, the documents naming
the new place; bad input gives one line naming the file and the fault, exit
status 1, and leaves an earlier atlas as it was and no temporary folder."""
import bz2
import os
import shutil
import subprocess
import sys
import tempfile

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")


def compile_into(osm_file, out, seed):
    env = dict(os.environ, PYTHONHASHSEED=str(seed))
    return subprocess.run(["/usr/bin/python3", COMPILER, osm_file, out], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)


def files_of(folder):
    out = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def reproducible(work, failures):
    copy = os.path.join(work, "copy", "liechtenstein")
    shutil.copytree(sample.SAMPLE, copy)
    done = compile_into(sample.OSM, copy, 2)
    if done.returncode != 0:
        failures.append("rebuild failed: %s" % done.stderr.decode())
        return
    built = files_of(sample.SAMPLE)
    rebuilt = files_of(copy)
    if sorted(built) != sorted(rebuilt):
        failures.append("rebuild: files %s against %s" % (sorted(rebuilt), sorted(built)))
    for name in sorted(set(built) & set(rebuilt)):
        if rebuilt[name] != built[name].replace(sample.SAMPLE.encode(), copy.encode()):
            failures.append("rebuild: %s differs" % name)
    if os.listdir(os.path.dirname(copy)) != ["liechtenstein"]:
        failures.append("rebuild left %s" % os.listdir(os.path.dirname(copy)))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def bad_inputs(work, failures):
    with open(sample.OSM, "rb") as f:
        head = f.read(100000)
    osm = ('<?xml version="1.0"?><osm version="0.6"><node id="1" lat="47.1" lon="9.5"/>'
           '<way id="7"><nd ref="1"/><nd ref="9"/><tag k="highway" v="residential"/></way></osm>')
    cases = [
        (write(os.path.join(work, "head.osm.bz2"), head), "not a complete bzip2 stream"),
        (write(os.path.join(work, "way7.osm.bz2"), bz2.compress(osm.encode())),
         "way 7 refers to node 9, which the file lacks"),
        (write(os.path.join(work, "style.osm.bz2"), bz2.compress(open(sample.STYLE, "rb").read())),
         "not an OSM file: root element 'style'"),
        (write(os.path.join(work, "plain.osm.bz2"), b"just some text\n"), "not a bzip2 file"),
        (os.path.join(work, "missing.osm.bz2"), "cannot open"),
    ]
    parent = os.path.join(work, "bad")
    out = os.path.join(parent, "atlas")
    os.makedirs(out)
    write(os.path.join(out, "atlas.xml"), b"<map/>\n")
    for path, fault in cases:
        done = compile_into(path, out, 1)
        err = done.stderr.decode()
        if done.returncode != 1 or err != "%s: %s\n" % (path, fault):
            failures.append("%s: exit %d, %r" % (os.path.basename(path), done.returncode, err))
        if files_of(out) != {"atlas.xml": b"<map/>\n"} or os.listdir(parent) != ["atlas"]:
            failures.append("%s: the earlier atlas changed or a temporary folder is left" % os.path.basename(path))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        bad_inputs(work, failures)
        reproducible(work, failures)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
