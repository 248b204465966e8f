#!/usr/bin/python3
"""The atlas's own map is labelled with its real names: map-render at the
program's start view (Vaduz, zoom 4000) places "Landstrasse" and
"Zollstrasse" along their roads and "Vaduz" and "Schloss Vaduz" beside
their icons; --no-labels places
none, nor does an atlas without a search configuration, silently. Town
names win their place: in frames centred on four towns (place nodes of the
extract) at zooms 2000, 4000 and 7000 each town's name is placed. --level outside 1..3 is refused with status 2 and no picture."""
import json
import os
import re
import subprocess
import sys
import tempfile

import sample

TOWNS = {"Vaduz": "34282066,169701430", "Schaan": "34237123,169798823", "Triesenberg": "34356119,169627025",
         "Malbun": "34590221,169570056"}
VADUZ = ["--centre", TOWNS["Vaduz"], "--zoom", "4000"]
STREET_NAME, POINT_LABEL = 2, 5


def render(folder, *extra, atlas=sample.ATLAS):
    """The placed labels as {purpose: [label text]}."""
    dump = os.path.join(folder, "labels.json")
    sample.tool("map-render", "--atlas", atlas, "--style", sample.STYLE, "--size", "800x480", *extra,
                "--dump-labels", dump, "--out", os.path.join(folder, "frame.png"))
    with open(dump) as f:
        fragments = json.load(f)["fragments"]
    labels = {}
    for fragment in sorted(fragments, key=lambda f: (f["label"], f["first"])):
        labels.setdefault((fragment["category"], fragment["label"]), []).append(fragment["text"])
    out = {}
    for (purpose, _), texts in sorted(labels.items()):
        out.setdefault(purpose, []).append("".join(texts))
    return out


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        labels = render(folder, *VADUZ)
        for name in ("Landstrasse", "Zollstrasse"):
            if name not in labels.get(STREET_NAME, []):
                failures.append("street name %s not placed: %s" % (name, labels.get(STREET_NAME)))
        for name in ("Vaduz", "Schloss Vaduz"):
            if name not in labels.get(POINT_LABEL, []):
                failures.append("point label %s not placed: %s" % (name, labels.get(POINT_LABEL)))
        unlabelled = render(folder, *VADUZ, "--no-labels")
        if unlabelled:
            failures.append("--no-labels placed %s" % unlabelled)
        with open(sample.ATLAS) as f:
            text = f.read()
        atlas = os.path.join(folder, "atlas.xml")
        with open(atlas, "w") as f:
            f.write(re.sub(r"<dbs_config>[^<]*</dbs_config>", "", text))
        unlabelled = render(folder, *VADUZ, atlas=atlas)
        if unlabelled:
            failures.append("an atlas without dbs_config placed %s" % unlabelled)
        for town, centre in TOWNS.items():
            for zoom in ("2000", "4000", "7000"):
                if town not in render(folder, "--centre", centre, "--zoom", zoom).get(POINT_LABEL, []):
                    failures.append("%s at zoom %s: its name is not placed" % (town, zoom))
        for level in ("0", "4"):
            out = os.path.join(folder, "level.png")
            done = subprocess.run([sample.TOOL, "map-render", "--atlas", sample.ATLAS, "--style", sample.STYLE,
                                   "--level", level, "--out", out], capture_output=True, text=True)
            if done.returncode != 2 or "usage" not in done.stderr or os.path.exists(out):
                failures.append("--level %s: status %d" % (level, done.returncode))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
