#!/usr/bin/python3
"""ambrel-dev widget against a python3-pil model of the drawing layer's
GDI widgets: the skinned push button (edges, focus rectangles, gradient,
a skin blended centred) and the icon button, in each state, day and night.
Leaves the sheets widget_day.png and widget_night.png in the picture
folder."""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

SKIN = os.path.join(os.environ['AMBREL_PROGRAM_DIR'], 'gfxVGA')
PICTURES = os.environ.get('AMBREL_PICTURE_DIR', '')

# GDI colours (0x00BBGGRR): lower edge, upper edge, focus outer, focus
# inner, gradient top, gradient bottom.
LOOKS = {
    ('day', 'normal'): (0xA48B69, 0xFFF7EF, 0xA0A0A0, 0xF7CF83, 0xFFF7EF, 0xA48B69),
    ('day', 'pressed'): (0xB98122, 0xF9F0E1, 0xA0A0A0, 0xF7CF83, 0xF9F0E1, 0xB98122),
    ('day', 'disabled'): (0xA48B69, 0xFFF7EF, 0xA0A0A0, 0xF7CF83, 0xE5E5E5, 0xB4B4B4),
    ('night', 'normal'): (0x4BAC, 0x80FF, 0x66FF, 0xDC, 0x80FF, 0x4BAC),
    ('night', 'pressed'): (0x3798, 0x6CEB, 0x66FF, 0xDC, 0x6CEB, 0x3798),
    ('night', 'disabled'): (0x4BAC, 0x80FF, 0x66FF, 0xDC, 0x678CB1, 0x2F465D),
}


def rgb(gdi):
    return (gdi & 0xFF, gdi >> 8 & 0xFF, gdi >> 16 & 0xFF)


def pack(c):
    return (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3


def unpack(w):
    r, g, b = w >> 11, (w >> 5) & 0x3F, w & 0x1F
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def blend565(s, d, o):
    def ch(sv, dv):
        return (sv * o + dv * (255 - o) + 127) // 255
    return ch(s >> 11, d >> 11) << 11 | ch((s >> 5) & 0x3F, (d >> 5) & 0x3F) << 5 | ch(s & 0x1F, d & 0x1F)


def gradient_row(top, bottom, y, d):
    if d <= 0:
        return rgb(top)
    return tuple(int(math.floor(t * (d - y) / d + b * y / d + 0.5)) & 0xFF for t, b in zip(rgb(top), rgb(bottom)))


def fill_gradient(img, left, top, right, bottom, c_top, c_bottom):
    d = bottom - top - 1
    for y in range(top, bottom):
        for x in range(left, right):
            img[y][x] = gradient_row(c_top, c_bottom, y, d)


def place(area, w, h, horizontal, vertical):
    left, top, right, bottom = area
    x, y = left, top
    if horizontal and right - left >= w:
        x += int(math.floor((right - left - w) * 0.5 + 0.5))
    if vertical and bottom - top >= h:
        y += int(math.floor((bottom - top - h) * 0.5 + 0.5))
    return x, y


def blend_skin(img, skin_id, area, horizontal, vertical, opacity):
    """The image blended by its alpha times opacity over the 16-bit copy of
    the pixels under its place; answers the image's size."""
    icon = Image.open(os.path.join(SKIN, 'png', '%d.png' % skin_id)).convert('RGBA')
    w, h = icon.size
    x0, y0 = place(area, w, h, horizontal, vertical)
    pixels = icon.load()
    for y in range(h):
        for x in range(w):
            tx, ty = x0 + x, y0 + y
            if not (0 <= ty < len(img) and 0 <= tx < len(img[0])):
                continue
            r, g, b, a = pixels[x, y]
            weight = (a * opacity + 127) // 255
            d = pack(img[ty][tx])
            s = pack((r, g, b))
            word = s if weight == 255 else d if weight == 0 else blend565(s, d, weight)
            img[ty][tx] = unpack(word)
    return w, h


def button_model(w, h, state, night, focused, reversed_, skin):
    lower, upper, outer, inner, g_top, g_bottom = LOOKS[('night' if night else 'day', state)]
    img = [[(0, 0, 0)] * w for _ in range(h)]
    for x in range(0, w - 1):
        img[h - 1][x] = rgb(lower)
    for y in range(h - 1, -1, -1):
        img[y][w - 1] = rgb(lower)
    for x in range(w - 2, 0, -1):
        img[0][x] = rgb(upper)
    for y in range(0, h - 1):
        img[y][0] = rgb(upper)
    box = (1, 1, w - 1, h - 1)
    if focused:
        for inset, colour in ((1, outer), (2, inner)):
            for x in range(inset, w - inset):
                img[inset][x] = img[h - 1 - inset][x] = rgb(colour)
            for y in range(inset, h - inset):
                img[y][inset] = img[y][w - 1 - inset] = rgb(colour)
        box = (3, 3, w - 3, h - 3)
    if reversed_:
        g_top, g_bottom = g_bottom, g_top
    fill_gradient(img, *box, g_top, g_bottom)
    if skin != -1:
        blend_skin(img, skin, box, True, True, 255)
    return img


def icon_button_model(w, h, skin, pressed, night, active):
    img = [[(0, 0, 0) if night else rgb(0x845100)] * w for _ in range(h)]
    area = (2, 3, w + 2, h) if pressed else (0, 1, w, h)
    blend_skin(img, skin, area, True, False, 255 if active and not pressed else 182)
    return img


def draw(kind, size, options):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, 'w.png')
        subprocess.run([os.environ['AMBREL_DEV'], 'widget', kind, size] + options + ['--skin', SKIN, '--out', out],
                       check=True)
        im = Image.open(out).convert('RGB')
        im.load()
        return im


def rows(im):
    w, h = im.size
    data = list(im.getdata())
    return [data[y * w:(y + 1) * w] for y in range(h)]


FAILURES = []


def expect(what, got, expected):
    if got != expected:
        FAILURES.append('%s: got %s, expected %s' % (what, got, expected))


def compare(name, im, model):
    got = rows(im)
    for y, (a, b) in enumerate(zip(got, model)):
        if a != b:
            x = next(i for i in range(len(a)) if a[i] != b[i])
            FAILURES.append('%s: (%d, %d) is %s, expected %s' % (name, x, y, a[x], b[x]))
            return


def main():
    sheets = {'day': [], 'night': []}
    buttons = [
        ('normal', [], 'normal', False, False, -1),
        ('focused', ['--focused'], 'normal', True, False, -1),
        ('pressed', ['--pressed'], 'pressed', False, False, -1),
        ('disabled', ['--disabled', '--pressed'], 'disabled', False, False, -1),
        ('reversed', ['--reversed'], 'normal', False, True, -1),
        ('skin 150', ['--skin-id', '150'], 'normal', False, False, 150),
    ]
    for night in (False, True):
        for name, options, state, focused, reversed_, skin in buttons:
            im = draw('button', '120x40', options + (['--night'] if night else []))
            compare('button %s %s' % (name, 'night' if night else 'day'), im,
                    button_model(120, 40, state, night, focused, reversed_, skin))
            sheets['night' if night else 'day'].append(im)
        for name, options, pressed, active in (('icon', [], False, True), ('icon pressed', ['--pressed'], True, True),
                                               ('icon inactive', ['--inactive'], False, False)):
            im = draw('iconbutton', '160x120', ['--skin-id', '215'] + options + (['--night'] if night else []))
            compare('%s %s' % (name, 'night' if night else 'day'), im,
                    icon_button_model(160, 120, 215, pressed, night, active))
            sheets['night' if night else 'day'].append(im)
        # For people only: a framed entry with its caption.
        sheets['night' if night else 'day'].append(
            draw('iconbutton', '160x120', ['--skin-id', '215', '--framed', '--caption', 'Find nearest'] +
                 (['--night'] if night else [])))

    # The rows the layer's formulas give, read from the pictures themselves.
    day = draw('button', '120x40', [])
    expect('day corners', [day.getpixel(p) for p in ((0, 0), (118, 0), (119, 0), (0, 39), (119, 39))],
           [(239, 247, 255)] * 2 + [(105, 139, 164)] * 3)
    expect('day rows 1, 37, 38', [day.getpixel((60, y)) for y in (1, 37, 38)],
           [(235, 244, 253), (105, 139, 164), (101, 136, 162)])
    focused = draw('button', '120x40', ['--focused'])
    expect('focused', [focused.getpixel(p) for p in ((1, 1), (2, 2), (60, 3))],
           [(160, 160, 160), (131, 207, 247), (227, 237, 247)])
    for options, expected in ((['--pressed'], [(220, 237, 247), (29, 126, 183)]),
                              (['--night'], [(253, 127, 0), (170, 74, 0)]),
                              (['--disabled', '--pressed'], [(228, 228, 228), (179, 179, 179)])):
        im = draw('button', '120x40', options)
        expect(' '.join(options), [im.getpixel((60, y)) for y in (1, 38)], expected)
    icon = draw('iconbutton', '160x120', ['--skin-id', '215'])
    expect('icon background', icon.getpixel((0, 0)), (0, 81, 132))
    expect('night background', draw('iconbutton', '160x120', ['--skin-id', '215', '--night']).getpixel((0, 0)),
           (0, 0, 0))

    if PICTURES:
        for name, images in sheets.items():
            width = sum(im.size[0] for im in images) + 4 * len(images)
            sheet = Image.new('RGB', (width, 124), (128, 128, 128))
            x = 0
            for im in images:
                sheet.paste(im, (x, 2))
                x += im.size[0] + 4
            sheet.save(os.path.join(PICTURES, 'widget_%s.png' % name))
    for failure in FAILURES:
        print(failure)
    print('%d failures' % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
