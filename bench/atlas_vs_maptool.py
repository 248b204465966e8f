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
import statistics
import subprocess
import tempfile

from atlas_compile_bench import COMPILER, EXTRACT, arguments, children_cpu, compiler_env


def cpu_of(command, **options):
    before = children_cpu()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **options)
    return children_cpu() - before


def main():
    tree, rounds = arguments("atlas_vs_maptool.py BUILD_TREE [ROUNDS]")
    env = compiler_env(tree)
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
