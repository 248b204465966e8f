"""Reads an OpenStreetMap XML file (OSM 0.6, bzip2-compressed) into plain
dictionaries, with one clear message for every kind of bad input.

  nodes:     id -> (x, y) in ms of arc: floor(degrees x 3,600,000 + 0.5)
             computed exactly from the decimal text, x the longitude
  node_tags: id -> tags, only for nodes that have tags
  ways:      id -> (node ids, tags)
  relations: id -> ([(member type, ref, role), ...], tags)

Every id and reference is a decimal integer, every latitude a decimal number
within -90..90 and every longitude one within -180..180, every tag has a key
and a value; anything else is a BadInput naming the element.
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


def degrees(attributes, key, node_id):
    """The coordinate `key` ("lat" or "lon") of node `node_id` in ms of arc."""
    text = attributes.get(key)
    fast = None if text is None else plain_ms_of_arc(text, LIMITS[key])
    if fast is not None:
        return fast
    owner = "node %d" % node_id
    if text is None:
        raise BadInput("%s without %s" % (owner, key))
    try:
        value = Decimal(text.strip())
    except InvalidOperation:
        raise BadInput("%s: %s %r is not a number" % (owner, key, text))
    if not value.is_finite() or not -LIMITS[key] <= value <= LIMITS[key]:
        raise BadInput("%s: %s %s is outside -%d..%d" % (owner, key, text, LIMITS[key], LIMITS[key]))
    return ms_of_arc(value)


def tags_of(children, owner):
    """The tags among an element's children, (name, attributes) pairs."""
    tags = {}
    for name, t in children:
        if name == "tag":
            key, value = t.get("k"), t.get("v")
            if key is None or value is None:
                raise BadInput("%s: a tag without %s" % (owner, "k" if key is None else "v"))
            tags[key] = value
    return tags


class Extract:
    def __init__(self):
        self.nodes = {}
        self.node_tags = {}
        self.ways = {}
        self.relations = {}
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
    for way_id, (refs, _) in extract.ways.items():
        for ref in refs:
            if ref not in extract.nodes:
                raise BadInput("way %d refers to node %d, which the file lacks" % (way_id, ref))
    return extract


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
