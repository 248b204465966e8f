"""The speed cameras of the sample map: the highway=speed_camera nodes as
icons of category 999 in the one plot of "cat999.mef", whose "EXTRA" block
carries the stamp of the camera table "speed_cameras.ttr" (id, angle,
speed) in the continent's data folder.

A camera's id is its ordinal in the sheet (by node id); its angle and speed
come from the enforcement relation that names it as "device": the angle is
the bearing from the relation's "from" node to its "to" node in degrees
(0 north, clockwise), 65535 without both; the speed its "maxspeed", 0
without one.
"""
import math
import struct

import make_mef

CATEGORY = 999
CLASS = 0
UNKNOWN_ANGLE = 65535
INT32, UINT16, UINT8 = 6, 8, 10
EXTRA_RECORD = 26  # bytes; the stamp sits at block offset 6


def collect(extract, report):
    """The camera entities, in ordinal order."""
    devices = {}
    for rid, (members, tags) in sorted(extract.relations.items()):
        if tags.get("type") != "enforcement":
            continue
        for kind, ref, role in members:
            if kind == "node" and role == "device":
                devices.setdefault(ref, (rid, members, tags))
    cameras = []
    for node_id in sorted(extract.node_tags):
        if extract.node_tags[node_id].get("highway") != "speed_camera":
            continue
        angle, speed = UNKNOWN_ANGLE, 0
        if node_id in devices:
            rid, members, tags = devices[node_id]
            angle = bearing(extract, members)
            speed = max_speed(tags)
            if angle == UNKNOWN_ANGLE:
                report.add("camera %d: relation %d has no from and to node" % (node_id, rid))
        cameras.append({"category": CATEGORY, "class": CLASS, "flags": 0, "kind": "icon",
                        "points": [extract.nodes[node_id]], "osm": {"kind": "node", "id": node_id},
                        "plot": 0, "entity": len(cameras), "angle": angle, "speed": speed})
    return cameras


def max_speed(tags):
    text = tags.get("maxspeed", "").strip()
    return int(text) if text.isdigit() and int(text) < 256 else 0


def bearing(extract, members):
    ends = {}
    for kind, ref, role in members:
        if kind == "node" and role in ("from", "to") and ref in extract.nodes:
            ends.setdefault(role, extract.nodes[ref])
    if len(ends) != 2:
        return UNKNOWN_ANGLE
    (x0, y0), (x1, y1) = ends["from"], ends["to"]
    east = math.cos(math.radians((y0 + y1) / 2 / 3600000.0))
    return round(math.degrees(math.atan2((x1 - x0) * east, y1 - y0))) % 360


def extra_block(stamp):
    record = bytes(2) + struct.pack("<I", stamp) + bytes(EXTRA_RECORD - 6)
    return struct.pack("<HH", 1, EXTRA_RECORD) + record


def category_file(cameras, box, stamp):
    """make_mef.py's truth of "cat999.mef": one plot over the sheet's box
    (box units), grown over the cameras, holding every camera."""
    xs, ys = [c["points"][0][0] for c in cameras], [c["points"][0][1] for c in cameras]
    unit = make_mef.BOX_UNIT
    box = [min([box[0]] + [x // unit for x in xs]), min([box[1]] + [y // unit for y in ys]),
           max([box[2]] + [-(-x // unit) for x in xs]), max([box[3]] + [-(-y // unit) for y in ys])]
    origin = [box[0] * make_mef.BOX_UNIT // make_mef.ORIGIN_UNIT, box[1] * make_mef.BOX_UNIT // make_mef.ORIGIN_UNIT]
    firsts = [v for c in cameras for v in (c["points"][0][0] - origin[0] * make_mef.ORIGIN_UNIT,
                                            c["points"][0][1] - origin[1] * make_mef.ORIGIN_UNIT)]
    first = next(coding for coding in range(2, 8)
                 if all(make_mef.fits(v, make_mef.CODING_BITS[coding]) for v in firsts))
    group = {"first": first, "delta": 0, "extra": 0,
             "entities": [{"class": c["class"], "points": c["points"]} for c in cameras]}
    members = [{"name": "PLOT"}, {"name": "EXTRA", "hex": extra_block(stamp).hex()}]
    return {"kind": 2, "header_word": 5, "members": members,
            "plots": [{"box": list(box), "level": 0, "data": {"origin": origin, "shift": 0, "groups": [group]}}]}


def table(cameras, stamp):
    """mkttr.py's description of the camera table."""
    return {"magic_instance": stamp,
            "columns": [{"name": "id", "type": INT32}, {"name": "angle", "type": UINT16},
                        {"name": "speed", "type": UINT8}],
            "rows": [[c["entity"], c["angle"], c["speed"]] for c in cameras]}
