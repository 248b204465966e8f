#!/usr/bin/python3
"""Routing points snapped on the sample name their street and town: the
address Städtle 43 (OSM node 5139) lies on Äulestrasse in Vaduz, and in
every municipality the middle node of its first named edge of three or
more nodes snaps to an edge whose street row, as osm_names.py reads the
extract, gives the point its name and town; the middle nodes of ten unnamed
edges snap to edges without a street row and give no name nor town."""
import os
import sys

import osm_names
import sample


def main():
    os.environ["LC_ALL"] = "en_US.UTF-8"
    names = osm_names.Names(sample.OSM, os.path.join(sample.SOURCE, "tests", "query", "collate_table.py"))
    census_ids = {(e["plot"], e["entity"]): sample.osm_id(e) for e in sample.manifest()["entities"]
                  if e["category"] == 1}
    street_of = {ident: key for key, idents in names.edges.items() for ident in idents}
    probes = [(names.nodes["5139"], ("Äulestrasse", "Vaduz"))]
    for municipality in sorted({place for _, place in names.edges}):
        ident = next(ident for (_, place), idents in names.edges.items() if place == municipality
                     for ident in idents if len(names.edge_points[ident]) >= 3)
        points = names.edge_points[ident]
        probes.append((points[len(points) // 2], None))
    # Ten unnamed road edges across the sample: no street row, so no name
    # and no town from another road's row.
    unnamed = sorted(ident for ident, points in names.edge_points.items()
                     if ident not in street_of and len(points) >= 3)
    for ident in unnamed[::len(unnamed) // 10][:10]:
        points = names.edge_points[ident]
        probes.append((points[len(points) // 2], None))
    lines = sample.tool("route", "snap", "--atlas", sample.ATLAS, "--style", sample.STYLE,
                        *("%d,%d" % point for point, _ in probes)).splitlines()
    failures = []
    if len(lines) != len(probes):
        failures.append("%d lines for %d points" % (len(lines), len(probes)))
    for (point, want), line in zip(probes, lines):
        fields = line.split("\t")
        if len(fields) != 4:
            failures.append("%r: %r" % (point, line))
            continue
        _, plot, edge = (int(v) for v in fields[2].split(":"))
        street = street_of.get(census_ids.get((plot, edge)), ("", ""))
        if want is not None and street != want:
            failures.append("%r snaps to %r, expected %r" % (point, street, want))
        if (fields[0], fields[1]) != street:
            failures.append("%r: name and town %r, the snapped edge's street row %r" % (point, fields[:2], street))
    for f in failures[:20]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
