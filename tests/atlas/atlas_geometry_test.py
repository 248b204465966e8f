#!/usr/bin/python3
"""Entities of the sample atlas have the points of their OSM nodes: for 500
entities drawn from the manifest, `map load --ids` prints exactly the points
the census computes (rounded, consecutive repeats dropped, areas closed);
every road edge begins and ends at a junction (or a barrier closed to
cars) and has none inside."""
import os
import random
import sys
import tempfile

import osm_census
import sample


def main():
    data = osm_census.read(sample.OSM)
    census = osm_census.census(sample.OSM, data)
    points_of = {}
    for (category, cls), elements in census.items():
        for ident, points in elements:
            points_of.setdefault((category, ident), []).append(points)
    entities = sample.manifest()["entities"]
    drawn = random.Random(43).sample(entities, 500)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        ids = os.path.join(work, "ids.txt")
        with open(ids, "w") as f:
            f.writelines("%d %d %d %d\n" % (e["category"], sample.SHEET, e["plot"], e["entity"]) for e in drawn)
        loaded = sample.parse_entities(sample.tool("map", "load", "--atlas", sample.ATLAS, "--style", sample.STYLE,
                                                   "--ids", ids))
    if len(loaded) != len(drawn):
        failures.append("map load --ids gave %d entities for %d ids" % (len(loaded), len(drawn)))
    by_ids = {ids: (cls, points) for ids, cls, _, points in loaded}
    for e in drawn:
        ids = (e["category"], sample.SHEET, e["plot"], e["entity"])
        cls, points = by_ids.get(ids, (None, None))
        expected = points_of.get((e["category"], sample.osm_id(e)), [])
        if e["category"] in (11, 12, 13, 14):
            expected = [p + [p[0]] for p in expected]
        if cls != e["class"] or [list(p) for p in points] not in [[list(q) for q in p] for p in expected]:
            failures.append("entity %s (%s): points differ" % (ids, sample.osm_id(e)))

    # Junctions: a road way's ends and the nodes road ways pass twice or
    # more; a barrier closed to cars cuts as one.
    nodes, node_tags, ways, _ = data
    passes = {}
    road_ways = {e["osm"]["id"] for e in entities if e["category"] == 1}
    for w in road_ways:
        for n in ways[str(w)][0]:
            passes[n] = passes.get(n, 0) + 1
    for n in passes:
        if osm_census.closed_to_cars(node_tags.get(n, {})):
            passes[n] += 1
    for e in entities:
        if e["category"] != 1:
            continue
        refs = ways[str(e["osm"]["id"])][0]
        first, last = str(e["osm"]["first_node"]), str(e["osm"]["last_node"])
        ends = {refs[0], refs[-1]}
        a = refs.index(first)
        b = a + 1 + refs[a + 1:].index(last)
        if any(n not in ends and passes[n] < 2 for n in (first, last)) or \
                any(passes[n] >= 2 for n in refs[a + 1:b]):
            failures.append("road edge %s: not cut at junctions" % sample.osm_id(e))
    for f in failures[:20]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
