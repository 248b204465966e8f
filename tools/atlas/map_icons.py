"""The atlas's icons, written into images/small/ and images/large/.

An icon is (symbol, colour): a POI symbol of third_party/map-symbols/ is
drawn in the colour over a white halo, a place dot as the symbol has it,
both rasterised with rsvg-convert; without a symbol the icon is a square of
the colour with a dark frame (the speed cameras, the go-to marker).
"""
import os
import tempfile
import xml.etree.ElementTree as ET

import gen_png
import tool_cache

HERE = os.path.dirname(os.path.abspath(__file__))
SYMBOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "third_party", "map-symbols")
SVG = "http://www.w3.org/2000/svg"
SIZES = (("small", 16), ("large", 24))
HALO_WIDTH = 1.0  # in the symbols' units: half a unit outside the shapes

ET.register_namespace("", SVG)


def square_png(size, colour):
    """A square of the colour with a dark frame, opaque."""
    image = gen_png.Image(6, 8, size, size)
    frame = (40, 40, 40, 255)
    image.pixels = [[frame if x in (0, size - 1) or y in (0, size - 1) else tuple(colour) + (255,)
                     for x in range(size)] for y in range(size)]
    image.filters = 0
    return gen_png.assemble(gen_png.with_chunks(image))


def haloed(symbol, colour):
    """The SVG text of a POI symbol in the colour over a white halo, in a
    square view with room for the halo."""
    root = ET.parse(os.path.join(SYMBOLS, symbol)).getroot()
    x, y, w, h = (float(v) for v in root.get("viewBox").split())
    side = max(w, h) + 2 * HALO_WIDTH
    left, top = x + w / 2 - side / 2, y + h / 2 - side / 2
    shapes = "".join(ET.tostring(child, encoding="unicode") for child in root)
    fill = "#%02X%02X%02X" % tuple(colour)
    return ('<svg xmlns="%s" width="%g" height="%g" viewBox="%g %g %g %g">'
            '<g fill="#FFFFFF" stroke="#FFFFFF" stroke-width="%g" stroke-linejoin="round">%s</g>'
            '<g fill="%s">%s</g></svg>' % (SVG, side, side, left, top, side, side, HALO_WIDTH, shapes, fill, shapes))


def rasterise(svg_path, size, out):
    tool_cache.make(["rsvg-convert", "--width", str(size), "--height", str(size), "--output", tool_cache.OUT,
                     svg_path], out, inputs=(svg_path,))


def write(out, icons, extra):
    """Writes images/<folder>/poi/<name> for {name: (symbol or None,
    colour)} and images/<folder>/<name> for the symbol-less `extra`
    {name: colour}."""
    with tempfile.TemporaryDirectory() as work:
        for folder, size in SIZES:
            poi = os.path.join(out, "images", folder, "poi")
            os.makedirs(poi, exist_ok=True)
            for name, (symbol, colour) in sorted(icons.items()):
                target = os.path.join(poi, name)
                if symbol is None:
                    with open(target, "wb") as f:
                        f.write(square_png(size, colour))
                elif colour is None:
                    rasterise(os.path.join(SYMBOLS, symbol), size // 2 + 2, target)
                else:
                    source = os.path.join(work, name + ".svg")
                    with open(source, "w") as f:
                        f.write(haloed(symbol, colour))
                    rasterise(source, size, target)
            for name, colour in extra.items():
                with open(os.path.join(out, "images", folder, name), "wb") as f:
                    f.write(square_png(size, colour))
