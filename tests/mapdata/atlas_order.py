"""Store order of an atlas document, computed independently with
xml.etree: each sheet is pushed at the front after its children have been
loaded. Reads the document's path from standard input and prints the ids
separated by blanks."""
import collections
import sys
import xml.etree.ElementTree as ET


def main():
    path = sys.stdin.read().strip()
    root = ET.parse(path).getroot()
    store = collections.deque()

    def load(sheet):
        for child in sheet.findall("sheet"):
            load(child)
        store.appendleft(sheet.findtext("id"))

    for atlas in root.findall("atlas"):
        for sheet in atlas.findall("sheet"):
            load(sheet)
    print(" ".join(store))


main()
