"""Reads an OpenStreetMap XML file (OSM 0.6, bzip2-compressed) into plain
dictionaries, with one clear message for every kind of bad input.

  nodes:     id -> (x, y) in ms of arc: floor(degrees x 3,600,000 + 0.5)
             computed exactly from the decimal text, x the longitude
  node_tags: id -> tags, only for nodes that have tags
  ways:      id -> (node ids, tags)
  relations: id -> ([(member type, ref, role), ...], tags)
  bounds:    the file's <bounds> as (x0, y0, x1, y1) in ms of arc, else None

An extract cut out of a larger map keeps ways that leave it, whose nodes
outside it the file lacks. Such a way is cut at its last nodes present: it
keeps its longest run of nodes that the file has (a closed way's run may
pass its closing node), and its id goes into `cut_ways`; a way without any
node in the file is left out. A way with a step across 180 degrees of
longitude, which no map sheet can hold, is left out too. `notes` holds the
lines that count or name what was cut and left out, for the report.

Every id and reference is a decimal integer, every latitude a decimal number
within -90..90 and every longitude one within -180..180, every tag has a key
and a value of at most 255 characters; anything else is a BadInput naming
the element.
"""
import bz2
import io
import zlib
from decimal import ROUND_FLOOR, Decimal, InvalidOperation
from xml.parsers import expat

MS_PER_DEGREE = Decimal(3600000)
HALF = Decimal("0.5")
LIMITS = {"lat": 90, "lon": 180}
MEMBER_TYPES = ("node", "way", "relation")


class BadInput(Exception):
    """A fault of the input file; the message names the fault only."""


# A plain decimal of at most this many digits converts by integer arithmetic:
# Decimal's 28 digits then hold its product with MS_PER_DEGREE exactly, so
# both ways give the same result.
PLAIN_DIGITS = 20


def ms_of_arc(text):
    return int((Decimal(text) * MS_PER_DEGREE + HALF).to_integral_value(rounding=ROUND_FLOOR))


def plain_ms_of_arc(text, limit):
    """The ms of arc of a coordinate written as plain ASCII digits with an
    optional minus and decimal point ("-9.5", "47"), else None; raises
    nothing, a value beyond `limit` degrees also gives None."""
    whole, _, fraction = text[1:].partition(".") if text[:1] == "-" else text.partition(".")
    digits = whole + fraction
    if not (whole and digits.isascii() and digits.isdigit()) or len(digits) > PLAIN_DIGITS:
        return None
    scale = 10 ** len(fraction)
    units = int(digits)
    if units > limit * scale:
        return None
    if text[:1] == "-":
        units = -units
    # floor(units / scale * 3600000 + 0.5)
    return (2 * 3600000 * units + scale) // (2 * scale)


def integer(attributes, key, owner):
    """The attribute `key` as an integer; `owner` names the element in the
    message."""
    text = attributes.get(key)
    if text is None:
        raise BadInput("%s without %s" % (owner, key))
    try:
        return int(text.strip(), 10)
    except ValueError:
        raise BadInput("%s: %s %r is not an integer" % (owner, key, text))


def degrees(attributes, key, owner):
    """The coordinate `key` ("lat" or "lon", or a <bounds> attribute such as
    "minlat") of the element `owner` (a node id, or a text naming the
    element) in ms of arc."""
    text, limit = attributes.get(key), LIMITS[key[-3:]]
    fast = None if text is None else plain_ms_of_arc(text, limit)
    if fast is not None:
        return fast
    if not isinstance(owner, str):
        owner = "node %d" % owner
    if text is None:
        raise BadInput("%s without %s" % (owner, key))
    try:
        value = Decimal(text.strip())
    except InvalidOperation:
        raise BadInput("%s: %s %r is not a number" % (owner, key, text))
    if not value.is_finite() or not -limit <= value <= limit:
        raise BadInput("%s: %s %s is outside -%d..%d" % (owner, key, text, limit, limit))
    return ms_of_arc(value)


# The longest key or value of a tag that OpenStreetMap stores: longer texts
# (a number of thousands of digits) come from no real map.
TAG_LENGTH = 255


def tags_of(children, owner):
    """The tags among an element's children, (name, attributes) pairs."""
    tags = {}
    for name, t in children:
        if name == "tag":
            key, value = t.get("k"), t.get("v")
            if key is None or value is None:
                raise BadInput("%s: a tag without %s" % (owner, "k" if key is None else "v"))
            if len(key) > TAG_LENGTH or len(value) > TAG_LENGTH:
                raise BadInput("%s: the tag %r has a %s of %d characters, more than %d" %
                               (owner, key[:20], "key" if len(key) > TAG_LENGTH else "value",
                                max(len(key), len(value)), TAG_LENGTH))
            tags[key] = value
    return tags


class Extract:
    def __init__(self):
        self.nodes = {}
        self.node_tags = {}
        self.ways = {}
        self.relations = {}
        self.bounds = None
        self.cut_ways = set()
        self.notes = []
        self.size = 0   # bytes of the compressed file
        self.crc = 0    # CRC-32 of the compressed file


def read(path):
    """The extract of the file at `path`; raises BadInput."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError:
        raise BadInput("cannot open")
    extract = Extract()
    extract.size = len(raw)
    extract.crc = zlib.crc32(raw) & 0xFFFFFFFF
    try:
        _parse(bz2.BZ2File(io.BytesIO(raw)), extract)
    except EOFError:
        raise BadInput("not a complete bzip2 stream")
    except OSError:
        raise BadInput("not a bzip2 file")
    except expat.ExpatError as e:
        raise BadInput("not well-formed XML (line %d)" % e.lineno)
    _fit_ways(extract)
    return extract


# Ms of arc of half a turn: a step between two nodes of a way longer than
# this in longitude crosses the 180th meridian.
HALF_TURN = 180 * 3600000


def _fit_ways(extract):
    """Cuts the ways that leave the extract and leaves out those it cannot
    hold (see the module's description)."""
    nodes, lost = extract.nodes, []
    for way_id in sorted(extract.ways):
        refs, tags = extract.ways[way_id]
        if not all(ref in nodes for ref in refs):
            refs = _longest_run(refs, nodes)
            if not refs:
                lost.append(way_id)
                del extract.ways[way_id]
                continue
            extract.ways[way_id] = (refs, tags)
            extract.cut_ways.add(way_id)
        if any(abs(nodes[a][0] - nodes[b][0]) > HALF_TURN for a, b in zip(refs, refs[1:])):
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


# Bytes handed to the XML parser at a time.
CHUNK = 1 << 20


def _parse(stream, extract):
    """Feeds the document to expat, collecting each node, way and relation
    with the (name, attributes) of its direct children; an element is taken
    at its end tag."""
    parser = expat.ParserCreate()
    # Per open element its children while it is a node, way or relation,
    # else None; beside it the attributes of the open nodes, ways and
    # relations.
    children_of_open, attributes_of_open = [None], []

    def start(name, attributes):
        children = children_of_open[-1]
        if children is not None:
            children.append((name, attributes))
        if name in ELEMENTS:
            children_of_open.append([])
            attributes_of_open.append(attributes)
        else:
            if name == "bounds" and len(children_of_open) == 2:  # a child of the root
                extract.bounds = _bounds(attributes)
            children_of_open.append(None)

    def end(name):
        children = children_of_open.pop()
        if children is not None:
            ELEMENTS[name](extract, attributes_of_open.pop(), children)

    def root(name, attributes):
        if name != "osm":
            raise BadInput("not an OSM file: root element '%s'" % name)
        parser.StartElementHandler = start
        start(name, attributes)

    parser.StartElementHandler = root
    parser.EndElementHandler = end
    while True:
        data = stream.read(CHUNK)
        parser.Parse(data, not data)
        if not data:
            return


def _bounds(attributes):
    """The box of a <bounds> element: (x0, y0, x1, y1) in ms of arc."""
    x0, y0 = degrees(attributes, "minlon", "bounds"), degrees(attributes, "minlat", "bounds")
    x1, y1 = degrees(attributes, "maxlon", "bounds"), degrees(attributes, "maxlat", "bounds")
    if x0 > x1 or y0 > y1:
        raise BadInput("bounds: a minimum above its maximum")
    return (x0, y0, x1, y1)


def _node(extract, attributes, children):
    node_id = integer(attributes, "id", "a node")
    extract.nodes[node_id] = (degrees(attributes, "lon", node_id), degrees(attributes, "lat", node_id))
    if children:
        tags = tags_of(children, "node %d" % node_id)
        if tags:
            extract.node_tags[node_id] = tags


def _way(extract, attributes, children):
    way_id = integer(attributes, "id", "a way")
    owner = "way %d" % way_id
    refs = [integer(a, "ref", "%s: a node reference" % owner) for name, a in children if name == "nd"]
    extract.ways[way_id] = (refs, tags_of(children, owner))


def _relation(extract, attributes, children):
    relation_id = integer(attributes, "id", "a relation")
    owner = "relation %d" % relation_id
    members = []
    for name, m in children:
        if name != "member":
            continue
        kind = m.get("type")
        if kind not in MEMBER_TYPES:
            raise BadInput("%s: a member of type %r" % (owner, kind))
        members.append((kind, integer(m, "ref", "%s: a member" % owner), m.get("role", "")))
    extract.relations[relation_id] = (members, tags_of(children, owner))


ELEMENTS = {"node": _node, "way": _way, "relation": _relation}
