#!/usr/bin/python3
"""The atlas compiler: a second build over an existing atlas (a copy of the
build tree's, another hash seed) gives the same bytes, the documents naming
the new place; bad input (a broken file, an id or coordinate that is
missing or not a number, a coordinate beyond -90..90 or -180..180, a tag
value of 400 digits, a member of no type) gives
one line naming the file and the fault, exit status 1, and leaves an
earlier atlas as it was and no temporary folder. An extract
without municipal boundaries (three nodes: a village "Dorf", a fuel
station, a residential way "Hauptstrasse") compiles into one area, the
village, which the search lists with the street, and map-render
draws the road; the atlas is captioned "Dorf" and starts at the village
(the main place). Without the village's place tag and with "--name" the
atlas is captioned as the option says and starts at the data's centre."""
import bz2
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from PIL import Image

import sample

COMPILER = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")


def compile_into(osm_file, out, seed, *options):
    env = dict(os.environ, PYTHONHASHSEED=str(seed))
    return subprocess.run(["/usr/bin/python3", COMPILER] + list(options) + [osm_file, out], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def files_of(folder):
    out = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def reproducible(work, failures):
    copy = os.path.join(work, "copy", "liechtenstein")
    shutil.copytree(sample.SAMPLE, copy)
    done = compile_into(sample.OSM, copy, 2, "--name", "Liechtenstein")
    if done.returncode != 0:
        failures.append("rebuild failed: %s" % done.stderr.decode())
        return
    built = files_of(sample.SAMPLE)
    rebuilt = files_of(copy)
    if sorted(built) != sorted(rebuilt):
        failures.append("rebuild: files %s against %s" % (sorted(rebuilt), sorted(built)))
    for name in sorted(set(built) & set(rebuilt)):
        if rebuilt[name] != built[name].replace(sample.SAMPLE.encode(), copy.encode()):
            failures.append("rebuild: %s differs" % name)
    if os.listdir(os.path.dirname(copy)) != ["liechtenstein"]:
        failures.append("rebuild left %s" % os.listdir(os.path.dirname(copy)))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def bad_inputs(work, failures):
    with open(sample.OSM, "rb") as f:
        head = f.read(100000)
    cases = [
        (write(os.path.join(work, "head.osm.bz2"), head), "cannot read: bzip2 error: read failed: -7"),
        (write(os.path.join(work, "style.osm.bz2"), bz2.compress(open(sample.STYLE, "rb").read())),
         "cannot read: Unknown top-level element: style"),
        (write(os.path.join(work, "plain.osm.bz2"), b"just some text\n"),
         "not an OSM file: neither OSM XML, bzip2-compressed OSM XML nor OSM PBF"),
        (os.path.join(work, "missing.osm.bz2"), "cannot open"),
        (write(os.path.join(work, "empty.osm.bz2"), bz2.compress(b"")),
         "cannot read: XML parsing error at line 1, column 0: no element found"),
        (write(os.path.join(work, "text.osm.bz2"), bz2.compress(b"hello\n")),
         "cannot read: XML parsing error at line 1, column 0: syntax error"),
        (write(os.path.join(work, "bare.osm.bz2"), bz2.compress(
            b'<osm version="0.6"><node id="1" lat="47.1" lon="9.5"/></osm>')), "holds no map data"),
    ]
    # What the reading library takes (a latitude of 95 as an invalid
    # location, a long tag value) keeps the compiler's own message; what it
    # refuses gives its reason.
    for name, body, fault in [
            ("lat-abc", '<node id="1" lat="abc" lon="9.5"/>', "cannot read: wrong format for coordinate: 'abc'"),
            ("lat-95", '<node id="1" lat="95" lon="9.5"/>', "node 1: lat 95 is outside -90..90"),
            ("lon-181", '<node id="1" lat="47.1" lon="-180.5"/>', "node 1: lon -180.5 is outside -180..180"),
            ("no-lon", '<node id="1" lat="47.1"/>', "node 1 without lat or lon"),
            ("id-x", '<node id="x1" lat="47.1" lon="9.5"/>', "cannot read: illegal id: 'x1'"),
            ("population", '<node id="1" lat="47.1" lon="9.5"><tag k="place" v="town"/><tag k="name" v="A"/>'
             '<tag k="population" v="%s"/></node>' % ("9" * 400),
             "node 1: the tag 'population' has a value of 400 characters, more than 255"),
            ("member", '<relation id="3"><member type="area" ref="1"/></relation>',
             "cannot read: Unknown type on relation <member>")]:
        osm = '<?xml version="1.0"?><osm version="0.6">%s</osm>' % body
        cases.append((write(os.path.join(work, name + ".osm.bz2"), bz2.compress(osm.encode())), fault))
    parent = os.path.join(work, "bad")
    out = os.path.join(parent, "atlas")
    os.makedirs(out)
    write(os.path.join(out, "atlas.xml"), b"<map/>\n")
    for path, fault in cases:
        done = compile_into(path, out, 1)
        err = done.stderr.decode()
        if done.returncode != 1 or err != "%s: %s\n" % (path, fault):
            failures.append("%s: exit %d, %r" % (os.path.basename(path), done.returncode, err))
        if files_of(out) != {"atlas.xml": b"<map/>\n"} or os.listdir(parent) != ["atlas"]:
            failures.append("%s: the earlier atlas changed or a temporary folder is left" % os.path.basename(path))


SMALL = ('<?xml version="1.0"?><osm version="0.6">'
         '<node id="1" lat="47.1400" lon="9.5200"><tag k="place" v="village"/><tag k="name" v="Dorf"/></node>'
         '<node id="2" lat="47.1410" lon="9.5210"><tag k="amenity" v="fuel"/><tag k="name" v="Tank"/></node>'
         '<node id="3" lat="47.1420" lon="9.5230"/>'
         '<way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/>'
         '<tag k="name" v="Hauptstrasse"/></way></osm>')


def caption_and_start(out):
    """The sheet's caption in atlas.xml and the start view's (x, y, zoom)."""
    atlas = ET.parse(os.path.join(out, "atlas.xml")).getroot()
    caption = [s.findtext("caption") for s in atlas.iter("sheet") if s.findtext("id") == "switzerland_ta"]
    app = ET.parse(os.path.join(out, "settings_def.xml")).getroot().find("APP")
    return caption, tuple(int(app.findtext(k)) for k in ("x", "y", "zoom"))


def named_without_places(work, failures):
    """"--name" captions the atlas and names its data folder, in safe
    characters; without a place it starts at the data's centre."""
    out = os.path.join(work, "placeless")
    road = SMALL.replace('<tag k="place" v="village"/>', "")
    done = compile_into(write(out + ".osm.bz2", bz2.compress(road.encode())), out, 1, "--name", "Kleines Länd/..")
    got = caption_and_start(out) if done.returncode == 0 else done.stderr.decode()
    expected = (["Kleines Länd/.."], ((34272000 + 34282800) // 2, (169704000 + 169711200) // 2, 4000))
    if got != expected:
        failures.append("placeless: caption and start view %s, expected %s" % (got, expected))
    folders = sorted(name for name in os.listdir(out) if os.path.isfile(os.path.join(out, name, "street.ttr")))
    if folders != ["kleines_land"]:
        failures.append("placeless: data folders %s, expected kleines_land" % folders)


def without_boundaries(work, failures):
    out = os.path.join(work, "small")
    done = compile_into(write(os.path.join(work, "small.osm.bz2"), bz2.compress(SMALL.encode())), out, 1)
    if done.returncode != 0:
        failures.append("small extract: exit %d, %s" % (done.returncode, done.stderr.decode()))
        return
    with open(os.path.join(out, "report.txt")) as f:
        if "no municipal boundaries: streets filed under the nearest of 1 places" not in f.read():
            failures.append("small extract: the report names no place standing for a municipality")
    if caption_and_start(out) != (["Dorf"], (34272000, 169704000, 4000)):
        failures.append("small extract: caption and start view %s, not Dorf's" % (caption_and_start(out),))
    atlas = os.path.join(out, "atlas.xml")
    png = os.path.join(work, "small.png")
    searches = (("area", "", "Dorf"), ("street", "Haupt", "Hauptstrasse"))
    *listed, _ = sample.tools(*[["search", "list", "--atlas", atlas, table, "switzerland_ta", text]
                                for table, text, _ in searches],
                              ["map-render", "--atlas", atlas, "--style", os.path.join(out, "style.xml"), "--size",
                               "200x200", "--centre", "34275600,169707600", "--zoom", "2000", "--no-labels", "--out",
                               png])
    for (table, text, name), found in zip(searches, listed):
        rows = [line.split("\t")[1] for line in found.splitlines() if "\t" in line]
        if rows != [name]:
            failures.append("small extract: %s rows %s" % (table, rows))
    style = ET.parse(os.path.join(out, "style.xml")).getroot()
    fill = [m.find("drawer/line_drawer/fill_color").text for c in style.iter("category")
            if c.findtext("num_id") == "1" for m in c.iter("model")][0]
    colour = tuple(int(fill[i:i + 2], 16) for i in (0, 2, 4))
    if colour not in set(Image.open(png).convert("RGB").getdata()):
        failures.append("small extract: the road's fill %s is not drawn" % fill)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        bad_inputs(work, failures)
        without_boundaries(work, failures)
        named_without_places(work, failures)
        reproducible(work, failures)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
