#!/usr/bin/python3
"""The sample's search wizard walks: an address down to a house number, every
address of the extract typed in its street, the postcodes and their streets, an
unnamed POI, and the search configuration's documents. The expectations
come from osm_names.py's own reading of the extract."""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import osm_names
import sample

POSTCODES = ["94490", "9485", "9487", "9488", "9490", "9492", "9493", "9494", "9495", "9496", "9497", "9498"]
STREETS_9490 = ["Fürst-Franz-Josef-Strasse", "Gewerbeweg", "Heiligkreuz", "Schaanerstrasse", "Städtle"]


def walk_line(*steps, atlas=sample.ATLAS):
    """The tool's command line walking the steps."""
    return ["search", "walk", "--atlas", atlas, "--style", sample.STYLE, *steps]


def walk(*steps, atlas=sample.ATLAS):
    return walked(sample.tool(*walk_line(*steps, atlas=atlas)))


def walked(text):
    """Per step of a walk's output: {"state", "rows": [(key, text)], "built":
    ids text, "position": (x, y), "text": result text}."""
    out = []
    for line in text.splitlines():
        if line.startswith("step "):
            out.append({"step": line[5:], "rows": [], "built": None})
        elif line.startswith("state "):
            out[-1]["state"] = int(line.split()[1])
        elif line.startswith("row "):
            fields = line[4:].split("\t")
            out[-1]["rows"].append((fields[0], fields[1]))
        elif line.startswith("built "):
            fields = line.split("\t")
            out[-1].update(built=fields[1], position=(int(fields[2]), int(fields[3])), text=fields[5])
    return out


def texts(step):
    return [text for _, text in step["rows"]]


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, what, got, want):
        if got != want:
            self.failures.append("%s: %r, expected %r" % (what, got, want))


def main():
    os.environ["LC_ALL"] = "en_US.UTF-8"
    names = osm_names.Names(sample.OSM, os.path.join(sample.SOURCE, "tests", "query", "collate_table.py"))
    entities = sample.manifest()["entities"]
    check = Checks()
    with tempfile.TemporaryDirectory() as home:
        os.environ["XDG_CONFIG_HOME"] = home
        street_rows(names, entities, check)
        address(names, check)
        house_numbers(names, check)
        untyped_house_rows(names, check)
        postcodes(names, check)
        unnamed_poi(entities, check)
        poi_categories(names, entities, check)
        typed_blanks(check)
        city_region_postcodes(names, check)
        documents(check)
        check.expect("search history in the sample", os.path.exists(os.path.join(sample.SAMPLE, "search_history.xml")),
                     False)
    for f in check.failures[:20]:
        print(f)
    return 1 if check.failures else 0


def ttr_rows(*tables):
    """Per table, the rows of that relation file of the sample, each a list
    of its texts."""
    lines = [["ttr-rows", os.path.join(sample.SAMPLE, "liechtenstein", table + ".ttr")] for table in tables]
    return [[[field[1:-1] if field.startswith("'") else field for field in line.split("\t")[1:]]
             for line in out.splitlines()] for out in sample.tools(*lines)]


def street_rows(names, entities, check):
    """Every named road edge converts to the street row of its name and
    municipality, and the rows convert back to exactly the named edges."""
    area_rows, street_rows = ttr_rows("area", "street")
    areas = [row[0] for row in area_rows]
    streets = [(row[0], areas[int(row[1])]) for row in street_rows]
    check.expect("street row 0 (an edge without a row reads it)", streets[0], ("", ""))
    check.expect("street rows", sorted(streets[1:]), names.rows["street"])
    where = {ident: key for key, idents in names.edges.items() for ident in idents}
    edges = [e for e in entities if e["category"] == 1 and sample.osm_id(e) in where]
    with tempfile.TemporaryDirectory() as work:
        ids = os.path.join(work, "ids.txt")
        with open(ids, "w") as f:
            f.writelines("1 78 %d %d %d\n" % (e["plot"], e["entity"], e["flags"] | 0x18) for e in edges)
        db_ids = os.path.join(work, "db_ids.txt")
        with open(db_ids, "w") as f:
            f.writelines("1 78 %d\n" % row for row in range(len(streets)))
        to_rows, to_edges = sample.tools(["convert", "--atlas", sample.ATLAS, "m2d", "--one3", ids],
                                         ["convert", "--atlas", sample.ATLAS, "d2m", db_ids])
        rows = [int(line.split()[2]) for line in to_rows.splitlines()]
        back = sorted(tuple(int(v) for v in line.split()[2:4]) for line in to_edges.splitlines())
    wrong = [sample.osm_id(e) for e, row in zip(edges, rows) if streets[row] != where[sample.osm_id(e)]]
    check.expect("edges converting to another row", (len(rows), wrong[:5]), (len(edges), []))
    passing = [ident for idents in names.passing.values() for ident in idents]
    by_ident = {sample.osm_id(e): (e["plot"], e["entity"]) for e in edges}
    check.expect("rows converting back", back,
                 sorted([(e["plot"], e["entity"]) for e in edges] + [by_ident[ident] for ident in passing]))


def near(position, points):
    """True when the position is one of the points in whole ms of arc."""
    return any(abs(position[0] - x) <= 1 and abs(position[1] - y) <= 1 for x, y in points)


def address(names, check):
    """City/Region at once (one country), Vaduz, Städtle, its two house
    numbers; number 43 is its address point, with no ids, and names the
    number."""
    steps = walk("event:8", "type:vad", "pick:Vaduz", "type:städ", "pick:Städtle", "type:4", "pick:43")
    check.expect("event:8 state", steps[0]["state"], 2)
    check.expect("pick:Vaduz state", steps[2]["state"], 4)
    check.expect("pick:Städtle", (steps[4]["state"], texts(steps[4])), (6, ["ANY", "32, 43"]))
    check.expect("type:4", texts(steps[5]), ["43"])
    want = [a[3] for a in names.addresses if a[:3] == ("Städtle", "43", "Vaduz")]
    built = steps[6]
    check.expect("pick:43", (built["built"], near(built["position"], want), built["text"]),
                 ("", True, "Städtle 43, Vaduz"))


def house_numbers(names, check):
    """Every address of the extract, lettered and ranged numbers too, typed
    in the street it joins (its own name, or one spelt alike in its
    municipality or within 100 m: osm_names.joined_street): exactly one row
    of the page shows the number as typed, and choosing it gives a point
    within 5 m of an address of that number in that street (the nearest,
    when the number is there more than once). report.txt lists the
    addresses that join no street."""
    places, unjoined = {}, []
    for address in names.addresses:
        street, number, municipality, point = address
        joined = names.joined_street(address)
        if joined is None:
            unjoined.append('"%s" %s' % (street, number))
        else:
            places.setdefault(joined, {}).setdefault(number, []).append(point)
    check.expect("addresses typed", sum(len(n) for n in places.values()), 182)
    check.expect("addresses joining no street", sorted(unjoined), ['"Bühelstrasse" 50', '"Postplatz" 2'])
    with open(os.path.join(sample.SAMPLE, "report.txt"), encoding="utf-8") as f:
        listed = sorted(line.split(": ", 1)[1].rsplit(" (", 1)[0] for line in f.read().splitlines()
                        if line.startswith("address left out"))
    check.expect("addresses report.txt lists as left out", listed, sorted(unjoined))
    check.expect("lettered and ranged addresses typed",
                 sorted(n for numbers in places.values() for n in numbers if not n.isdigit()),
                 ["12a", "12a", "12b", "21a", "23a", "23b", "3-7", "4a", "55a", "55b", "5a", "61a", "71-75", "8a"])
    streets = sorted(places)
    opened = [["event:8", "type:" + municipality, "pick:" + municipality, "type:" + street, "pick:" + street]
              for street, municipality in streets]
    listed = sample.tools(*[walk_line(*steps, *["type:" + n for n in sorted(places[s])])
                            for steps, s in zip(opened, streets)])
    chosen_lines, wanted = [], []
    for steps, s, out in zip(opened, streets, listed):
        pages = walked(out)
        check.expect("%s, %s has house numbers" % s, pages[4].get("state"), 6)
        choices = []
        for number, page in zip(sorted(places[s]), pages[5:]):
            keys = [key for key, text in page["rows"] if text == number]
            check.expect("rows showing %s in %s, %s" % ((number,) + s), len(keys), 1)
            if keys:
                choices += ["type:" + number, "choose:" + keys[0], "back"]
                wanted.append((s, number))
        chosen_lines.append(walk_line(*steps, *choices))
    built = [page for out in sample.tools(*chosen_lines) for page in walked(out) if page["built"] is not None]
    check.expect("numbers chosen", len(built), len(wanted))
    for (s, number), page in zip(wanted, built):
        metres = min(distance_m(page["position"], point) for point in places[s][number])
        check.expect("%s in %s, %s within 5 m" % ((number,) + s), metres <= 5, True)
        # The address line a routing point is named from: the street with
        # the number as tagged, then the municipality.
        check.expect("%s in %s, %s named" % ((number,) + s), page["text"], "%s %s, %s" % (s[0], number, s[1]))


def named_numbers(text):
    """The house texts a row's label names, in label order: each side of
    "2-12, 7" from its smaller to its larger number (every number when they
    differ in parity, else every second), a single number, or a text."""
    named = []
    for side in text.split(", "):
        ends = side.split("-")
        if len(ends) == 2 and all(e.isascii() and e.isdigit() for e in ends):
            low, high = sorted(int(e) for e in ends)
            named += [str(n) for n in range(low, high + 1, 1 if (high - low) % 2 else 2)]
        else:
            named.append(side)
    return named


def untyped_house_rows(names, check):
    """Every row of every street's house-number list before a digit is
    typed, chosen: it lands within 5 m of the address it names (a text
    tagged as one house, "71-75", is that house; a range, the first number
    it names that the extract has in that street). No two rows of a list
    show the same text."""
    places = {}
    for street, number, municipality, point in names.addresses:
        if (street, municipality) in names.edges:
            places.setdefault((street, municipality), {}).setdefault(number, []).append(point)
    streets = sorted(places)
    opened = [["event:8", "type:" + municipality, "pick:" + municipality, "type:" + street, "pick:" + street]
              for street, municipality in streets]
    # Enough pages of four rows for every number the street has.
    listed = sample.tools(*[walk_line(*steps, *["down"] * (len(places[s]) // 4 + 2))
                            for steps, s in zip(opened, streets)])
    chosen_lines, wanted = [], []
    for steps, s, out in zip(opened, streets, listed):
        rows = [row for page in walked(out)[4:] for row in page["rows"] if not row[0].startswith(" ")]
        shown = sorted({row for row in rows})
        texts = [text for _, text in shown]
        check.expect("rows of the same text in %s, %s" % s, sorted(t for t in set(texts) if texts.count(t) > 1), [])
        choices = []
        for key, text in shown:
            named = [text] if text in places[s] else [n for n in named_numbers(text) if n in places[s]]
            if named:
                choices += ["choose:" + key, "back"]
                wanted.append((s, text, named[0]))
        chosen_lines.append(walk_line(*steps, *choices))
    check.expect("untyped rows naming an address", len(wanted) > 0, True)
    built = [page for out in sample.tools(*chosen_lines) for page in walked(out) if page["built"] is not None]
    check.expect("untyped rows chosen", len(built), len(wanted))
    for (s, text, number), page in zip(wanted, built):
        metres = min(distance_m(page["position"], point) for point in places[s][number])
        check.expect("row %s in %s, %s within 5 m of %s" % ((text,) + s + (number,)), metres <= 5, True)


def distance_m(a, b):
    """Metres between two points in ms of arc, in the flat plane at their
    latitude."""
    metres_per_ms = 40007863.0 / (360 * 3600000)
    dx = (a[0] - b[0]) * metres_per_ms * math.cos(math.radians(b[1] / 3600000))
    return math.hypot(dx, (a[1] - b[1]) * metres_per_ms)


def postcodes(names, check):
    """The postcode search lists the extract's postcodes as they stand (an
    "LI-" prefix dropped) with the mean positions of the objects carrying
    them; 9490 in City/Region leads to the streets those objects name, and
    a postcode bound to no street is not offered there."""
    with tempfile.TemporaryDirectory() as work:
        atlases = ((True, sample.ATLAS), (False, without_indexes(work)))
        outputs = sample.tools(walk_line("event:13", "type:94"),
                               ["search", "list", "--atlas", sample.ATLAS, "pcd", "switzerland_ta", "--page-size",
                                "100", "94"],
                               *[walk_line("event:8", "type:9490", "pick:9490", "down", "down", atlas=atlas)
                                 for _, atlas in atlases],
                               walk_line("event:8", "type:94"))
    steps = walked(outputs[0])
    check.expect("postcode search state", steps[1]["state"], 28)
    listed = outputs[1]
    rows = [line.split("\t") for line in listed.splitlines() if "\t" in line]
    check.expect("postcodes", sorted(r[1] for r in rows), POSTCODES)
    carriers = {}
    for tags, points in names.postcode_objects():
        code = tags["addr:postcode"].strip()
        code = code[3:] if code.startswith("LI-") else code
        carriers.setdefault(code, []).append((sum(p[0] for p in points) / len(points),
                                              sum(p[1] for p in points) / len(points)))
    for key, code in ((r[0], r[1]) for r in rows):
        x, y = (float(v) for v in key.split(",")[2:4])
        points = carriers.get(code, [])
        mx = sum(p[0] for p in points) / max(len(points), 1)
        my = sum(p[1] for p in points) / max(len(points), 1)
        check.expect("position of %s within 1 ms of arc" % code, abs(x - mx) <= 1 and abs(y - my) <= 1, True)
    for (indexes, _), out in zip(atlases, outputs[2:4]):
        steps = walked(out)
        check.expect("pick:9490 state (indexes %s)" % indexes, steps[2]["state"], 4)
        streets = sorted({row for step in steps[2:] for row in step["rows"] if row[1] != "ANY"})
        check.expect("streets of 9490 (indexes %s)" % indexes, sorted(text for _, text in streets),
                     STREETS_9490)
    area = walked(outputs[4])
    # 94490's one address names "Zollstr.", which joins the Zollstrasse.
    check.expect("94490, bound to the Zollstrasse, in City/Region",
                 any("94490" in t for step in area for t in texts(step)), True)
    with open(os.path.join(sample.SAMPLE, "report.txt")) as f:
        check.expect("94490 reported as dropped", "'94490'" in f.read(), False)


def without_indexes(work):
    """A copy of the sample without its words indexes; answers its atlas."""
    copy = os.path.join(work, "liechtenstein")
    shutil.copytree(sample.SAMPLE, copy, ignore=shutil.ignore_patterns("*.thf"))
    path = os.path.join(copy, "atlas.xml")
    with open(path) as f:
        text = f.read().replace(sample.SAMPLE, copy)
    with open(path, "w") as f:
        f.write(text)
    return path


def unnamed_poi(entities, check):
    """An unnamed fuel station is found as "Fuel station" and has no label."""
    fuel = [e for e in entities if e["category"] == 10 and e["osm"] == {"kind": "node", "id": 23308}]
    check.expect("fuel node 23308", len(fuel), 1)
    if not fuel:
        return
    e = fuel[0]
    with tempfile.TemporaryDirectory() as work:
        ids = os.path.join(work, "ids.txt")
        with open(ids, "w") as f:
            f.write("10 78 %d %d %d\n" % (e["plot"], e["entity"], e["flags"] | 0x18))
        db = os.path.join(work, "db.txt")
        with open(db, "w") as f:
            f.write(sample.tool("convert", "--atlas", sample.ATLAS, "m2d", "--one", ids))
        with open(db) as f:
            row = f.read().split()[2]
        label, listed = sample.tools(["texts", "--atlas", sample.ATLAS, "--purpose", "T", db],
                                     ["search", "list", "--atlas", sample.ATLAS, "poi", "switzerland_ta", "--page-size",
                                      "100", "fuel station"])
    check.expect("label of fuel node 23308", ' name "" ' in label, True)
    keys = [line.split("\t")[0] for line in listed.splitlines()
            if "\t" in line and line.split("\t")[1].startswith("Fuel station")]
    check.expect("fuel node 23308 listed as Fuel station",
                 any(part.endswith(", " + row) for key in keys for part in key.lstrip("!+").split(";")), True)


def code_rows(*tables):
    """Per table, (id, caption) of that code table of the search
    configuration."""
    config = os.path.join(sample.SAMPLE, "dbs_config.xml")
    return [[tuple(line.split("\t")[:2]) for line in out.splitlines() if "\t" in line]
            for out in sample.tools(*[["dbs", "--doc", config, "table", table] for table in tables])]


def poi_list_line(parent):
    """The tool's command line listing the POIs under a parent key."""
    return ["search", "list", "--atlas", sample.ATLAS, "poi", "switzerland_ta", "--parent", parent, "--page-size",
            "100", ""]


def listed_texts(out):
    """Text and poiType of each row of a POI list."""
    return [(f[1], int(f[3])) for f in (line.split("\t") for line in out.splitlines()) if len(f) > 3]


def poi_categories(names, entities, check):
    """Every category, and every group's categories together, list exactly
    the extract's POIs of those categories; the Car group walks down to the
    ids of one Avia station."""
    groups = code_rows("poinames")[0]
    *group_categories, car = code_rows(*["poinames_" + group for group, _ in groups], "poinames_1")
    lists = [(group_caption, ids, captions)
             for (_, group_caption), categories in zip(groups, group_categories)
             for ids, captions in [([c], [caption]) for c, caption in categories] +
             [([c for c, _ in categories], [caption for _, caption in categories])]]
    *outputs, fuel_list, walk_out = sample.tools(
        *[poi_list_line(";".join("poinames,0," + c for c in ids)) for _, ids, _ in lists],
        poi_list_line("poinames,0," + dict((c, i) for i, c in car)["Fuel station"]),
        walk_line("event:10", "pick:Car", "pick:Fuel station", "pick:Avia (2)", "pick:Avia, Schaan"))
    for (group_caption, ids, captions), out in zip(lists, outputs):
        rows = listed_texts(out)
        check.expect("POIs of %s / %s" % (group_caption, captions), sorted(t for t, _ in rows),
                     names.category_texts(captions))
        check.expect("poiTypes of %s" % captions, {k for _, k in rows} - {int(c) for c in ids} - {65535}, set())
        check.expect("no text of %s ends with ', '" % captions, [t for t, _ in rows if t.endswith(", ")], [])
    fuel = [t for t, _ in listed_texts(fuel_list)]
    check.expect("fuel stations", sorted(fuel), sorted(["Agip, Vaduz", "Avia (2)", "BP, Eschen", "Coop, Vaduz",
                                                        "coop, Eschen", "Fuel station, Eschen", "Shell (2)",
                                                        "TankRastShop, Eschen", "Toyota, Vaduz",
                                                        "Vaduz, Gastankstelle, Vaduz"]))
    steps = walked(walk_out)
    check.expect("pick:Avia (2)", (steps[3]["state"], texts(steps[3])), (17, ["Avia, Gamprin", "Avia, Schaan"]))
    avia = [e for e in entities if e["osm"] == {"kind": "node", "id": 24542}]
    want = ["%d,78,%d,%d" % (e["category"], e["plot"], e["entity"]) for e in avia]
    check.expect("pick:Avia, Schaan", (steps[4]["state"], (steps[4]["built"] or "").split(";")), (18, want))


def typed_blanks(check):
    """Blanks at either end of a typed text, or doubled inside it, list the
    rows, keys and spans of the plain text; the step keeps what was typed."""
    to_vaduz = ["event:8", "type:vad", "pick:Vaduz"]
    to_schaan = ["event:8", "type:schaan", "pick:Schaan"]
    cases = [(["event:8"], "vaduz ", "vaduz"), (to_vaduz, "Städtle ", "Städtle"), (to_vaduz, " Städtle", "Städtle"),
             (to_vaduz, "  städtle  ", "Städtle"), (to_vaduz, "   ", ""), (to_vaduz, "€städ", "städ"),
             (to_schaan, "im  pardiel", "im pardiel"), (to_schaan, "im\t pardiel", "im pardiel"),
             (to_schaan, "im\u00a0\u00a0pardiel", "im pardiel"), (["event:10", "pick:ANY"], "agip ", "agip"),
             (to_vaduz + ["type:städ", "pick:Städtle"], "43 ", "43"),
             (to_vaduz + ["type:städ", "pick:Städtle"], " 43", "43")]
    outputs = sample.tools(*[walk_line(*before, "type:" + typed, "type:" + plain) for before, typed, plain in cases])
    for (before, typed, plain), out in zip(cases, outputs):
        pages = out.split("\nstep ")
        typed_page, plain_page = pages[-2], pages[-1]
        rows = [[line for line in page.splitlines() if line.startswith("row ")] for page in (typed_page, plain_page)]
        check.expect("rows for %r" % typed, rows[0], rows[1])
        check.expect("rows for %r listed" % plain, rows[1] != [], True)
        check.expect("step text of %r" % typed, "\ntext %s\n" % typed in typed_page, True)


def city_region_postcodes(names, check):
    """City/Region lists only the postcodes that bind streets: an object
    carrying the postcode names a street it joins (osm_names.joined_street)."""
    bound = {}
    for tags, points in names.postcode_objects():
        code = tags["addr:postcode"].strip()
        code = code[3:] if code.startswith("LI-") else code
        mean = (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))
        joined = names.joined_street((tags.get("addr:street", "").strip(), None, names.municipality_of(mean), mean))
        if joined is not None:
            bound.setdefault(code, set()).add(joined[0])
    listed = sample.tool("search", "list", "--atlas", sample.ATLAS, "area", "switzerland_ta", "--page-size", "100", "")
    codes = sorted(f[1] for f in (line.split("\t") for line in listed.splitlines()) if len(f) > 1 and f[1].isdigit())
    check.expect("City/Region postcodes", codes, sorted(bound))
    check.expect("City/Region postcodes (anchor)", codes,
                 ["94490", "9487", "9488", "9490", "9493", "9494", "9495", "9496", "9497", "9498"])
    preset, *walks = sample.tools(walk_line("event:8", "next"),
                                  *[walk_line("event:8", "type:" + code, "pick:" + code, *["down"] * 8)
                                    for code in codes])
    preset = walked(preset)
    check.expect("next on the preset", (preset[1]["state"], texts(preset[1])), (4, ["Zollstrasse"]))
    for code, out in zip(codes, walks):
        steps = walked(out)
        streets = {text for step in steps[2:] for text in texts(step) if text != "ANY"}
        check.expect("streets of %s" % code, sorted(streets), sorted(bound.get(code, ())))


def documents(check):
    """The search configuration is well-formed XML and holds the street
    template and the POI groups in locale order; the relation files have
    their words indexes."""
    config = os.path.join(sample.SAMPLE, "dbs_config.xml")
    check.expect("xmllint", subprocess.run(["xmllint", "--noout", config]).returncode, 0)
    street, group_table, car_table = sample.tools(["dbs", "--doc", config, "purpose", "street"],
                                                  ["dbs", "--doc", config, "table", "poinames"],
                                                  ["dbs", "--doc", config, "table", "poinames_1"])
    check.expect("street template", "predicate ((area.ID == street.AREA) and (street.NAME word NAME_par))" in street,
                 True)
    groups = [line.split("\t")[1] for line in group_table.splitlines() if "\t" in line]
    check.expect("POI groups", groups, ["Car", "Education and worship", "Food and drink", "Lodging", "Services",
                                        "Shopping", "Tourism"])
    kinds = [line.split("\t")[1] for line in car_table.splitlines() if "\t" in line]
    check.expect("car kinds", kinds, ["Fuel station", "Parking"])
    folder = os.path.join(sample.SAMPLE, "liechtenstein")
    check.expect("words indexes", sorted(n for n in os.listdir(folder) if n.endswith(".thf")),
                 ["area_NAME.thf", "city_NAME.thf", "pcd_area_NAME.thf", "poi_NAME.thf", "street_NAME.thf"])


if __name__ == "__main__":
    sys.exit(main())
