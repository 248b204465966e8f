# Expected pixels of the paint context and the overlays, computed from the
# formulas of the drawing rules rather than from the renderer. The first
# word of standard input names the computation:
#   caps                    covered pixels of a line of width 10 from
#                           (10, 20) to (50, 20) per end type: one line
#                           "NAME x,y x,y ..." each (flat, round, square)
#   mix A BELOW C0 C2       an area pixel where mask layers 0 and 2 overlap,
#                           composed at opacity A over BELOW (hex words)
#   horizon H BASE COLOUR   the rows of a band of height H: "row word"
#                           for every row that changes
#   fade WORD...            each word toggled on, then toggled back off:
#                           "on off" per word
#   areas W H               then polygons "x y x y ...", one per line: the
#                           pixels Cairo fills for all of them as one
#                           even-odd path, moved down half a pixel
import sys


def channels(word):
    return [(word >> s) & 0xFF for s in (16, 8, 0)]


def pack(chans, flags=0):
    return flags | ((chans[0] << 16) + (chans[1] << 8) + chans[2])


def disc(cx, cy, d):
    r = d // 2
    return {(x, y) for x in range(cx - r, cx + r) for y in range(cy - r, cy + r)
            if (2 * (x - cx) + 1) ** 2 + (2 * (y - cy) + 1) ** 2 < d * d}


def caps():
    body = {(x, y) for x in range(10, 50) for y in range(15, 25)}
    square = body | {(x, y) for x in range(5, 55) for y in range(15, 25)}
    shapes = {"flat": body, "round": body | disc(10, 20, 10) | disc(50, 20, 10), "square": square}
    for name in ("flat", "round", "square"):
        print(name + " " + " ".join("%d,%d" % p for p in sorted(shapes[name])))


def scaled(word, a):
    return [c * a // 255 for c in channels(word)]


def mix(a, below, c0, c2):
    # Layer 2 is the top sheet (weight a), layer 0 under it.
    w0 = a
    w1 = (w0 * (255 - a) + 127) // 255
    rest = 255 - a - w1
    sheet = [p + q for p, q in zip(scaled(c2, w0), scaled(c0, w1))]
    packed = pack(sheet)
    b = below & 0xFFFFFF
    blue = (packed + (b & 0xFF) * rest // 255) & 0xFF
    green = (packed + (b & 0xFF00) * rest // 255) & 0xFF00
    red = (packed + (b & 0xFF0000) * rest // 255) & 0xFF0000
    print("%08X" % (red | green | blue))


def horizon(h, base, colour):
    n, m = h // 32, h // 12
    for row in range(n):
        print(row, "%08X" % colour)
    if n >= m:
        return
    for j in range(m - n):
        a = (m - n - j) * 255 // (m - n)
        mixed = [(p * (255 - a) + c * a) // 255 for p, c in zip(channels(base), channels(colour))]
        print(n + j, "%08X" % pack(mixed, (base | colour) & 0xFF000000))


def fade(words):
    for w in words:
        on = pack([c // 2 + 128 for c in channels(w)], (w & 0xFF000000) | 0x20000000)
        off = pack([(2 * c - 256) & 0xFF for c in channels(on)], on & 0xFF000000 & ~0x20000000)
        print("%08X %08X" % (on, off))


def areas(w, h, lines):
    import cairo
    surface = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    for line in lines:
        v = list(map(int, line.split()))
        if not v:
            continue
        poly = list(zip(v[0::2], v[1::2]))
        ctx.move_to(poly[0][0], poly[0][1] + 0.5)
        for x, y in poly[1:]:
            ctx.line_to(x, y + 0.5)
        ctx.close_path()
    ctx.fill()
    surface.flush()
    data, stride = surface.get_data(), surface.get_stride()
    print(sum(1 for y in range(h) for x in range(w) if data[y * stride + x] != 0))


lines = sys.stdin.read().split("\n")
words = lines[0].split()
command = words[0]
if command == "caps":
    caps()
elif command == "mix":
    mix(int(words[1]), *(int(x, 16) for x in words[2:5]))
elif command == "horizon":
    horizon(int(words[1]), int(words[2], 16), int(words[3], 16))
elif command == "fade":
    fade(int(x, 16) for x in words[1:])
elif command == "areas":
    areas(int(words[1]), int(words[2]), lines[1:])
else:
    sys.exit("unknown computation " + command)
