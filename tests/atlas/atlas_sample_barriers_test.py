#!/usr/bin/python3
"""Routes on the sample go round the barriers of its streets: between the
junctions on either side of the bollard on Freiendorfstrasse (Eschen, way
1235) and of the cycle barrier on Winkelgass (Schaan, way 1264), both ways,
`route plan` type 0 drives networkx's shortest car path (osm_graph.py, the
barrier a dead end of the road) within 0.5 %, far longer than the few
metres through the barrier."""
import sys

import osm_graph
import sample

BARRIERS = [("Freiendorfstrasse", "1235", "52626"), ("Winkelgass", "1264", "15304")]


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
    lengths = sample.planned_metres(sample.ATLAS, sample.STYLE, 0,
                                    [(sample.degrees(nodes[a]), sample.degrees(nodes[b])) for _, a, b in pairs])
    failures = []
    for (name, a, b), got in zip(pairs, lengths):
        expected = oracle.shortest(a, b, 0)[0] / 10.0
        if got is None or abs(got - expected) > 0.005 * expected + 2 or expected < 3 * through[name]:
            failures.append("%s, %s to %s: %s m, networkx %.0f m, %.0f m through the barrier" %
                            (name, a, b, got, expected, through[name]))
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
