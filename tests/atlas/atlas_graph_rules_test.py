#!/usr/bin/python3
"""The road graph's rules where the data would go wrong, on small extracts
compiled by build_atlas.py: a restriction whose members are missing or do
not meet at the via node is skipped with a report line; a maxspeed in mph
counts in km/h, one that is no speed gives the highway's untagged speed
and a report line; each speed lies in the lowest road category whose cap
holds it; a junction with more than 14 edge ends is split, the node
keeping 14 (its connector to its twin among them), with a report line
naming the node."""
import bz2
import json
import os
import subprocess
import sys
import tempfile

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")


def node(i, lat, lon):
    return '<node id="%d" lat="%.7f" lon="%.7f"/>' % (i, lat, lon)


def way(i, refs, **tags):
    return '<way id="%d">%s%s</way>' % (i, "".join('<nd ref="%d"/>' % r for r in refs),
                                        "".join('<tag k="%s" v="%s"/>' % kv for kv in sorted(tags.items())))


def restriction(i, kind, members):
    return '<relation id="%d">%s<tag k="type" v="restriction"/><tag k="restriction" v="%s"/></relation>' % (
        i, "".join('<member type="%s" ref="%d" role="%s"/>' % m for m in members), kind)


def compile_osm(work, name, body):
    path = os.path.join(work, name + ".osm.bz2")
    with open(path, "wb") as f:
        f.write(bz2.compress(('<?xml version="1.0"?><osm version="0.6">%s</osm>' % body).encode()))
    out = os.path.join(work, name)
    done = subprocess.run(["/usr/bin/python3", COMPILER, path, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return path, out, done


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # A cross at node 1: ways 10 (west-east) and 11 (south-north), a spur
        # 12 from node 2 to node 6 that meets neither at node 1.
        nodes = [node(1, 47.1, 9.5), node(2, 47.1, 9.49), node(3, 47.1, 9.51), node(4, 47.09, 9.5),
                 node(5, 47.11, 9.5), node(6, 47.105, 9.49)]
        ways = [way(10, [2, 1, 3], highway="primary", maxspeed="50 mph"),
                way(11, [4, 1, 5], highway="residential", maxspeed="walk"),
                way(12, [2, 6], highway="tertiary", maxspeed="100")]
        relations = [restriction(20, "only_straight_on", [("way", 10, "from"), ("node", 1, "via"), ("way", 10, "to")]),
                     restriction(21, "no_left_turn", [("way", 10, "from"), ("node", 1, "via"), ("way", 12, "to")]),
                     restriction(22, "no_right_turn", [("way", 11, "from"), ("node", 99, "via"), ("way", 10, "to")]),
                     restriction(23, "no_u_turn", [("way", 11, "from"), ("node", 1, "via"), ("way", 98, "to")])]
        _, out, done = compile_osm(work, "cross", "".join(nodes + ways + relations))
        if done.returncode != 0:
            failures.append("cross: exit %d, %s" % (done.returncode, done.stderr.decode()))
        else:
            with open(os.path.join(out, "report.txt")) as f:
                report = f.read().splitlines()
            for line in ("dropped maxspeed=walk: 1 road way",
                         "restriction 21 skipped: way 12 does not meet node 1",
                         "restriction 22 skipped: node 99 is not in the extract",
                         "restriction 23 skipped: way 98 is not in the extract"):
                if line not in report:
                    failures.append("report.txt lacks %r" % line)
            with open(os.path.join(out, "graph.json")) as f:
                graph = json.load(f)
            # Edges by (plot, entity) are not known here: find them by class.
            by_class = {e["attr"] >> 11 & 15: e["attr"] for e in graph["edges"]}
            got = {cls: (attr >> 8 & 7, attr >> 15 & 1) for cls, attr in by_class.items()}
            # primary "50 mph" (80 km/h): category 4 (cap 95), not urban;
            # residential "walk": its untagged 30 km/h, category 1 (cap 45),
            # urban by its highway; tertiary 100: category 5 (cap 115).
            if got != {1: (4, 0), 5: (1, 1), 3: (5, 0)}:
                failures.append("categories and urban bits %s" % got)
            if graph["forbidden"] or len(graph["allowed"]) != 2:
                failures.append("turn lists: allowed %s forbidden %s" % (graph["allowed"], graph["forbidden"]))
            speeds = graph["speeds"]
            got = (speeds[4 | 1 << 3], speeds[1 | 5 << 3 | 0x80], speeds[5 | 3 << 3])
            if got != (80, 30, 100):
                failures.append("speeds %s" % (got,))
        # A star of 8 ways through node 1: 16 edge ends there.
        star = [node(1, 47.1, 9.5)] + [node(i, 47.1 + 0.001 * (i % 5), 9.5 + 0.001 * i) for i in range(2, 18)]
        star += [way(30 + k, [2 + 2 * k, 1, 3 + 2 * k], highway="service") for k in range(8)]
        path, out, done = compile_osm(work, "star", "".join(star))
        if done.returncode != 0:
            failures.append("star: exit %d, %r" % (done.returncode, done.stderr.decode()))
        else:
            with open(os.path.join(out, "report.txt")) as f:
                if "node 1: 16 road edge ends meet there, more than 14: split into 2 junctions" not in f.read().splitlines():
                    failures.append("star: report.txt names no junction left short")
            with open(os.path.join(out, "graph.json")) as f:
                graph = json.load(f)
            hub = [j for j, p in enumerate(graph["junctions"]) if p == [34200000, 169560000]]
            ends = sum((e["from"] in hub) + (e["to"] in hub) for e in graph["edges"])
            if ends != 14:
                failures.append("star: %d edge ends at node 1, expected 14" % ends)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
