#!/usr/bin/python3
"""The atlas compiler side by side with Navit's maptool (Debian package
maptool) on the sample extract: CPU seconds (user + system of each and
every program it starts) in interleaved rounds, so that a change of the
machine's load falls on both alike.

  atlas_vs_maptool.py BUILD_TREE [ROUNDS]     (default 5)

The compiler reads the .osm.bz2 itself, with the tree's ambrel-dev building
the words indexes and its atlas cache warm (a first compile fills it and is
not counted); maptool reads the same file through bzcat, as its manual
shows. Prints each round, the medians and the ratio of the medians."""
import os
import resource
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPILER = os.path.join(SOURCE, "tools", "atlas", "build_atlas.py")
EXTRACT = os.path.join(SOURCE, "data", "osm", "liechtenstein-2013-08-03.osm.bz2")


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def cpu_of(command, **options):
    before = children_cpu()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **options)
    return children_cpu() - before


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: atlas_vs_maptool.py BUILD_TREE [ROUNDS]")
    tree = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    env = dict(os.environ, PYTHONHASHSEED="1", PYTHONDONTWRITEBYTECODE="1",
               AMBREL_DEV_TOOL=os.path.join(tree, "tools", "ambrel-dev", "ambrel-dev"),
               AMBREL_ATLAS_CACHE=os.path.join(tree, "atlas-cache"))
    with tempfile.TemporaryDirectory(prefix="atlas-vs-maptool-") as work:
        atlas = os.path.join(work, "atlas")
        compiler = ["/usr/bin/python3", COMPILER, "--name", "Liechtenstein", EXTRACT, atlas]
        maptool = ["sh", "-c", 'bzcat "$1" | maptool "$2"', "sh", EXTRACT, os.path.join(work, "sample.bin")]
        cpu_of(compiler, env=env)  # fills the atlas cache
        ours, theirs = [], []
        for k in range(rounds):
            ours.append(cpu_of(compiler, env=env))
            theirs.append(cpu_of(maptool, cwd=work))
            print("round %d: compiler %.2f s, maptool %.2f s" % (k + 1, ours[-1], theirs[-1]), flush=True)
    mine, navit = statistics.median(ours), statistics.median(theirs)
    print("median CPU: compiler %.2f s, maptool %.2f s, ratio %.2f" % (mine, navit, mine / navit))


if __name__ == "__main__":
    main()
