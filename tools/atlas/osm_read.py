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
import xml.etree.ElementTree as ElementTree
from decimal import ROUND_FLOOR, Decimal, InvalidOperation

MS_PER_DEGREE = Decimal(3600000)
HALF = Decimal("0.5")
LIMITS = {"lat": 90, "lon": 180}
MEMBER_TYPES = ("node", "way", "relation")


class BadInput(Exception):
    """A fault of the input file; the message names the fault only."""


def ms_of_arc(text):
    return int((Decimal(text) * MS_PER_DEGREE + HALF).to_integral_value(rounding=ROUND_FLOOR))


def integer(element, key, owner):
    """The attribute `key` of `element` as an integer; `owner` names the
    element in the message."""
    text = element.get(key)
    if text is None:
        raise BadInput("%s without %s" % (owner, key))
    try:
        return int(text.strip(), 10)
    except ValueError:
        raise BadInput("%s: %s %r is not an integer" % (owner, key, text))


def degrees(element, key, owner):
    """The coordinate `key` ("lat" or "lon") in ms of arc."""
    text = element.get(key)
    if text is None:
        raise BadInput("%s without %s" % (owner, key))
    try:
        value = Decimal(text.strip())
    except InvalidOperation:
        raise BadInput("%s: %s %r is not a number" % (owner, key, text))
    if not value.is_finite() or not -LIMITS[key] <= value <= LIMITS[key]:
        raise BadInput("%s: %s %s is outside -%d..%d" % (owner, key, text, LIMITS[key], LIMITS[key]))
    return ms_of_arc(value)


def tags_of(element, owner):
    tags = {}
    for t in element:
        if t.tag == "tag":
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
    except ElementTree.ParseError as e:
        raise BadInput("not well-formed XML (line %d)" % e.position[0])
    for way_id, (refs, _) in extract.ways.items():
        for ref in refs:
            if ref not in extract.nodes:
                raise BadInput("way %d refers to node %d, which the file lacks" % (way_id, ref))
    return extract


def _parse(stream, extract):
    root = None
    for event, element in ElementTree.iterparse(stream, events=("start", "end")):
        if event == "start":
            if root is None:
                root = element
                if element.tag != "osm":
                    raise BadInput("not an OSM file: root element '%s'" % element.tag)
            continue
        tag = element.tag
        if tag == "node":
            node_id = integer(element, "id", "a node")
            owner = "node %d" % node_id
            extract.nodes[node_id] = (degrees(element, "lon", owner), degrees(element, "lat", owner))
            tags = tags_of(element, owner)
            if tags:
                extract.node_tags[node_id] = tags
        elif tag == "way":
            way_id = integer(element, "id", "a way")
            owner = "way %d" % way_id
            refs = [integer(n, "ref", "%s: a node reference" % owner) for n in element if n.tag == "nd"]
            extract.ways[way_id] = (refs, tags_of(element, owner))
        elif tag == "relation":
            relation_id = integer(element, "id", "a relation")
            owner = "relation %d" % relation_id
            members = []
            for m in element:
                if m.tag != "member":
                    continue
                kind = m.get("type")
                if kind not in MEMBER_TYPES:
                    raise BadInput("%s: a member of type %r" % (owner, kind))
                members.append((kind, integer(m, "ref", "%s: a member" % owner), m.get("role", "")))
            extract.relations[relation_id] = (members, tags_of(element, owner))
        else:
            continue
        root.clear()
