#!/usr/bin/python3
"""The sample's POIs are map category 10 and each one's class is its kind's
id in the search configuration's code tables: the census of the extract
gives 385 POIs in category 10 and the 28 water areas in category 14, the
manifest holds no category 20, every POI class names in some "poinames_<g>"
the kind the census's tags give it, and the search's "poi" tables carry 10
as their id."""
import collections
import os
import sys
import xml.etree.ElementTree as ET

import osm_census
import osm_names
import sample

POIS, WATER, OLD_POIS = 10, 14, 20


def kinds(config):
    """{kind id: caption} over every "poinames_<g>" table."""
    out = {}
    for content in config.iter("table_content"):
        if content.findtext("id", "").startswith("poinames_"):
            for row in content.iter("row"):
                out[int(row.findtext("id"))] = row.findtext("name")
    return out


def main():
    failures = []
    census = osm_census.census(sample.OSM)
    per_category = collections.Counter()
    for (category, _), elements in census.items():
        per_category[category] += len(elements)
    for category, count in ((POIS, 385), (WATER, 28), (OLD_POIS, 0)):
        if per_category[category] != count:
            failures.append("census: category %d has %d, expected %d" % (category, per_category[category], count))

    config = ET.parse(os.path.join(sample.SAMPLE, "dbs_config.xml")).getroot()
    known = kinds(config)
    manifest = sample.manifest()["entities"]
    listed = collections.Counter((e["category"], e["class"]) for e in manifest)
    for (category, cls), elements in sorted(census.items()):
        if category != POIS:
            continue
        if known.get(cls) != osm_names.CAPTIONS[cls]:
            failures.append("class %d: kind %r, the tags give %r" % (cls, known.get(cls), osm_names.CAPTIONS[cls]))
        if listed[(category, cls)] != len(elements):
            failures.append("class %d: %d in the manifest, %d in the census" % (cls, listed[(category, cls)],
                                                                                len(elements)))
    if any(category == OLD_POIS for category, _ in listed):
        failures.append("the manifest still holds category %d" % OLD_POIS)
    ids = {int(t.findtext("id")) for t in config.iter("db_table") if t.findtext("name") == "poi"}
    if ids != {POIS}:
        failures.append("poi table ids %s" % sorted(ids))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
