#!/usr/bin/python3
"""Routes to and from junctions where one-way roads meet (roundabouts among
them), on the sample: every junction node of the extract with a one-way
road edge is a destination (from a junction of two-way roads near the
middle of the roads) and a departure (to that junction) of `route plan`
type 0. Each route's length equals networkx's best arrival at the node
(osm_graph.py) within 0.5 %, and no route networkx finds is refused: the
point snaps, of the edges meeting there, to one a car arrives on or
leaves on without a detour."""
import sys

import osm_graph
import sample


def main():
    oracle = osm_graph.CarGraph(sample.OSM)
    nodes = osm_graph.osm_census.read(sample.OSM)[0]
    one_way = sorted({end for e in oracle.edges.values() if e["fields"]["direction"] in (0, 1) for end in e["ends"]
                      if len(oracle.leaving[end]) >= 2}, key=int)
    # The origin: a junction of three or more two-way roads, nearest the
    # middle of the road junctions.
    xs = sorted(nodes[n][0] for n in oracle.leaving)
    ys = sorted(nodes[n][1] for n in oracle.leaving)
    middle = (xs[len(xs) // 2], ys[len(ys) // 2])
    two_way = [n for n, leaving in oracle.leaving.items()
               if len(leaving) >= 3 and all(oracle.edges[i]["fields"]["direction"] == 2
                                            and oracle.edges[i]["fields"]["class"] != 7 for i, _ in leaving)]
    origin = min(two_way, key=lambda n: (nodes[n][0] - middle[0]) ** 2 + (nodes[n][1] - middle[1]) ** 2)
    pairs = [(origin, n) for n in one_way] + [(n, origin) for n in one_way]
    graph = oracle.digraph(0)
    failures = []
    lengths = sample.planned_metres(sample.ATLAS, sample.STYLE, 0,
                                    [(sample.degrees(nodes[a]), sample.degrees(nodes[b])) for a, b in pairs])
    for (a, b), got in zip(pairs, lengths):
        try:
            expected = oracle.shortest(a, b, 0, graph)[0] / 10.0
        except Exception:  # networkx finds no path
            expected = None
        if expected is None and got is None:
            continue
        if expected is None or got is None or abs(got - expected) > 0.005 * expected + 2:
            failures.append("%s to %s: %s m, networkx %s m" % (a, b, got, expected))
    for line in failures[:30]:
        print(line)
    print("%d routes, %d failures" % (len(pairs), len(failures)))
    return 1 if failures or len(one_way) < 50 else 0


if __name__ == "__main__":
    sys.exit(main())
