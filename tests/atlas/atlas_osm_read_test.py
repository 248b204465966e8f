#!/usr/bin/python3
"""The compiler's OSM reader (osm_read.read over the program osm-read)
hands over what a plain read with the library's Python binding
(python3-pyosmium) gives: every node's location, the kept tags of nodes
and ways, the relations whole, and the CRC of the data read taken as
the stream of ids, coordinates, references, members and tags in the file's
order. The fixture holds what a file may: nodes out of order and read
again (the last location holds, a node's tags stay when its repeat has
none), a tag key repeated on one element (its first place, its last value),
a way and a relation read again, members repeated, negative coordinates,
values of 255 two-byte characters, and an element with more tags (a
relation with more members) than a short list holds. One value of 256 such characters
is refused, counted in characters. A compile stopped by SIGTERM while the
program reads (a FIFO that gives it no more) ends it too."""
import array
import os
import signal
import subprocess
import sys
import tempfile
import time
import zlib

import osmium

import sample

sys.path.insert(0, os.path.join(sample.SOURCE, "tools", "atlas"))
import osm_read  # noqa: E402

LONG = "\u00fc" * 255  # 510 bytes of UTF-8, 255 characters

FIXTURE = """<?xml version="1.0"?><osm version="0.6">
<bounds minlat="-0.5" minlon="-9.5000001" maxlat="47.2" maxlon="9.6"/>
<node id="7" lat="47.1000004" lon="9.5000005"><tag k="place" v="town"/><tag k="name" v="Ost"/>
  <tag k="wikidata" v="Q1"/><tag k="name" v="Oststadt"/></node>
<node id="3" lat="-0.0000005" lon="-9.5000001"><tag k="amenity" v="fuel"/><tag k="note" v="%(long)s"/></node>
<node id="5" lat="47.15" lon="9.52"/>
<node id="3" lat="-0.0000004" lon="-9.4000001"/>
<node id="9" lat="47.16" lon="9.53"><tag k="building" v="yes"/></node>
<node id="11" lat="47.17" lon="9.54"><tag k="building" v="yes"/></node>
<node id="13" lat="47.18" lon="9.55">%(many_tags)s</node>
<way id="20"><nd ref="7"/><nd ref="5"/><tag k="highway" v="residential"/><tag k="name" v="%(long)s"/>
  <tag k="surface" v="asphalt"/></way>
<way id="21"><nd ref="9"/><nd ref="11"/><nd ref="5"/><nd ref="9"/><tag k="building" v="yes"/></way>
<way id="20"><nd ref="5"/><nd ref="7"/><nd ref="3"/><tag k="highway" v="tertiary"/></way>
<way id="22"><nd ref="3"/><nd ref="9"/></way>
<relation id="30"><member type="way" ref="21" role="outer"/><member type="node" ref="7" role="label"/>
  <member type="way" ref="21" role="inner"/><tag k="type" v="multipolygon"/><tag k="source" v="survey"/></relation>
<relation id="31"><member type="relation" ref="30" role=""/><tag k="type" v="site"/></relation>
<relation id="30"><member type="way" ref="22" role="outer"/><tag k="type" v="boundary"/></relation>
<relation id="32">%(many_members)s<tag k="type" v="route"/></relation>
</osm>
""" % {"long": LONG,
       # More tags and members than a short search takes, keys repeated.
       "many_tags": "".join('<tag k="%s" v="%d"/>' % (k, i) for i, k in enumerate(
           ["k%d" % (i % 45) for i in range(60)] + ["name", "shop", "name"])),
       "many_members": "".join('<member type="node" ref="%d" role="r%d"/>' % (i % 37, i) for i in range(80))}


def ms_of_arc(units):
    """floor(units / 1e7 x 3,600,000 + 0.5)"""
    return (36 * units + 50) // 100


class Plain(osmium.SimpleHandler):
    """The oracle: dictionaries filled in the file's order, and the CRC of
    the stream as the reader's description gives it."""

    def __init__(self):
        super().__init__()
        self.nodes, self.node_tags, self.ways, self.relations, self.crc = {}, {}, {}, {}, 0

    def add(self, numbers=(), tags=None):
        self.crc = zlib.crc32(array.array("q", numbers).tobytes(), self.crc)
        if tags:
            self.crc = zlib.crc32("".join("%s\0%s\0" % item for item in tags.items()).encode(), self.crc)

    @staticmethod
    def kept(tags):
        return {k: v for k, v in tags.items() if k in osm_read.KEPT_KEYS}

    def node(self, n):
        x, y = ms_of_arc(n.location.x), ms_of_arc(n.location.y)
        self.nodes[n.id] = (x, y)
        tags = {t.k: t.v for t in n.tags}
        self.add((n.id, x, y), tags)
        if self.kept(tags):
            self.node_tags[n.id] = self.kept(tags)

    def way(self, w):
        refs = [r.ref for r in w.nodes]
        tags = {t.k: t.v for t in w.tags}
        self.add([w.id] + refs, tags)
        self.ways[w.id] = (refs, self.kept(tags))

    def relation(self, r):
        members = [({"n": "node", "w": "way", "r": "relation"}[m.type], m.ref, m.role) for m in r.members]
        tags = {t.k: t.v for t in r.tags}
        self.add([r.id], {"%s%d" % (kind[0], ref): role for kind, ref, role in members})
        self.add((), tags)
        self.relations[r.id] = (members, tags)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "fixture.osm")
        with open(path, "w", encoding="utf-8") as f:
            f.write(FIXTURE)
        plain = Plain()
        plain.apply_file(path)
        read = osm_read.read(path)
        nodes = read.nodes
        got = {
            "nodes": {i: (x, y) for i, x, y in zip(nodes.ids, nodes.xs, nodes.ys)},
            "node order": list(nodes.ids),
            "node_tags": read.node_tags, "node_tags order": list(read.node_tags),
            "ways": {i: (list(refs), tags) for i, (refs, tags) in read.ways.items()},
            "way order": list(read.ways),
            "relations": read.relations, "crc": read.crc,
            "bounds": read.bounds,
        }
        expected = {
            "nodes": plain.nodes, "node order": sorted(plain.nodes),
            "node_tags": plain.node_tags, "node_tags order": list(plain.node_tags),
            "ways": plain.ways, "way order": list(plain.ways),
            "relations": plain.relations, "crc": plain.crc,
            "bounds": (ms_of_arc(-95000001), ms_of_arc(-5000000), ms_of_arc(96000000),
                       ms_of_arc(472000000)),
        }
        for key, value in expected.items():
            if got[key] != value:
                failures.append("%s: %r, the plain read gives %r" % (key, got[key], value))
        # Tag dictionaries of elements tagged alike are shared, never changed.
        if read.node_tags[9] is not read.ways[21][1]:
            failures.append("building=yes is not one dictionary")

        with open(path, "w", encoding="utf-8") as f:
            f.write(FIXTURE.replace(LONG, LONG + "\u00fc", 1))
        try:
            osm_read.read(path)
            failures.append("a value of 256 characters is read")
        except osm_read.BadInput as e:
            if str(e) != "node 3: the tag 'note' has a value of 256 characters, more than 255":
                failures.append("the long value: %s" % e)
        stopped_while_reading(work, failures)
    return sample.report(failures)


def children(pid):
    """The ids of the process's children (Linux's /proc)."""
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            found += [int(c) for c in f.read().split()]
    return found


def stopped_while_reading(work, failures):
    fifo = os.path.join(work, "endless.osm")
    os.mkfifo(fifo)
    compiler = os.path.join(sample.SOURCE, "tools", "atlas", "build_atlas.py")
    run = subprocess.Popen(["/usr/bin/python3", compiler, fifo, os.path.join(work, "out")], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
    # Written in pieces as the two readers open it: the compiler's look at
    # the first bytes, then the program, which then waits for more.
    writer = os.open(fifo, os.O_WRONLY)
    os.write(writer, b'<?xml version="1.0"?>' + b" " * 64)
    reader, deadline = None, time.monotonic() + 120
    while reader is None and time.monotonic() < deadline and run.poll() is None:
        reader = next(iter(children(run.pid)), None)
        time.sleep(0.05)
    os.write(writer, b'<osm version="0.6">')
    run.send_signal(signal.SIGTERM)
    _, error = run.communicate(timeout=120)
    os.close(writer)
    if reader is None:
        failures.append("the reading program did not start: %r" % error)
    elif os.path.exists("/proc/%d" % reader):
        with open("/proc/%d/stat" % reader) as f:
            if f.read().split(") ")[-1][:1] != "Z":
                failures.append("the reading program reads on after the compile stopped")
    if error != "%s: interrupted\n" % fifo:
        failures.append("SIGTERM while reading: %r" % error)


if __name__ == "__main__":
    sys.exit(main())
