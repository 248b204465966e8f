#!/usr/bin/python3
"""The CPU time of compiling the sample atlas, the cache of voices and icons
warm: tools/atlas/build_atlas.py on the sample extract, as the build runs
it, with the tree's ambrel-dev building the words indexes.

  atlas_compile_bench.py BUILD_TREE [RUNS]

The CPU time is the compiler's and every program it starts (user and
system). A first compile fills the tree's atlas cache when it is cold and
is not counted; then RUNS compiles (default 5) into a scratch folder. Prints
the minimum and the median."""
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


def compiler_env(tree):
    """The environment the build runs the compiler in: the tree's ambrel-dev,
    osm-read and atlas cache."""
    return dict(os.environ, PYTHONHASHSEED="1", PYTHONDONTWRITEBYTECODE="1",
                AMBREL_DEV_TOOL=os.path.join(tree, "tools", "ambrel-dev", "ambrel-dev"),
                AMBREL_OSM_READ=os.path.join(tree, "tools", "atlas", "osm-read"),
                AMBREL_ATLAS_CACHE=os.path.join(tree, "atlas-cache"))


def compile_cpu(env, out):
    """CPU seconds of one compile into `out`."""
    before = children_cpu()
    subprocess.run(["/usr/bin/python3", COMPILER, "--name", "Liechtenstein", EXTRACT, out], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return children_cpu() - before


def arguments(usage):
    """(BUILD_TREE, count: 5 unless given) of the command line, which
    `usage` shows."""
    if len(sys.argv) < 2:
        sys.exit("usage: " + usage)
    return os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 5


def main():
    tree, runs = arguments("atlas_compile_bench.py BUILD_TREE [RUNS]")
    env = compiler_env(tree)
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "liechtenstein")
        compile_cpu(env, out)
        seconds = [compile_cpu(env, out) for _ in range(runs)]
    print("atlas compile, warm cache: CPU min %.2f s  median %.2f s  (%d runs)"
          % (min(seconds), statistics.median(seconds), runs))


if __name__ == "__main__":
    main()
