"""Reads an OpenStreetMap extract, OSM XML 0.6 (plain or bzip2-compressed)
or PBF, through the program osm-read (tools/atlas/osm-read, over
libosmium), with one clear message for every kind of bad input. The program
streams the file once and hands over in arrays only what the atlas takes,
so that what is kept takes memory in proportion to the data: the node
locations in arrays, and of the nodes' and ways' tags only those the atlas
reads (KEPT_KEYS).

  nodes:     a Nodes table: id -> (x, y) in ms of arc: floor(degrees x
             3,600,000 + 0.5) computed exactly from the 7 decimals OSM
             stores, x the longitude
  node_tags: id -> kept tags, only for nodes that have any
  ways:      id -> (node ids as an array, kept tags)
  relations: id -> ([(member type, ref, role), ...], tags)
  bounds:    the file's bounding box as (x0, y0, x1, y1) in ms of arc, else
             None

The format is told by the file's first bytes, whatever its name says. The
stamp `crc` is a CRC-32 of the data read (ids, coordinates, references,
members and tags in the file's order), so that the same extract in any of
the formats gives the same atlas. Elements with the same kept tags share
one dictionary (most buildings have just building=yes); no one changes a
dictionary read.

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

The program is the one AMBREL_OSM_READ names, else that of the source's
Release tree (build-release, the tree `make run` builds), which is
configured and brought up to date first.
"""
import array
import bisect
import os
import subprocess
import sys
import tempfile

MEMBER_TYPES = {"n": "node", "w": "way", "r": "relation"}
# The library's value of a coordinate the node lacks.
UNDEFINED = 2147483647
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class BadInput(Exception):
    """A fault of the input file; the message names the fault only."""


def decimal_text(units):
    """A coordinate in 1e-7 degrees as its shortest decimal text ("95",
    "-180.5")."""
    sign, units = ("-" if units < 0 else ""), abs(units)
    whole, fraction = divmod(units, 10 ** 7)
    fraction = ("%07d" % fraction).rstrip("0")
    return sign + str(whole) + ("." + fraction if fraction else "")


def location_fault(node_id, x, y):
    """The message of a node whose location (in 1e-7 degrees) the library
    gives as invalid: one it lacks, or one outside the earth's ranges."""
    if UNDEFINED in (x, y):  # the library keeps no half of a location
        return "node %d without lat or lon" % node_id
    for key, value, limit in (("lat", y, 90), ("lon", x, 180)):
        if abs(value) > limit * 10 ** 7:
            return "node %d: %s %s is outside -%d..%d" % (node_id, key, decimal_text(value), limit, limit)
    return "node %d: an invalid location" % node_id


# The longest key or value of a tag that OpenStreetMap stores: longer texts
# (a number of thousands of digits) come from no real map. The program
# checks it.
TAG_LENGTH = 255


def tag_fault(kind, element_id, key, key_length, value_length):
    """The message of a tag whose key or value is longer than TAG_LENGTH
    characters."""
    return "%s %d: the tag %r has a %s of %d characters, more than %d" % (
        kind, element_id, key[:20], "key" if key_length > TAG_LENGTH else "value", max(key_length, value_length),
        TAG_LENGTH)


# The node and way tag keys that the atlas reads; the others are dropped as
# they are read (they still go into the CRC). Relations keep all their tags.
KEPT_KEYS = ("name", "brand", "operator", "ref", "highway", "railway", "waterway", "natural", "landuse", "leisure",
             "building", "amenity", "tourism", "shop", "place", "population", "capital", "boundary", "admin_level",
             "type", "restriction", "maxspeed", "junction", "oneway", "area", "barrier", "access", "motorcar",
             "motor_vehicle", "vehicle", "addr:street", "addr:housenumber", "addr:postcode")
NO_TAGS = {}  # the kept tags of every way without any; never changed


class Nodes:
    """The node locations by id: the ids ascending in one array, their x and
    y in two more, so that a node takes 16 bytes. Nodes set after the read
    (the twins of split junctions) go into a dictionary beside."""

    def __init__(self, ids=None, xs=None, ys=None):
        self.ids = ids if ids is not None else array.array("q")
        self.xs = xs if xs is not None else array.array("i")
        self.ys = ys if ys is not None else array.array("i")
        self.added = {}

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


# The name osm-read reads each format by, told by the first bytes.
BZIP2_MAGIC = b"BZh"
PBF_HEADER = b"\x0a\x09OSMHeader"  # after the blob header's 4-byte length


def format_of(head):
    """The format of the file that begins with `head`, else None."""
    if head.startswith(BZIP2_MAGIC):
        return "osm.bz2"
    if head[4:4 + len(PBF_HEADER)] == PBF_HEADER:
        return "pbf"
    if head.lstrip(b"\xef\xbb\xbf \t\r\n").startswith(b"<"):
        return "osm"
    return None


def read(path):
    """The extract of the file at `path`; raises BadInput."""
    try:
        with open(path, "rb") as f:
            head = f.read(64)
            size = os.fstat(f.fileno()).st_size
    except OSError:
        raise BadInput("cannot open")
    kind = format_of(head)
    if kind is None:
        raise BadInput("not an OSM file: neither OSM XML, bzip2-compressed OSM XML nor OSM PBF")
    extract = Extract()
    extract.size = size
    # The fault line goes to a file: a pipe that no one reads while the
    # data come could fill and stop the program.
    with tempfile.TemporaryFile() as faults:
        run = subprocess.Popen([program(), kind, os.path.abspath(path)] + list(KEPT_KEYS), stdout=subprocess.PIPE,
                               stderr=faults)
        try:
            complete = _load(run.stdout, extract)
            run.stdout.close()  # a program still writing ends at once
            status = run.wait()
        except BaseException:
            run.kill()  # a stop signal or a fault here: the program must not read on alone
            run.wait()
            raise
        faults.seek(0)
        fault = faults.read().decode("utf-8", "replace")
    if status == 1 and fault:
        _raise_fault(fault.rstrip("\n"))
    if status != 0 or not complete:
        sys.stderr.write(fault)
        raise subprocess.CalledProcessError(status, "osm-read")
    return extract


def program():
    """The path of osm-read (see the module's description)."""
    given = os.environ.get("AMBREL_OSM_READ")
    if given:
        return given
    tree = os.path.join(SOURCE, "build-release")
    steps = [["cmake", "--build", tree, "--target", "osm-read"]]
    if not os.path.exists(os.path.join(tree, "build.ninja")):
        steps.insert(0, ["cmake", "-S", SOURCE, "-B", tree, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                         "-DAMBREL_TESTS=OFF"])
    for step in steps:
        done = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            sys.stderr.buffer.write(done.stdout)
            raise subprocess.CalledProcessError(done.returncode, step)
    return os.path.join(tree, "tools", "atlas", "osm-read")


def _raise_fault(line):
    """Raises the BadInput (MemoryError) of osm-read's fault line."""
    kind, _, rest = line.partition("\t")
    fields = rest.split("\t")
    if kind == "read":
        raise BadInput("cannot read: %s" % rest.strip().rstrip("."))
    if kind == "location" and len(fields) == 3:
        raise BadInput(location_fault(*map(int, fields)))
    if kind == "tag" and len(fields) == 5:
        key = bytes.fromhex(fields[2]).decode("utf-8", "replace")
        raise BadInput(tag_fault(fields[0], int(fields[1]), key, int(fields[3]), int(fields[4])))
    if kind == "memory":
        raise MemoryError()
    raise BadInput("cannot read: %s" % line)


# The fields of osm-read's header (tools/atlas/osm-read/extract_writer.h).
HEADER = ("format", "crc", "has_bounds", "x0", "y0", "x1", "y1", "nodes", "strings", "string_bytes", "tag_sets",
          "tag_set_items", "tagged_nodes", "ways", "way_refs", "relations", "members", "cut_ways", "note_bytes")
FORMAT = 1


def _take(stream, code, count):
    """An array of `count` values of type `code` read from `stream`; None
    when the stream ends first."""
    values = array.array(code, [0]) * count
    view, done = memoryview(values).cast("B"), 0
    while done < len(view):
        got = stream.readinto(view[done:])
        if not got:
            return None
        done += got
    return values


def _load(stream, extract):
    """Fills `extract` from osm-read's output; False when it ends early."""
    fields = _take(stream, "q", len(HEADER))
    if fields is None or fields[0] != FORMAT:
        return False
    h = dict(zip(HEADER, fields))
    ids, xs, ys = _take(stream, "q", h["nodes"]), _take(stream, "i", h["nodes"]), _take(stream, "i", h["nodes"])
    lengths, blob = _take(stream, "i", h["strings"]), _take(stream, "B", h["string_bytes"])
    set_offsets, set_items = _take(stream, "i", h["tag_sets"] + 1), _take(stream, "i", h["tag_set_items"])
    tagged, tagged_sets = _take(stream, "q", h["tagged_nodes"]), _take(stream, "i", h["tagged_nodes"])
    way_ids, way_sets = _take(stream, "q", h["ways"]), _take(stream, "i", h["ways"])
    way_offsets, refs = _take(stream, "q", h["ways"] + 1), _take(stream, "q", h["way_refs"])
    relation_ids, relation_sets = _take(stream, "q", h["relations"]), _take(stream, "i", h["relations"])
    member_offsets, types = _take(stream, "q", h["relations"] + 1), _take(stream, "B", h["members"])
    member_refs, roles = _take(stream, "q", h["members"]), _take(stream, "i", h["members"])
    cut, notes = _take(stream, "q", h["cut_ways"]), _take(stream, "B", h["note_bytes"])
    if notes is None:
        return False
    try:
        texts, at, blob = [], 0, blob.tobytes()
        for length in lengths:
            texts.append(sys.intern(blob[at:at + length].decode("utf-8")))
            at += length
    except UnicodeDecodeError as e:
        raise BadInput("cannot read: %s" % e)
    del blob
    tag_sets = [{texts[set_items[k]]: texts[set_items[k + 1]] for k in range(a, b, 2)}
                for a, b in zip(set_offsets, set_offsets[1:])]
    tag_sets.append(NO_TAGS)  # set -1: none
    extract.crc = h["crc"]
    if h["has_bounds"]:
        extract.bounds = (h["x0"], h["y0"], h["x1"], h["y1"])
    extract.nodes = Nodes(ids, xs, ys)
    extract.node_tags = dict(zip(tagged, map(tag_sets.__getitem__, tagged_sets)))
    extract.ways = {way_id: (refs[a:b], tag_sets[s])
                    for way_id, s, a, b in zip(way_ids, way_sets, way_offsets, way_offsets[1:])}
    types = [MEMBER_TYPES[chr(t)] for t in types]
    extract.relations = {
        relation_id: ([(types[k], member_refs[k], texts[roles[k]]) for k in range(a, b)], dict(tag_sets[s]))
        for relation_id, s, a, b in zip(relation_ids, relation_sets, member_offsets, member_offsets[1:])}
    extract.cut_ways = set(cut)
    extract.notes = notes.tobytes().decode("utf-8").splitlines()
    return True
