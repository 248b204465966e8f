#!/usr/bin/python3
"""The texts of the sample atlas's entities are those of their OSM tags:
every named road edge and every icon converts to a database id whose label
("T") texts give the name python reads from the extract (the name, else a
POI's brand, else its operator, trimmed; empty when none) and, for roads,
as the house number the "ref" most of the edges of its street row carry
(ties: the smaller text; a row holds a name in one municipality). Unnamed
road edges have no row flag."""
import os
import sys
import tempfile

import osm_census
import sample

FINE = 0x10


def expected_name(tags, keys):
    for key in keys:
        value = tags.get(key, "").strip()
        if value:
            return value
    return ""


def tags_of(entity, node_tags, ways):
    osm = entity["osm"]
    return ways[str(osm["id"])][1] if osm["kind"] == "way" else node_tags[str(osm["id"])]


def most_common(values):
    counts = {}
    for v in values:
        if v:
            counts[v] = counts.get(v, 0) + 1
    return min(counts, key=lambda v: (-counts[v], v)) if counts else ""


def texts_of(rows, option, work):
    """(database row, (name, house)) per manifest entity, through `convert
    m2d` and `texts`."""
    ids = os.path.join(work, "ids.txt")
    with open(ids, "w") as f:
        f.writelines("%d %d %d %d %d\n" % (e["category"], sample.SHEET, e["plot"], e["entity"],
                                           e["flags"] | 0x08 | FINE) for e in rows)
    converted = sample.tool("convert", "--atlas", sample.ATLAS, "m2d", option, ids)
    db_ids = os.path.join(work, "db.txt")
    with open(db_ids, "w") as f:
        f.write(converted)
    out = []
    for line in sample.tool("texts", "--atlas", sample.ATLAS, "--purpose", "T", db_ids).splitlines():
        if line.startswith("  found"):
            name = line.split(' name "', 1)[1].split('" house "', 1)
            out.append((name[0], name[1].split('" description', 1)[0]))
    db_rows = [int(line.split()[2]) for line in converted.splitlines()]
    return len(converted.splitlines()), list(zip(db_rows, out))


def main():
    nodes, node_tags, ways, relations = osm_census.read(sample.OSM)
    entities = sample.manifest()["entities"]
    failures = []
    roads = [e for e in entities if e["category"] == 1]
    named = [e for e in roads if expected_name(ways[str(e["osm"]["id"])][1], ("name",))]
    for e in roads:
        if bool(e["flags"] & 0x08) != (e in named):
            failures.append("road edge %s: row flag %d" % (sample.osm_id(e), e["flags"]))
    icons = [e for e in entities if e["category"] in (10, 21)]
    with tempfile.TemporaryDirectory() as work:
        for rows, option in ((named, "--one3"), (icons, "--one")):
            count, texts = texts_of(rows, option, work)
            if count != len(rows) or len(texts) != len(rows):
                failures.append("%s: %d ids, %d texts for %d entities" % (option, count, len(texts), len(rows)))
                continue
            refs = {}
            for e, (row, _) in zip(rows, texts):
                refs.setdefault(row, []).append(tags_of(e, node_tags, ways).get("ref", "").strip())
            for e, (row, (name, house)) in zip(rows, texts):
                tags = tags_of(e, node_tags, ways)
                keys = ("name", "brand", "operator") if e["category"] == 10 else ("name",)
                want = (expected_name(tags, keys), most_common(refs[row]) if e["category"] == 1 else "")
                if (name, house) != want:
                    failures.append("%s: texts %s, expected %s" % (sample.osm_id(e), (name, house), want))
    unnamed_pois = sum(1 for e in icons if e["category"] == 10 and not expected_name(
        tags_of(e, node_tags, ways), ("name", "brand", "operator")))
    if unnamed_pois != 159:
        failures.append("%d POIs without name, brand or operator, expected 159" % unnamed_pois)
    way38 = [e for e in named if e["osm"]["id"] == 38]
    if len(way38) != 2 or expected_name(ways["38"][1], ("name",)) != "Städtle":
        failures.append("way 38 has %d named edges" % len(way38))
    for f in failures[:20]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
