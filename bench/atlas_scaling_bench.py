#!/usr/bin/python3
"""How the atlas compiler's time and memory grow with the extract: the
sample tiled N x N (each copy shifted by the sample's extent east and north,
its ids offset), written as .osm.pbf with osmium-tool, compiled by
tools/atlas/build_atlas.py under /usr/bin/time.

  atlas_scaling_bench.py BUILD_TREE [N ...]     (default 2 6 12)

Prints per size the input nodes, the CPU seconds (user + system of the
compiler and what it starts), the peak resident memory and the bytes per
input node, and per step the growth of the data, the time and the memory.
The 12 x 12 tiling (about 9.5 M nodes) takes minutes: pin the run to a core
or two (taskset -c 3 ...) on a shared machine."""
import os
import subprocess
import sys
import tempfile

import osmium

from atlas_compile_bench import COMPILER, EXTRACT, compiler_env
ID_STEP = 10 ** 9  # each copy's ids are offset by this, times its number


class Sample(osmium.SimpleHandler):
    """The sample's elements as XML lines whose ids and coordinates are
    fields to fill per copy."""

    def __init__(self):
        super().__init__()
        self.nodes, self.ways, self.relations = [], [], []
        self.box = [180 * 10 ** 7, 90 * 10 ** 7, -180 * 10 ** 7, -90 * 10 ** 7]

    @staticmethod
    def tags(element):
        escape = str.maketrans({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"})
        return "".join('<tag k="%s" v="%s"/>' % (t.k.translate(escape), t.v.translate(escape))
                       for t in element.tags)

    def node(self, n):
        x, y = n.location.x, n.location.y
        self.box = [min(self.box[0], x), min(self.box[1], y), max(self.box[2], x), max(self.box[3], y)]
        self.nodes.append((n.id, x, y, self.tags(n)))

    def way(self, w):
        self.ways.append((w.id, [n.ref for n in w.nodes], self.tags(w)))

    def relation(self, r):
        kinds = {"n": "node", "w": "way", "r": "relation"}
        self.relations.append((r.id, [(kinds[m.type], m.ref, m.role) for m in r.members], self.tags(r)))


def degrees(units):
    return "%d.%07d" % divmod(units, 10 ** 7) if units >= 0 else "-%d.%07d" % divmod(-units, 10 ** 7)


def write_tiling(sample, n, path):
    """The n x n tiling as OSM XML at `path` (nodes, then ways, then
    relations, each by id, as PBF wants them)."""
    width, height = sample.box[2] - sample.box[0] + 1, sample.box[3] - sample.box[1] + 1
    copies = [(i, j) for j in range(n) for i in range(n)]
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<osm version="0.6">\n')
        for k, (i, j) in enumerate(copies):
            offset, dx, dy = k * ID_STEP, i * width, j * height
            f.writelines('<node id="%d" lat="%s" lon="%s" version="1">%s</node>\n' % (
                node_id + offset, degrees(y + dy), degrees(x + dx), tags) for node_id, x, y, tags in sample.nodes)
        for k in range(len(copies)):
            offset = k * ID_STEP
            f.writelines('<way id="%d" version="1">%s%s</way>\n' % (
                way_id + offset, "".join('<nd ref="%d"/>' % (r + offset) for r in refs), tags)
                for way_id, refs, tags in sample.ways)
        for k in range(len(copies)):
            offset = k * ID_STEP
            f.writelines('<relation id="%d" version="1">%s%s</relation>\n' % (
                rid + offset, "".join('<member type="%s" ref="%d" role="%s"/>' % (kind, ref + offset, role)
                                      for kind, ref, role in members), tags)
                for rid, members, tags in sample.relations)
        f.write("</osm>\n")


def compile_measured(env, osm, out):
    """(CPU seconds, peak resident bytes) of one compile."""
    timing = out + ".time"
    subprocess.run(["/usr/bin/time", "-o", timing, "-f", "%U %S %M", "/usr/bin/python3", COMPILER, osm, out],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    with open(timing) as f:
        user, system, kilobytes = f.read().split()[-3:]
    return float(user) + float(system), int(kilobytes) * 1024


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: atlas_scaling_bench.py BUILD_TREE [N ...]")
    tree = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [2, 6, 12]
    env = compiler_env(tree)
    sample = Sample()
    sample.apply_file(EXTRACT)
    rows = []
    with tempfile.TemporaryDirectory(prefix="atlas-scaling-") as work:
        for n in sizes:
            xml, pbf = os.path.join(work, "tiled.osm"), os.path.join(work, "tiled-%d.osm.pbf" % n)
            write_tiling(sample, n, xml)
            subprocess.run(["osmium", "cat", "--overwrite", "-o", pbf, xml], check=True)
            os.unlink(xml)
            seconds, peak = compile_measured(env, pbf, os.path.join(work, "atlas-%d" % n))
            nodes = n * n * len(sample.nodes)
            rows.append((n, nodes, seconds, peak))
            print("%2d x %-2d  %9d nodes  %8.1f s CPU  %7.0f MB peak  %4.0f B/node" % (
                n, n, nodes, seconds, peak / 1e6, peak / nodes), flush=True)
            os.unlink(pbf)
    for (n0, nodes0, s0, m0), (n1, nodes1, s1, m1) in zip(rows, rows[1:]):
        data = nodes1 / nodes0
        print("%d x %d -> %d x %d: data x %.2f, time x %.2f (%.2f of the data's), memory x %.2f (%.2f)" % (
            n0, n0, n1, n1, data, s1 / s0, s1 / s0 / data, m1 / m0, m1 / m0 / data))


if __name__ == "__main__":
    main()
