#!/usr/bin/python3
"""The atlas's own map is labelled with its real names: map-render at the
program's start view (Vaduz, zoom 4000) places "Landstrasse" and
"Zollstrasse" along their roads and "Vaduz" beside its icon, but no POI's
name ("Schloss Vaduz"), which comes with the POI icons in a street's view
(zoom 1500), beside its icon (each point label of a named place or POI node
below its icon and centred on it), and map-view draws the start view's very
picture; --no-labels
places none, nor does an atlas without a search configuration, silently:
map-view then draws map-render's picture without labels.
Town names win their place: in frames centred on four towns (place nodes of
the extract) at zooms 2000, 4000 and 7000 each town's name is placed, and
no two labels overlap (label_frame_check.py's shapely test, which also
checks the start view against its picture without labels). --level outside
1..3 is refused with status 2 and no picture."""
import json
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image

import osm_census
import sample

sys.path.insert(0, os.path.join(sample.SOURCE, "tests", "render"))
import label_frame_check  # noqa: E402

TOWNS = {"Vaduz": "34282066,169701430", "Schaan": "34237123,169798823", "Triesenberg": "34356119,169627025",
         "Malbun": "34590221,169570056"}
VADUZ = ["--centre", TOWNS["Vaduz"], "--zoom", "4000"]
VADUZ_STREETS = ["--centre", TOWNS["Vaduz"], "--zoom", "1500"]
STREET_NAME, POINT_LABEL = 2, 5
SIZE = (800, 480)


class Frames:
    """The map-render frames (and other command lines) of the test: asked
    for first, then all run by one process of the tool. Each frame has
    files of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.lines = []  # (words, labels dump, picture)
        self.answers = None

    def add(self, *extra, atlas=sample.ATLAS, dump=True):
        """Asks for a frame of the atlas; answers its number."""
        name = os.path.join(self.folder, "frame%d" % len(self.lines))
        labels = name + ".json" if dump else None
        picture = name + ".png"
        words = ["map-render", "--atlas", atlas, "--style", sample.STYLE, "--size", "%dx%d" % SIZE, *extra]
        self.lines.append((words + (["--dump-labels", labels] if dump else []) + ["--out", picture], labels, picture))
        return len(self.lines) - 1

    def add_line(self, words):
        """Asks for another command line of the tool; answers its number."""
        self.lines.append((words, None, None))
        return len(self.lines) - 1

    def run(self):
        self.answers = sample.batch(*[words for words, _, _ in self.lines])

    def answer(self, number):
        """(exit code, standard output, standard error) of a command line."""
        return self.answers[number]

    def output(self, number):
        """The standard output of a command line; fails the test, naming the
        line and its error text, when it exited non-zero."""
        return sample.output(self.lines[number][0], self.answers[number])

    def labels(self, number):
        return self.lines[number][1]

    def picture(self, number):
        return self.lines[number][2]

    def placed(self, number):
        """The frame's placed labels as {(purpose, label number): [fragment]},
        with its centre and scale."""
        values = dict(line.split(" ", 1) for line in self.output(number).splitlines())
        with open(self.labels(number)) as f:
            fragments = json.load(f)["fragments"]
        labels = {}
        for fragment in sorted(fragments, key=lambda f: (f["label"], f["first"])):
            labels.setdefault((fragment["category"], fragment["label"]), []).append(fragment)
        return labels, tuple(int(v) for v in values["centre"].split(",")), int(values["scale"])

    def render(self, number):
        """The frame's placed labels as {purpose: [label text]}."""
        out = {}
        for (purpose, _), fragments in sorted(self.placed(number)[0].items()):
            out.setdefault(purpose, []).append("".join(f["text"] for f in fragments))
        return out


def frame_check(frames, labelled, unlabelled):
    """label_frame_check.py's faults of the start view (the frame labelled)
    against its picture without labels (the frame unlabelled)."""
    frames.output(labelled)
    frames.output(unlabelled)
    done = subprocess.run(["/usr/bin/python3", label_frame_check.__file__, frames.labels(labelled),
                           frames.picture(labelled), frames.picture(unlabelled)], capture_output=True, text=True)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or not lines or not lines[-1].startswith("checked "):
        return ["label_frame_check.py failed: %s" % done.stderr]
    return ["start view: " + line for line in lines[:-1]]


def icon_height(tags):
    """The height of the icon of a place or POI node in the frames' image
    set: the large one, as the program's 800 x 480 screen counts as large."""
    place = osm_census.first_match(osm_census.PLACE, tags)
    name = "c021_%02d.png" % place if place is not None else "c010_%02d.png" % osm_census.first_match(
        osm_census.POI, tags)
    return Image.open(os.path.join(sample.SAMPLE, "images", "large", "poi", name)).height


def map_views(frames, bare_atlas):
    """Asks for map-view at the start view (its settings' /APP/x, /APP/y
    and /APP/zoom) and for the picture map-render draws of it, labelled,
    with --no-labels, and over an atlas without a search configuration;
    answers [(name, map-render frame, map-view line, its picture)]."""
    centre = TOWNS["Vaduz"].split(",")
    with open(os.path.join(sample.SAMPLE, "settings_def.xml")) as f:
        text = f.read()
    for key, value in (("x", centre[0]), ("y", centre[1]), ("zoom", "4000")):
        text = re.sub(r"(<APP>.*?<%s>)[^<]*(</%s>)" % (key, key), r"\g<1>%s\g<2>" % value, text, count=1)
    settings = os.path.join(frames.folder, "settings.xml")
    with open(settings, "w") as f:
        f.write(text)
    rows = [("labelled", [], [], sample.ATLAS),
            ("--no-labels", ["--no-labels"], ["--no-labels"], sample.ATLAS),
            ("without dbs_config", ["--no-labels"], [], bare_atlas)]
    views = []
    for name, render_extra, view_extra, atlas in rows:
        picture = os.path.join(frames.folder, "view%d.png" % len(views))
        views.append((name, frames.add(*VADUZ, *render_extra, dump=False),
                      frames.add_line(["map-view", "--atlas", atlas, "--style", sample.STYLE, "--settings", settings,
                                       "--size", "%dx%d" % SIZE, *view_extra, "--out", picture]), picture))
    return views


def map_view_faults(frames, views):
    """map-view draws the picture map-render draws of the start view, icons
    and labels alike; with --no-labels, and over an atlas without a search
    configuration (silently), the picture map-render draws without
    labels."""
    failures = []
    for name, rendered, viewed, picture in views:
        frames.output(rendered)
        code, _, error = frames.answer(viewed)
        if code != 0 or error:
            failures.append("map-view, %s: status %d, %r" % (name, code, error))
            continue
        compared = subprocess.run(["compare", "-metric", "AE", frames.picture(rendered), picture, "null:"],
                                  capture_output=True, text=True)
        if compared.stderr.split()[:1] != ["0"]:
            failures.append("map-view, %s: draws the start view otherwise than map-render: %s pixels" % (
                name, compared.stderr))
    return failures


def below_icons(frames, number, nodes, node_tags, centre_zoom, failures):
    """Each point label of a place or POI node of that name (the nearest)
    lies below the node's icon and is centred on it, in the frame number
    (centred and zoomed as centre_zoom says)."""
    labels, centre, scale = frames.placed(number)
    c = sample.miller(centre)

    def screen(point):
        p = sample.miller(point)
        return SIZE[0] // 2 + (p[0] - c[0]) / (scale / 1000.0), SIZE[1] // 2 - (p[1] - c[1]) / (scale / 1000.0)
    checked = 0
    for (purpose, _), fragments in labels.items():
        if purpose != POINT_LABEL:
            continue
        name = "".join(f["text"] for f in fragments)
        left = min(min(f["a"][0], f["b"][0]) - f["half"][0] for f in fragments)
        right = max(max(f["a"][0], f["b"][0]) + f["half"][0] for f in fragments)
        top = min(min(f["a"][1], f["b"][1]) - f["half"][1] for f in fragments)
        # Nodes of that name and of the label's class (a place's or a POI
        # kind's): a label of a way (a fuel station building named by its
        # operator) has none, even where a node elsewhere bears its name.
        kind = fragments[0]["class"]
        named = [(screen(nodes[n]), tags) for n, tags in node_tags.items() if tags.get("name", "").strip() == name
                 and kind in (osm_census.first_match(osm_census.PLACE, tags),
                              osm_census.first_match(osm_census.POI, tags))]
        if not named:
            continue
        (x, y), tags = min(named, key=lambda n: abs(n[0][0] - (left + right) / 2) + abs(n[0][1] - top))
        checked += 1
        # One pixel of slack: python's projection and the renderer's differ
        # by up to a pixel (as the picture test allows).
        if top < y + icon_height(tags) / 2 - 1 or abs((left + right) / 2 - x) > 2:
            failures.append("%s %s: label %d..%d from %d, node at %.1f,%.1f" % (
                " ".join(centre_zoom), name, left, right, top, x, y))
    if checked == 0:
        failures.append("%s: no point label of a named node" % " ".join(centre_zoom))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        with open(sample.ATLAS) as f:
            text = f.read()
        atlas = os.path.join(folder, "atlas.xml")
        with open(atlas, "w") as f:
            f.write(re.sub(r"<dbs_config>[^<]*</dbs_config>", "", text))
        frames = Frames(folder)
        start_view = frames.add(*VADUZ)
        point_labels = [(name, view, want, frames.add(*view))
                        for name, view, want in (("Vaduz", VADUZ, True), ("Schloss Vaduz", VADUZ, False),
                                                 ("Schloss Vaduz", VADUZ_STREETS, True))]
        no_labels = frames.add(*VADUZ, "--no-labels")
        bare = frames.add(*VADUZ, atlas=atlas)
        towns = [(town, zoom, frames.add("--centre", centre, "--zoom", zoom))
                 for town, centre in TOWNS.items() for zoom in ("2000", "4000", "7000")]
        checked = (frames.add(*VADUZ), frames.add(*VADUZ, "--no-labels", dump=False))
        views = map_views(frames, atlas)
        icons = [(centre_zoom, frames.add(*centre_zoom))
                 for centre_zoom in (VADUZ, VADUZ_STREETS, ["--centre", TOWNS["Triesenberg"], "--zoom", "7000"])]
        levels = [(level, os.path.join(folder, "level%s.png" % level)) for level in ("0", "4")]
        levels = [(level, out, frames.add_line(["map-render", "--atlas", sample.ATLAS, "--style", sample.STYLE,
                                                "--level", level, "--out", out])) for level, out in levels]
        frames.run()
        labels = frames.render(start_view)
        for name in ("Landstrasse", "Zollstrasse"):
            if name not in labels.get(STREET_NAME, []):
                failures.append("street name %s not placed: %s" % (name, labels.get(STREET_NAME)))
        for name, view, want, number in point_labels:
            names = frames.render(number).get(POINT_LABEL, [])
            if (name in names) != want:
                failures.append("%s: point label %s %s: %s" % (" ".join(view), name, "placed" if not want else
                                                               "not placed", names))
        unlabelled = frames.render(no_labels)
        if unlabelled:
            failures.append("--no-labels placed %s" % unlabelled)
        unlabelled = frames.render(bare)
        if unlabelled:
            failures.append("an atlas without dbs_config placed %s" % unlabelled)
        for town, zoom, number in towns:
            labels = frames.placed(number)[0]
            names = ["".join(f["text"] for f in fragments) for (purpose, _), fragments in labels.items()
                     if purpose == POINT_LABEL]
            if town not in names:
                failures.append("%s at zoom %s: its name is not placed" % (town, zoom))
            fragments = [f for pieces in labels.values() for f in pieces]
            failures += ["%s at zoom %s: %s" % (town, zoom, fault)
                         for fault in label_frame_check.overlap_faults(fragments, *SIZE)]
        failures += frame_check(frames, *checked)
        failures += map_view_faults(frames, views)
        nodes, node_tags, _, _ = osm_census.read(sample.OSM)
        for centre_zoom, number in icons:
            below_icons(frames, number, nodes, node_tags, centre_zoom, failures)
        for level, out, number in levels:
            code, _, error = frames.answer(number)
            if code != 2 or "usage" not in error or os.path.exists(out):
                failures.append("--level %s: status %d" % (level, code))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
