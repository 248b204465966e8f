#!/usr/bin/python3
"""The sample atlas holds what an independent census of the extract finds:
the counts the extract is known to give, the same count per category from
`map load` over the whole atlas, and the same OSM ids in the manifest."""
import collections
import sys

import osm_census
import sample

KNOWN = {1: 2965, 2: 1165, 10: 385, 13: 3723, 14: 28, 21: 20}
ROAD_CLASSES = [434, 18, 1652, 271, 124, 241, 225]
PLACE_CLASSES = [2, 3, 14, 1]


def main():
    census = osm_census.census(sample.OSM)
    per_category = collections.Counter()
    for (category, _), elements in census.items():
        per_category[category] += len(elements)
    failures = []
    for category, count in KNOWN.items():
        if per_category[category] != count:
            failures.append("census: category %d has %d, expected %d" % (category, per_category[category], count))
    if [len(census.get((1, k), [])) for k in range(7)] != ROAD_CLASSES:
        failures.append("census: road classes differ")
    if [len(census.get((21, k), [])) for k in range(4)] != PLACE_CLASSES:
        failures.append("census: place classes differ")
    road_ways = {ident.split(":")[1] for k in range(7) for ident, _ in census[(1, k)]}
    if len(road_ways) != 1584:
        failures.append("census: %d road ways, expected 1584" % len(road_ways))
    buildings = sorted(ident for ident, _ in census[(13, 0)] if ident.startswith("relation"))
    if len(buildings) != 1:
        failures.append("census: building relations %s" % buildings)

    manifest = sample.manifest()
    x0, y0, x1, y1 = manifest["bounds"]
    categories = sorted(per_category)
    loads = sample.tools(*[["map", "load", "--atlas", sample.ATLAS, "--style", sample.STYLE, "--rect",
                            "%d,%d,%d,%d" % (x0, y0, x1, y1), "--zoom", "4000", "--cat", str(category)]
                           for category in categories])
    for category, loaded in zip(categories, loads):
        count = sum(1 for line in loaded.splitlines() if line.startswith("id "))
        if count != per_category[category]:
            failures.append("map load: category %d gives %d, the census %d" % (category, count,
                                                                               per_category[category]))
    listed = collections.defaultdict(list)
    for e in manifest["entities"]:
        listed[(e["category"], e["class"])].append(sample.osm_id(e))
    for key in sorted(set(listed) | set(census)):
        if sorted(listed.get(key, [])) != sorted(ident for ident, _ in census.get(key, [])):
            failures.append("manifest: category %d class %d differs from the census" % key)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
