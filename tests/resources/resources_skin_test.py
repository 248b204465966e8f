#!/usr/bin/python3
"""Both skins of the program folder hold every image id, each a PNG that
pngcheck accepts, of the size images.json gives; sprite pictures fill their
sprites, the home button is no confirm tick and Delete is captioned so; font
strips carry a well-formed glyph-x chunk; skin.xml reads
<skin version="1.0.0"/>; the window icon exists. Leaves a contact sheet per
skin in the picture folder."""
import json
import os
import struct
import subprocess
import sys
import zlib

PROGRAM = os.environ['AMBREL_PROGRAM_DIR']
SOURCE = os.environ['AMBREL_SOURCE_DIR']
PICTURES = os.environ.get('AMBREL_PICTURE_DIR', '')


def span(first, last, step=1):
    return list(range(first, last + 1, step))


# The fixed ids, written out from the list of what the screens use.
FONT_IDS = [100, 101, 178, 176, 142, 143, 179, 177, 181, 144]
FIXED = (FONT_IDS + span(102, 108) + [411, 417, 478, 479, 485, 109, 110, 175, 146, 147, 165]
         + span(115, 122) + span(124, 126) + span(128, 135) + span(137, 139) + span(433, 464) + span(170, 172)
         + span(150, 153) + [200, 201, 203, 204, 206, 207, 212, 213] + span(154, 164) + span(166, 169) + [410, 227]
         + [373, 375, 376, 378] + span(418, 421) + span(423, 429) + span(471, 475) + [140, 141, 215, 217]
         + span(219, 221) + [223] + span(229, 261, 2) + span(265, 281, 2) + [285, 287, 289] + span(293, 299, 2)
         + [303, 305, 307, 311, 313, 317, 319, 321, 325, 327, 329] + span(333, 349, 2) + span(353, 371, 2)
         + span(379, 407, 2) + [412, 413, 415, 416] + span(430, 432) + span(465, 470) + [476] + span(480, 482)
         + [486, 487])
DYNAMIC = span(80000, 80255)
GLYPHS = {100: 190, 101: 190, 178: 190, 176: 184, 142: 190, 143: 190, 179: 190, 177: 184, 181: 190, 144: 190}

# Pictures drawn whole into sprites of a size in layout units: the speed
# camera icons and the speed-limit sign fill their 34-unit sprites.
SPRITE_UNITS = {166: 34, 167: 34, 168: 34, 169: 34, 410: 34}
UNIT_PIXELS = {'vga': 2, 'qvga': 1}
# Buttons of different meanings whose pictures must differ: the search's
# home button (Extra) and the confirm tick of Next.
DISTINCT = [(212, 150)]
# Tiles captioned with the text of the item they stand for: Delete (184),
# which the favourites, routing points and avoided roads show on 307.
CAPTIONS = {307: 184}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def chunks(path):
    """(type, data) of every chunk, by a reader of our own."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, out = 8, []
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        out.append((kind.decode('ascii'), data[at + 8:at + 8 + length]))
        at += 12 + length
    return out


def png_size(found):
    return struct.unpack('>II', found[0][1][:8])


def contact_sheet(paths, target):
    """Every image with its id under it, in rows, on grey."""
    from PIL import Image, ImageDraw
    images = [(os.path.basename(p)[:-4], Image.open(p).convert('RGBA')) for p in paths]
    row_width = max([1600] + [im.width + 8 for _, im in images])
    placed, x, y, row_height = [], 4, 4, 0
    for name, im in images:
        if x + im.width + 4 > row_width:
            x, y, row_height = 4, y + row_height + 16, 0
        placed.append((name, im, x, y))
        x += max(im.width, 40) + 8
        row_height = max(row_height, im.height)
    sheet = Image.new('RGBA', (row_width, y + row_height + 20), (128, 128, 128, 255))
    draw = ImageDraw.Draw(sheet)
    for name, im, x, y in placed:
        sheet.alpha_composite(im, (x, y))
        draw.text((x, y + im.height + 2), name, fill=(255, 255, 255, 255))
    sheet.save(target)


def keyed_pixels_only_where_transparent(path):
    """Pixels that pack to the RGB565 key are exactly the transparent ones,
    and those are magenta with alpha 0."""
    from PIL import Image
    for r, g, b, a in Image.open(path).convert('RGBA').getdata():
        keyed = r >= 248 and g <= 3 and b >= 248
        if keyed != (a == 0) or (a == 0 and (r, g, b) != (255, 0, 255)):
            return False
    return True


def main():
    assert len(FIXED) == 239 and len(set(FIXED)) == 239
    with open(os.path.join(SOURCE, 'data/skin/images.json')) as f:
        doc = json.load(f)
    entries = {e['id']: e for e in doc['images']}
    with open(os.path.join(SOURCE, 'data', 'lang', 'en.strings'), encoding='utf-8') as f:
        strings = dict(line.rstrip('\n').split('\t', 1) for line in f if '\t' in line)
    for ident, text_id in CAPTIONS.items():
        check(entries[ident]['label'] == strings[str(text_id)], '%d is not captioned as text %d' % (ident, text_id))
    check(sorted(entries) == sorted(FIXED + DYNAMIC), 'images.json lists other ids than the skins need')
    for folder, skin in (('gfxVGA', 'vga'), ('gfxQVGA', 'qvga')):
        root = os.path.join(PROGRAM, folder)
        version = subprocess.run(['xmllint', '--xpath', 'string(/skin/@version)', os.path.join(root, 'skin.xml')],
                                 capture_output=True, text=True)
        check(version.returncode == 0 and version.stdout.strip() == '1.0.0', folder + ': skin.xml version')
        paths = []
        for ident in sorted(FIXED + DYNAMIC):
            path = os.path.join(root, 'png', '%d.png' % ident)
            if not os.path.exists(path):
                failures.append('%s: %d missing' % (folder, ident))
                continue
            paths.append(path)
            found = chunks(path)
            width, height = png_size(found)
            texts = [c for c in found if c[0] in ('tEXt', 'zTXt', 'iTXt', 'tIME')]
            entry = entries[ident]
            check(keyed_pixels_only_where_transparent(path), '%s: %d paints the key or hides colour' % (folder, ident))
            if ident in GLYPHS:
                check(height == doc['fontHeights'][str(entry['fontKind'])][skin], '%s: %d height' % (folder, ident))
                check(len(texts) == 1 and texts[0][1].startswith(b'glyph-x\0'), '%s: %d glyph-x' % (folder, ident))
                edges = [int(v) for v in texts[0][1].split(b'\0', 1)[1].split()]
                check(len(edges) == GLYPHS[ident] + 1, '%s: %d has %d edges' % (folder, ident, len(edges)))
                check(all(a < b for a, b in zip(edges, edges[1:])), '%s: %d edges not increasing' % (folder, ident))
                check(edges[0] == 0 and edges[-1] == width, '%s: %d edges end off the width' % (folder, ident))
            else:
                check([width, height] == entry[skin], '%s: %d is %dx%d' % (folder, ident, width, height))
                check(not texts, '%s: %d has a text chunk' % (folder, ident))
        for ident, units in SPRITE_UNITS.items():
            check(entries[ident][skin] == [units * UNIT_PIXELS[skin]] * 2,
                  '%s: %d does not fill its %d-unit sprite' % (folder, ident, units))
        for a, b in DISTINCT:
            with open(os.path.join(root, 'png', '%d.png' % a), 'rb') as fa, \
                    open(os.path.join(root, 'png', '%d.png' % b), 'rb') as fb:
                check(fa.read() != fb.read(), '%s: %d is drawn as %d' % (folder, a, b))
        for start in range(0, len(paths), 100):
            result = subprocess.run(['pngcheck', '-q'] + paths[start:start + 100], capture_output=True, text=True)
            check(result.returncode == 0, folder + ': pngcheck: ' + result.stdout + result.stderr)
        if PICTURES:
            contact_sheet(paths, os.path.join(PICTURES, 'skin_%s.png' % folder))
    check(os.path.exists(os.path.join(PROGRAM, 'icon', '103.png')), 'icon/103.png missing')
    for failure in failures[:40]:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
