#!/usr/bin/python3
"""The sample's search lists agree with the extract: for each list and typed
prefix, the texts of all pages of `search list` are the distinct names that
osm_names.py (python3-shapely and sqlite3's FTS5) finds, each once; and
named anchors hold."""
import os
import sys
import tempfile

import osm_names
import sample

PREFIXES = ["vad", "sch", "gam", "tries", "städ", "stad", "äule", "aeule", "landstr", "fürst", "im p", "zoll", "av",
            "shell", "rest", "xq"]
ANCHORS = [
    ("city", "sch", ["Schaan", "Schaanwald", "Schellenberg"]),
    ("city", "gam", ["Gamprin", "Gamprin-Bendern"]),
    ("street", "städ", ["Städtle"]),
    ("street", "stad", ["Im Stadel", "Stadttgraba"]),
    ("street", "äule", ["Aeule (2)", "Aeulegraben", "Äule", "Äulestrasse"]),
    ("street", "aeule", ["Aeule (2)", "Aeulegraben", "Äule", "Äulestrasse"]),
    ("street", "landstr", ["Alte Landstrasse (3)", "Landstrasse (5)"]),
    ("poi", "av", ["Avia (2)"]),
    ("poi", "shell", ["Shell (2)"]),
    ("poi", "xq", []),
]


def listed(purposes, prefixes):
    """{(purpose, prefix): the texts of every page of the list}, one process
    per page of all the lists."""
    out = {(purpose, p): [] for purpose in purposes for p in prefixes}
    page, pending = 0, {purpose: list(prefixes) for purpose in purposes}
    while pending:
        texts = sample.tools(*[["search", "list", "--atlas", sample.ATLAS, purpose, "switzerland_ta", "--page",
                                str(page), "--page-size", "100", *left] for purpose, left in pending.items()])
        more = {}
        for (purpose, left), text in zip(pending.items(), texts):
            prefix = left[0]
            for line in text.splitlines():
                if line.startswith("text ") and len(left) > 1:
                    prefix = line[5:]
                elif line == "next 1":
                    more.setdefault(purpose, []).append(prefix)
                elif "\t" in line:
                    out[(purpose, prefix)].append(line.split("\t")[1])
        pending, page = more, page + 1
    return out


def main():
    os.environ["LC_ALL"] = "en_US.UTF-8"
    names = osm_names.Names(sample.OSM, os.path.join(sample.SOURCE, "tests", "query", "collate_table.py"))
    failures = []
    with tempfile.TemporaryDirectory() as home:
        os.environ["XDG_CONFIG_HOME"] = home
        got = listed(("area", "city", "street", "poi"), PREFIXES)
    for (kind, prefix), texts in sorted(got.items()):
        want = names.find(kind, prefix)
        if sorted(texts) != want:
            failures.append("%s %r: listed %s, expected %s" % (kind, prefix, sorted(texts), want))
    for kind, prefix, want in ANCHORS:
        if sorted(got[(kind, prefix)]) != want:
            failures.append("%s %r: listed %s, anchor %s" % (kind, prefix, sorted(got[(kind, prefix)]), want))
    if len(names.rows["street"]) != 690 or len({n for n, _ in names.rows["street"]}) != 595:
        failures.append("the extract gives %d street rows" % len(names.rows["street"]))
    for f in failures[:20]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
