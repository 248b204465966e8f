"""The bounds of the active sheets, computed independently: the minima and
maxima over the "boundary" texts of every sheet below a continent (the
sheets a start-up selection of "allmaps" switches on; earth sheets stay
off). Reads the atlas document's path from standard input."""
import sys
import xml.etree.ElementTree as ET


def main():
    root = ET.parse(sys.stdin.read().strip()).getroot()
    boxes = []

    def walk(sheet, active):
        level = sheet.findtext("level")
        on = active or level != "earth"
        text = sheet.findtext("boundary")
        if on and text:
            boxes.append([int(v) for v in text.split(",")])
        for child in sheet.findall("sheet"):
            walk(child, on)

    for atlas in root.findall("atlas"):
        for sheet in atlas.findall("sheet"):
            walk(sheet, False)
    if not boxes:
        print("-648000000,-306000000,648000000,306000000")
        return
    print("%d,%d,%d,%d" % (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
                           max(b[3] for b in boxes)))


main()
