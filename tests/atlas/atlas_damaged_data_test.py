#!/usr/bin/python3
"""Damaged data is never silent, on a copy of the sample:
  - the roads' block file with 300 bytes changed (not cut) in the data of the
    plot under the start view's centre: map-render draws with status 3 and
    exactly one WRN naming the file; so does one with a box of its plot
    table turned inside out (its minimum above its maximum);
  - graph.bin removed, hydra_tab.bin cut inside its parcel counts, graph.bin
    with another magic: `route plan` Vaduz-Malbun gives "route: no route"
    with exactly one WRN naming the file; so does graph.bin with bytes
    changed where its format has a check: an edge count one higher (the
    size no longer fits the header) and, on the edge the route starts on, junction lists made empty, pointing
    past the junction entries, or no longer listing the edge's nodes;
  - map-view with a settings document that is not well-formed XML refuses
    it: one line "map-view: FILE: ill-formed XML...", status 3, no picture.
The plot table and the graph's junction lists (version 8: after a 24-byte
header, per edge two list words, the first entry's index << 4 | the entry
count, then 12-byte entries {node, length, word}) are read here from the
formats' bytes (python's own reader)."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import sample

CENTRE = (34282066, 169701430)
BOX_UNIT = 20000


def plot_table(data):
    """[(box, data offset or None, record position)] of a block file."""
    count_at = struct.unpack_from("<I", data, 14)[0]
    count = struct.unpack_from("<H", data, count_at)[0]
    at, plots = count_at + 2, []
    for _ in range(count):
        box = struct.unpack_from("<hhhh", data, at)
        if data[at + 8] == 255:
            plots.append((box, None, at))
            at += 9
        else:
            plots.append((box, struct.unpack_from("<I", data, at + 9)[0] & 0x0FFFFFFF, at))
            at += 13
    return plots


def changed_plot_data(data):
    """The file with 300 bytes of the data of the plot under CENTRE changed
    (its header left alone)."""
    plots = plot_table(data)
    offsets = sorted({offset for _, offset, _ in plots if offset is not None})
    box, offset, _ = next(p for p in plots if p[1] is not None and
                          p[0][0] * BOX_UNIT <= CENTRE[0] <= p[0][2] * BOX_UNIT and
                          p[0][1] * BOX_UNIT <= CENTRE[1] <= p[0][3] * BOX_UNIT)
    end = next((o for o in offsets if o > offset), len(data))
    out = bytearray(data)
    for k in range(offset + 8, min(offset + 308, end)):
        out[k] ^= 0x5A
    return bytes(out)


def inverted_box(data):
    """The file with the first plot's box turned inside out."""
    _, _, at = plot_table(data)[0]
    min_x, min_y, max_x, max_y = struct.unpack_from("<hhhh", data, at)
    out = bytearray(data)
    struct.pack_into("<hhhh", out, at, max_x, max_y, min_x, min_y)
    return bytes(out)


def copy_sample(work):
    copy = os.path.join(work, "sample")
    shutil.copytree(sample.SAMPLE, copy)
    for name in ("atlas.xml", "dbs_config.xml"):
        path = os.path.join(copy, name)
        with open(path) as f:
            text = f.read().replace(sample.SAMPLE, copy)
        with open(path, "w") as f:
            f.write(text)
    return copy


def warnings(stderr):
    return [line for line in stderr.splitlines() if line.startswith("WRN ")]


def block_file_faults(copy):
    failures = []
    roads = os.path.join(copy, "liechtenstein", "cat001.mef")
    with open(roads, "rb") as f:
        whole = f.read()
    out = os.path.join(copy, "roads.png")
    for name, damaged in (("plot data changed", changed_plot_data(whole)), ("box inside out", inverted_box(whole))):
        with open(roads, "wb") as f:
            f.write(damaged)
        done = subprocess.run([sample.TOOL, "map-render", "--atlas", os.path.join(copy, "atlas.xml"), "--style",
                               os.path.join(copy, "style.xml"), "--size", "400x240", "--centre",
                               "%d,%d" % CENTRE, "--zoom", "4000", "--out", out], capture_output=True, text=True)
        lines = done.stderr.splitlines()
        if done.returncode != 3 or len(lines) != 1 or warnings(done.stderr) != lines or roads not in lines[0]:
            failures.append("%s: status %d, %r" % (name, done.returncode, done.stderr))
    with open(roads, "wb") as f:
        f.write(whole)
    return failures


def first_edge(copy, table):
    """The graph's edge index of the first item of the route Vaduz-Malbun:
    the road entities of the earlier plots (hydra_tab.bin) + its entity."""
    out = sample.tool("route", "plan", "--atlas", os.path.join(copy, "atlas.xml"), "--style",
                      os.path.join(copy, "style.xml"), "--items", "Vaduz", "Malbun")
    _, plot, entity, _ = (int(w) for w in re.search(r"^item 0 0 (\S+) ", out, re.M).group(1).split(":"))
    count = struct.unpack_from("<I", table, 8)[0]
    counts = struct.unpack_from("<%dH" % count, table, 12)
    return sum(counts[:plot]) + entity


def routing_file_faults(copy):
    failures = []
    folder = os.path.join(copy, "liechtenstein")
    graph, table = os.path.join(folder, "graph.bin"), os.path.join(folder, "hydra_tab.bin")
    with open(graph, "rb") as f:
        whole_graph = f.read()
    with open(table, "rb") as f:
        whole_table = f.read()

    def removed():
        os.remove(graph)

    def cut():
        with open(table, "wb") as f:
            f.write(whole_table[:len(whole_table) // 2])

    def bad_magic():
        with open(graph, "wb") as f:
            f.write(b"XXXX" + whole_graph[4:])
    edge = first_edge(copy, whole_table)

    def write_graph(change):
        data = bytearray(whole_graph)
        change(data)
        with open(graph, "wb") as f:
            f.write(data)

    def edge_count_changed():
        write_graph(lambda d: struct.pack_into("<I", d, 12, struct.unpack_from("<I", d, 12)[0] + 1))

    def lists_emptied():
        write_graph(lambda d: [struct.pack_into("<I", d, at, struct.unpack_from("<I", d, at)[0] & ~15)
                               for at in (24 + 8 * edge, 28 + 8 * edge)])

    def lists_past_entries():
        write_graph(lambda d: struct.pack_into("<II", d, 24 + 8 * edge, 0xFFFFFFF1, 0xFFFFFFF1))

    def nodes_unlisted():
        def change(d):
            edges = struct.unpack_from("<I", d, 12)[0]
            for direction in (0, 1):
                word = struct.unpack_from("<I", d, 24 + 8 * edge + 4 * direction)[0]
                for i in range(word >> 4, (word >> 4) + (word & 15)):
                    at = 24 + 8 * edges + 12 * i
                    if struct.unpack_from("<I", d, at)[0] == 2 * edge + direction:
                        struct.pack_into("<I", d, at, 0xFFFFFFFE)
        write_graph(change)
    for damage, named in ((removed, graph), (cut, table), (bad_magic, graph), (edge_count_changed, graph),
                          (lists_emptied, graph), (lists_past_entries, graph),
                          (nodes_unlisted, graph)):
        damage()
        done = subprocess.run([sample.TOOL, "route", "plan", "--atlas", os.path.join(copy, "atlas.xml"), "--style",
                               os.path.join(copy, "style.xml"), "Vaduz", "Malbun"], capture_output=True, text=True)
        wrn = warnings(done.stderr)
        if done.returncode != 1 or "route: no route\n" not in done.stdout or len(wrn) != 1 or named not in wrn[0]:
            failures.append("%s, %s: status %d, %r, %r" % (damage.__name__, os.path.basename(named),
                                                           done.returncode, done.stdout, done.stderr))
        with open(graph, "wb") as f:
            f.write(whole_graph)
        with open(table, "wb") as f:
            f.write(whole_table)
    return failures


def settings_faults(work):
    settings = os.path.join(work, "settings.xml")
    with open(os.path.join(sample.SAMPLE, "settings_def.xml"), "rb") as f:
        text = f.read()
    with open(settings, "wb") as f:
        f.write(text[:len(text) // 2])
    out = os.path.join(work, "view.png")
    done = subprocess.run([sample.TOOL, "map-view", "--atlas", sample.ATLAS, "--style", sample.STYLE, "--settings",
                           settings, "--size", "200x120", "--out", out], capture_output=True, text=True)
    lines = done.stderr.splitlines()
    if (done.returncode != 3 or len(lines) != 1 or not lines[0].startswith("map-view: %s: ill-formed XML" % settings)
            or os.path.exists(out)):
        return ["ill-formed settings: status %d, %r" % (done.returncode, done.stderr)]
    return []


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        copy = copy_sample(work)
        failures += block_file_faults(copy)
        failures += routing_file_faults(copy)
        failures += settings_faults(work)
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
