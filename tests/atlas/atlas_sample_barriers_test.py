#!/usr/bin/python3
"""Routes on the sample go round the barriers of its streets: between the
junctions on either side of the bollard on Freiendorfstrasse (Eschen, way
1235) and of the cycle barrier on Winkelgass (Schaan, way 1264), both ways,
`route plan` type 0 drives networkx's shortest car path (osm_graph.py, the
barrier a dead end of the road) within 0.5 %, far longer than the few
metres through the barrier."""
import os
import re
import subprocess
import sys
import tempfile

import osm_graph
import sample

BARRIERS = [("Freiendorfstrasse", "1235", "52626"), ("Winkelgass", "1264", "15304")]


def degrees(point):
    return "%.7f,%.7f" % (point[1] / 3600000.0, point[0] / 3600000.0)


def main():
    oracle = osm_graph.CarGraph(sample.OSM)
    nodes = osm_graph.osm_census.read(sample.OSM)[0]
    pairs, through = [], {}
    for name, way, barrier in BARRIERS:
        # The road edges of the way that end at the barrier, and their other ends.
        edges = [e for e in oracle.edges.values() if e["way"] == way and barrier in e["ends"]]
        before, after = [e["ends"][0] if e["ends"][1] == barrier else e["ends"][1] for e in edges]
        through[name] = sum(e["length"] for e in edges) / 10.0
        pairs += [(name, before, after), (name, after, before)]
    with tempfile.TemporaryDirectory() as work:
        listed = os.path.join(work, "pairs")
        with open(listed, "w") as f:
            f.write("".join("%s %s\n" % (degrees(nodes[a]), degrees(nodes[b])) for _, a, b in pairs))
        run = subprocess.run([sample.TOOL, "route", "plan", "--atlas", sample.ATLAS, "--style", sample.STYLE,
                              "--type", "0", "--pairs", listed], capture_output=True, text=True)
    outputs = run.stdout.split("end\n")[:len(pairs)]
    failures = []
    if len(outputs) != len(pairs):
        failures.append("route plan: %d answers for %d pairs: %s" % (len(outputs), len(pairs), run.stderr))
    for (name, a, b), out in zip(pairs, outputs):
        expected = oracle.shortest(a, b, 0)[0] / 10.0
        found = re.search(r"^route (\d+) m", out, re.M)
        got = int(found.group(1)) if found else None
        if got is None or abs(got - expected) > 0.005 * expected + 2 or expected < 3 * through[name]:
            failures.append("%s, %s to %s: %s m, networkx %.0f m, %.0f m through the barrier" %
                            (name, a, b, got, expected, through[name]))
    for line in failures:
        print(line)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
