"""Reads an OpenStreetMap extract, OSM XML 0.6 (plain or bzip2-compressed)
or PBF, through libosmium (python3-pyosmium), with one clear message for
every kind of bad input. What it keeps takes memory in proportion to the
data: the node locations in arrays, and of the nodes' and ways' tags only
those the atlas reads (KEPT_KEYS).

  nodes:     a Nodes table: id -> (x, y) in ms of arc: floor(degrees x
             3,600,000 + 0.5) computed exactly from the 7 decimals OSM
             stores, x the longitude
  node_tags: id -> kept tags, only for nodes that have any
  ways:      id -> (node ids as an array, kept tags)
  relations: id -> ([(member type, ref, role), ...], tags)
  bounds:    the file's bounding box as (x0, y0, x1, y1) in ms of arc, else
             None

The format is told by the file's first bytes, whatever its name says: the
library picks its reader by the name only, so it reads the file through a
link named for the format. The stamp `crc` is a CRC-32 of the data read
(ids, coordinates, references, members and tags in the file's order), so
that the same extract in any of the formats gives the same atlas.

An extract cut out of a larger map keeps ways that leave it, whose nodes
outside it the file lacks. Such a way is cut at its last nodes present: it
keeps its longest run of nodes that the file has (a closed way's run may
pass its closing node), and its id goes into `cut_ways`; a way without any
node in the file is left out. A way with a step across 180 degrees of
longitude, which no map sheet can hold, is left out too. `notes` holds the
lines that count or name what was cut and left out, for the report.

Every latitude lies within -90..90 and every longitude within -180..180,
every node has both, every tag a key and a value of at most 255
characters; anything else is a BadInput naming the element. What the
library refuses (a coordinate that is no number, an id that is no integer,
XML that is not well-formed, a damaged PBF block) is one BadInput
"cannot read: " and the library's reason.
"""
import array
import bisect
import itertools
import os
import sys
import tempfile
import zlib

import osmium

MEMBER_TYPES = {"n": "node", "w": "way", "r": "relation"}
# The library's value of a coordinate the node lacks.
UNDEFINED = 2147483647


class BadInput(Exception):
    """A fault of the input file; the message names the fault only."""


def ms_of_arc(units):
    """Ms of arc of a coordinate in the library's 1e-7 degrees:
    floor(units / 1e7 x 3,600,000 + 0.5), exactly."""
    return (36 * units + 50) // 100


def decimal_text(units):
    """A coordinate in 1e-7 degrees as its shortest decimal text ("95",
    "-180.5")."""
    sign, units = ("-" if units < 0 else ""), abs(units)
    whole, fraction = divmod(units, 10 ** 7)
    fraction = ("%07d" % fraction).rstrip("0")
    return sign + str(whole) + ("." + fraction if fraction else "")


def coordinates(node):
    """The node's (x, y) in ms of arc (as ms_of_arc); raises BadInput for
    one it lacks or one outside the earth's ranges, which the library gives
    as an invalid location."""
    location = node.location
    x, y = location.x, location.y
    if not location.valid():
        if UNDEFINED in (x, y):  # the library keeps no half of a location
            raise BadInput("node %d without lat or lon" % node.id)
        for key, value, limit in (("lat", y, 90), ("lon", x, 180)):
            if abs(value) > limit * 10 ** 7:
                raise BadInput("node %d: %s %s is outside -%d..%d" % (node.id, key, decimal_text(value), limit,
                                                                       limit))
    return ms_of_arc(x), ms_of_arc(y)


# The longest key or value of a tag that OpenStreetMap stores: longer texts
# (a number of thousands of digits) come from no real map.
TAG_LENGTH = 255


def tags_of(element, owner):
    """The element's tags as a dictionary; `owner` names it in the message."""
    tags = {tag.k: tag.v for tag in element.tags}
    for key, value in tags.items():
        if len(key) > TAG_LENGTH or len(value) > TAG_LENGTH:
            raise BadInput("%s: the tag %r has a %s of %d characters, more than %d" %
                           (owner, key[:20], "key" if len(key) > TAG_LENGTH else "value",
                            max(len(key), len(value)), TAG_LENGTH))
    return tags


# The node and way tag keys that the atlas reads; the others are dropped as
# they are read (they still go into the CRC). Relations keep all their tags.
KEPT_KEYS = {key: key for key in (
    "name", "brand", "operator", "ref", "highway", "railway", "waterway", "natural", "landuse", "leisure",
    "building", "amenity", "tourism", "shop", "place", "population", "capital", "boundary", "admin_level",
    "type", "restriction", "maxspeed", "junction", "oneway", "area", "barrier", "access", "motorcar",
    "motor_vehicle", "vehicle", "addr:street", "addr:housenumber", "addr:postcode")}
NO_TAGS = {}  # the kept tags of every way without any; never changed


# Keys whose values name one element: tags holding them are not shared.
OWN_KEYS = ("name", "ref", "addr:housenumber")


def kept_tags(tags, shared):
    """The tags of `tags` that the atlas reads, keys and values interned
    (most values repeat: "yes", "residential"). Elements with the same kept
    tags and none of OWN_KEYS share one dictionary from `shared` (most
    buildings have just building=yes); no one changes a dictionary read."""
    kept = {KEPT_KEYS[k]: sys.intern(v) for k, v in tags.items() if k in KEPT_KEYS}
    if not kept:
        return NO_TAGS
    if any(k in kept for k in OWN_KEYS):
        return kept
    return shared.setdefault(tuple(kept.items()), kept)


class Nodes:
    """The node locations by id: the ids ascending in one array, their x and
    y in two more, so that a node takes 16 bytes. A file's nodes come by id
    (as OSM writes them); others are sorted when the read ends, the last of
    a repeated id kept. Nodes set after the read (the twins of split
    junctions) go into a dictionary beside."""

    def __init__(self):
        self.ids, self.xs, self.ys = array.array("q"), array.array("i"), array.array("i")
        self.added = {}
        self.ordered = True  # whether the ids ascend; set by `finish`

    def append(self, node_id, x, y):
        """Adds a node while reading: the order is checked in `finish`."""
        self.ids.append(node_id)
        self.xs.append(x)
        self.ys.append(y)

    def finish(self):
        """Sorts the nodes by id when the file had them otherwise."""
        ids = self.ids
        self.ordered = all(map(int.__lt__, ids, itertools.islice(ids, 1, None)))
        if self.ordered:
            return
        order = sorted(range(len(self.ids)), key=self.ids.__getitem__)
        last = [i for k, i in enumerate(order) if k + 1 == len(order) or self.ids[order[k + 1]] != self.ids[i]]
        self.ids = array.array("q", (self.ids[i] for i in last))
        self.xs = array.array("i", (self.xs[i] for i in last))
        self.ys = array.array("i", (self.ys[i] for i in last))
        self.ordered = True

    def index(self, node_id):
        """The node's place in the arrays, else -1."""
        i = bisect.bisect_left(self.ids, node_id)
        return i if i < len(self.ids) and self.ids[i] == node_id else -1

    def __getitem__(self, node_id):
        i = self.index(node_id)
        return (self.xs[i], self.ys[i]) if i >= 0 else self.added[node_id]

    def points(self, node_ids):
        """[(x, y)] of the nodes, as [self[i] for i in node_ids] but
        faster: a way's points are looked up by the million."""
        ids, xs, ys, find, count = self.ids, self.xs, self.ys, bisect.bisect_left, len(self.ids)
        out = []
        for node_id in node_ids:
            i = find(ids, node_id)
            out.append((xs[i], ys[i]) if i < count and ids[i] == node_id else self.added[node_id])
        return out

    def __contains__(self, node_id):
        return self.index(node_id) >= 0 or node_id in self.added

    def __setitem__(self, node_id, point):
        assert self.index(node_id) < 0
        self.added[node_id] = point

    def __len__(self):
        return len(self.ids) + len(self.added)

    def box(self):
        """(x0, y0, x1, y1) of the nodes read; None without any."""
        if not self.ids:
            return None
        return min(self.xs), min(self.ys), max(self.xs), max(self.ys)


class Extract:
    def __init__(self):
        self.nodes = Nodes()
        self.node_tags = {}
        self.ways = {}
        self.relations = {}
        self.bounds = None
        self.cut_ways = set()
        self.notes = []
        self.size = 0   # bytes of the file
        self.crc = 0    # CRC-32 of the data read


# The suffix the library reads each format by, told by the first bytes.
BZIP2_MAGIC = b"BZh"
PBF_HEADER = b"\x0a\x09OSMHeader"  # after the blob header's 4-byte length


def format_of(head):
    """The suffix of the format whose file begins with `head`, else None."""
    if head.startswith(BZIP2_MAGIC):
        return ".osm.bz2"
    if head[4:4 + len(PBF_HEADER)] == PBF_HEADER:
        return ".osm.pbf"
    if head.lstrip(b"\xef\xbb\xbf \t\r\n").startswith(b"<"):
        return ".osm"
    return None


def read(path):
    """The extract of the file at `path`; raises BadInput."""
    try:
        with open(path, "rb") as f:
            head = f.read(64)
            size = os.fstat(f.fileno()).st_size
    except OSError:
        raise BadInput("cannot open")
    suffix = format_of(head)
    if suffix is None:
        raise BadInput("not an OSM file: neither OSM XML, bzip2-compressed OSM XML nor OSM PBF")
    extract = Extract()
    extract.size = size
    with tempfile.TemporaryDirectory(prefix="osm-read-") as folder:
        link = os.path.join(folder, "extract" + suffix)
        os.symlink(os.path.abspath(path), link)
        reader = Reader(extract)
        try:
            box = osmium.io.Reader(link, osmium.osm.osm_entity_bits.NOTHING).header().box()
            reader.apply_file(link)
        except BadInput:
            raise
        except (RuntimeError, ValueError, osmium.InvalidLocationError) as e:
            raise BadInput("cannot read: %s" % str(e).strip().rstrip("."))
    if box.valid():
        extract.bounds = (ms_of_arc(box.bottom_left.x), ms_of_arc(box.bottom_left.y),
                          ms_of_arc(box.top_right.x), ms_of_arc(box.top_right.y))
    extract.crc = reader.crc
    extract.nodes.finish()
    _fit_ways(extract)
    return extract


class Reader(osmium.SimpleHandler):
    """Fills an Extract from the library's callbacks. What it takes goes
    into the CRC: the ids and coordinates gathered in an array and added
    in large pieces, the tags and members as text."""

    def __init__(self, extract):
        super().__init__()
        self.x = extract
        self.nodes = extract.nodes
        self.numbers = array.array("q")
        self.crc_value = 0
        self.shared = {}  # kept tags -> the one dictionary of them (kept_tags)
        self.add_node = extract.nodes.append

    def take_numbers(self):
        self.crc_value = zlib.crc32(self.numbers, self.crc_value)
        del self.numbers[:]

    def take_text(self, text):
        self.crc_value = zlib.crc32(text.encode("utf-8"), self.crc_value)

    @property
    def crc(self):
        self.take_numbers()
        return self.crc_value

    def node(self, node):
        location = node.location
        if not location.valid():
            coordinates(node)  # raises the fault
        node_id, x, y = node.id, (36 * location.x + 50) // 100, (36 * location.y + 50) // 100
        self.add_node(node_id, x, y)
        self.numbers.extend((node_id, x, y))
        if node.tags:
            tags = tags_of(node, "node %d" % node_id)
            self.take_tagged(tags)
            tags = kept_tags(tags, self.shared)
            if tags:
                self.x.node_tags[node_id] = tags
        if len(self.numbers) >= NUMBERS_PER_CRC:
            self.take_numbers()

    def take_tagged(self, tags):
        self.take_numbers()
        self.take_text("".join("%s\0%s\0" % item for item in tags.items()))

    def way(self, way):
        refs = array.array("q", [n.ref for n in way.nodes])
        tags = tags_of(way, "way %d" % way.id)
        self.numbers.append(way.id)
        self.numbers.extend(refs)
        self.take_tagged(tags)
        self.x.ways[way.id] = (refs, kept_tags(tags, self.shared))

    def relation(self, relation):
        members = [(MEMBER_TYPES[m.type], m.ref, m.role) for m in relation.members]
        tags = tags_of(relation, "relation %d" % relation.id)
        self.x.relations[relation.id] = (members, tags)
        self.numbers.append(relation.id)
        self.take_tagged({"%s%d" % (kind[0], ref): role for kind, ref, role in members})
        self.take_tagged(tags)


# Numbers gathered before they go into the CRC.
NUMBERS_PER_CRC = 1 << 16


# Ms of arc of half a turn: a step between two nodes of a way longer than
# this in longitude crosses the 180th meridian.
HALF_TURN = 180 * 3600000


def _fit_ways(extract):
    """Cuts the ways that leave the extract and leaves out those it cannot
    hold (see the module's description)."""
    nodes, lost = extract.nodes, []
    xs, index = nodes.xs, nodes.index
    for way_id in sorted(extract.ways):
        refs, tags = extract.ways[way_id]
        places = [index(ref) for ref in refs]
        if min(places, default=0) < 0:
            present = {ref for ref, i in zip(refs, places) if i >= 0}
            refs = array.array("q", _longest_run(refs, present))
            if not refs:
                lost.append(way_id)
                del extract.ways[way_id]
                continue
            extract.ways[way_id] = (refs, tags)
            extract.cut_ways.add(way_id)
            places = [index(ref) for ref in refs]
        if any(abs(xs[a] - xs[b]) > HALF_TURN for a, b in zip(places, places[1:])):
            extract.notes.append("way %d left out: it crosses 180 degrees of longitude" % way_id)
            del extract.ways[way_id]
    if extract.cut_ways:
        extract.notes.append("ways cut at the extract's edge: %d" % len(extract.cut_ways))
    if lost:
        extract.notes.append("ways without a node in the extract, left out: %d" % len(lost))


def _longest_run(refs, present):
    """The longest run of consecutive references whose nodes are present
    (the first of equal length); a closed way's run may wrap around its
    closing node. Empty when no node is present."""
    closed = len(refs) > 2 and refs[0] == refs[-1]
    ring = refs[:-1] if closed else refs
    n = len(ring)
    # A closed way is walked from just after a missing node, so that a run
    # through the closing node is seen whole.
    start = next((i + 1 for i, ref in enumerate(ring) if ref not in present), 0) if closed else 0
    best, run = [], []
    for k in range(n):
        ref = ring[(start + k) % n] if closed else ring[k]
        if ref in present:
            run.append(ref)
            if len(run) > len(best):
                best = list(run)
        else:
            run = []
    return best
