"""Reads an OpenStreetMap XML file (OSM 0.6, bzip2-compressed) into plain
dictionaries, with one clear message for every kind of bad input.

  nodes:     id -> (x, y) in ms of arc: floor(degrees x 3,600,000 + 0.5)
             computed exactly from the decimal text, x the longitude
  node_tags: id -> tags, only for nodes that have tags
  ways:      id -> (node ids, tags)
  relations: id -> ([(member type, ref, role), ...], tags)
"""
import bz2
import io
import zlib
import xml.etree.ElementTree as ElementTree
from decimal import ROUND_FLOOR, Decimal

MS_PER_DEGREE = Decimal(3600000)
HALF = Decimal("0.5")


class BadInput(Exception):
    """A fault of the input file; the message names the fault only."""


def ms_of_arc(text):
    return int((Decimal(text) * MS_PER_DEGREE + HALF).to_integral_value(rounding=ROUND_FLOOR))


def tags_of(element):
    return {t.get("k"): t.get("v") for t in element if t.tag == "tag"}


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
            node_id = int(element.get("id"))
            extract.nodes[node_id] = (ms_of_arc(element.get("lon")), ms_of_arc(element.get("lat")))
            tags = tags_of(element)
            if tags:
                extract.node_tags[node_id] = tags
        elif tag == "way":
            refs = [int(n.get("ref")) for n in element if n.tag == "nd"]
            extract.ways[int(element.get("id"))] = (refs, tags_of(element))
        elif tag == "relation":
            members = [(m.get("type"), int(m.get("ref")), m.get("role", "")) for m in element if m.tag == "member"]
            extract.relations[int(element.get("id"))] = (members, tags_of(element))
        else:
            continue
        root.clear()
