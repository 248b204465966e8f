#!/usr/bin/python3
"""Builds the skin folders of the program folder from data/skin.

  skingen.py IMAGES.json DIALOGS.xml DIALOGS.xsd OUT

writes OUT/gfxVGA/ and OUT/gfxQVGA/ (skin.xml, png/<id>.png, dialogs.xml,
dialogs.xsd) and OUT/icon/103.png, the program's window icon.

Pictures are drawn at four times their size and reduced, so edge pixels keep
their shape's colour with partial alpha; fully transparent pixels are the
key magenta with alpha 0. No painted colour may pack to the RGB565 key
(R >= 248, G <= 3, B >= 248). Font strips are white glyphs of DejaVu Sans
Bold with a dark one-pixel outline on the key, and carry the only text
chunk, "glyph-x": the glyphs' left edges and the strip's width.

A tile shows one of: a `glyph` of the Material Design Icons font, named as
in the font's stylesheet (optionally struck through, `strike`, for an "off"
state); a `picto` the generator draws; a `sign`, letters that are the sign
itself; or, for the POI list icons (`poiKind`), the symbol the map draws for
that kind. The font and its stylesheet are read from the Debian package
fonts-materialdesignicons-webfont; a name the stylesheet lacks or a glyph
that draws no pixels ends the build.

Output is deterministic: fixed PNG settings, no time stamps, sorted ids.
"""
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont, PngImagePlugin

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, '..', 'atlas'), os.path.join(HERE, '..', 'fixtures')]
from atlas_style import POI_ICONS  # noqa: E402  (the map's symbol of each POI kind)
from map_icons import haloed  # noqa: E402

FONT_BOLD = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
ICON_FONT = '/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf'
ICON_CSS = '/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css'
KEY = (255, 0, 255, 0)
SCALE = 4
WHITE = (255, 255, 255, 255)
OUTLINE = (24, 24, 32, 255)
SKINS = {'gfxVGA': 'vga', 'gfxQVGA': 'qvga'}
MAX_SIDE = 4096  # the library treats larger images as missing


def rgba(colour):
    colour = colour.lstrip('#')
    return (int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16), 255)


def font(size):
    return ImageFont.truetype(FONT_BOLD, max(1, int(size)))


def finish(big, width, height):
    """Reduces a 4x drawing: colours averaged over covered samples only,
    transparent pixels the key, no colour that packs to the key."""
    small = big.convert('RGBa').reduce(SCALE).convert('RGBA')
    assert small.size == (width, height)
    pixels = small.load()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixels[x, y]
            if a == 0:
                pixels[x, y] = KEY
            elif r >= 248 and g <= 3 and b >= 248:
                pixels[x, y] = (r, 4, b, a)
    return small


def canvas(width, height):
    big = Image.new('RGBA', (width * SCALE, height * SCALE), (0, 0, 0, 0))
    return big, ImageDraw.Draw(big)


def fit_text(draw, text, box_w, box_h):
    """The largest bold font for which text fits the box."""
    size = max(1, int(box_h))
    while size > 1:
        f = font(size)
        left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
        if right - left <= box_w and bottom - top <= box_h:
            return f
        size -= 1
    return font(1)


def centred_text(draw, text, cx, cy, box_w, box_h, fill):
    f = fit_text(draw, text, box_w, box_h)
    draw.text((cx, cy), text, font=f, fill=fill, anchor='mm')


def pictogram(draw, name, x0, y0, x1, y1, fill):
    """Simple white signs inside the box (4x coordinates)."""
    w, h = x1 - x0, y1 - y0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    t = max(SCALE, min(w, h) // 7)  # stroke
    s = min(w, h) / 2
    if name == 'plus':
        draw.rectangle([cx - s * 0.7, cy - t / 2, cx + s * 0.7, cy + t / 2], fill=fill)
        draw.rectangle([cx - t / 2, cy - s * 0.7, cx + t / 2, cy + s * 0.7], fill=fill)
    elif name in ('minus', 'minimise'):
        yy = cy if name == 'minus' else cy + s * 0.5
        draw.rectangle([cx - s * 0.7, yy - t / 2, cx + s * 0.7, yy + t / 2], fill=fill)
    elif name == 'bars':
        for k in (-1, 0, 1):
            yy = cy + k * s * 0.45
            draw.rectangle([cx - s * 0.6, yy - t / 2.5, cx + s * 0.6, yy + t / 2.5], fill=fill)
    elif name == 'cross':
        d = s * 0.55
        draw.line([cx - d, cy - d, cx + d, cy + d], fill=fill, width=int(t))
        draw.line([cx - d, cy + d, cx + d, cy - d], fill=fill, width=int(t))
    elif name == 'check':
        draw.line([cx - s * 0.6, cy, cx - s * 0.15, cy + s * 0.45, cx + s * 0.6, cy - s * 0.45], fill=fill,
                  width=int(t), joint='curve')
    elif name in ('back', 'next', 'up', 'down'):
        d = s * 0.6
        points = {'next': [(cx - d * 0.6, cy - d), (cx + d, cy), (cx - d * 0.6, cy + d)],
                  'back': [(cx + d * 0.6, cy - d), (cx - d, cy), (cx + d * 0.6, cy + d)],
                  'up': [(cx - d, cy + d * 0.6), (cx, cy - d), (cx + d, cy + d * 0.6)],
                  'down': [(cx - d, cy - d * 0.6), (cx, cy + d), (cx + d, cy - d * 0.6)]}[name]
        draw.polygon(points, fill=fill)
    elif name == 'home':
        d = s * 0.6
        draw.polygon([(cx - d, cy - d * 0.05), (cx, cy - d * 0.9), (cx + d, cy - d * 0.05)], fill=fill)
        draw.rectangle([cx - d * 0.65, cy - d * 0.1, cx + d * 0.65, cy + d * 0.8], fill=fill)
    elif name == 'dots':
        r = max(SCALE, s * 0.15)
        for k in (-1, 0, 1):
            draw.ellipse([cx + k * s * 0.5 - r, cy - r, cx + k * s * 0.5 + r, cy + r], fill=fill)
    elif name == 'space':
        d = s * 0.7
        draw.rectangle([cx - d, cy + d * 0.25, cx + d, cy + d * 0.25 + t], fill=fill)
        draw.rectangle([cx - d, cy - d * 0.25, cx - d + t, cy + d * 0.25 + t], fill=fill)
        draw.rectangle([cx + d - t, cy - d * 0.25, cx + d, cy + d * 0.25 + t], fill=fill)
    elif name == 'speaker':
        d = s * 0.6
        draw.polygon([(cx - d, cy - d * 0.4), (cx - d * 0.2, cy - d * 0.4), (cx + d * 0.5, cy - d),
                      (cx + d * 0.5, cy + d), (cx - d * 0.2, cy + d * 0.4), (cx - d, cy + d * 0.4)], fill=fill)
    elif name == 'camera':
        d = s * 0.7
        draw.rounded_rectangle([cx - d, cy - d * 0.55, cx + d, cy + d * 0.65], radius=d * 0.2, fill=fill)
        draw.rectangle([cx - d * 0.35, cy - d * 0.8, cx + d * 0.25, cy - d * 0.5], fill=fill)
        return 'lens'
    return None


def icon_codes(css_path):
    """{name: code point} of the stylesheet's `.mdi-NAME:before` rules."""
    with open(css_path, encoding='utf-8') as f:
        css = f.read()
    rule = re.compile(r'\.mdi-([a-z0-9-]+):before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)"')
    return {name: int(code, 16) for name, code in rule.findall(css)}


ICON_CODES = {}


def glyph_mask(entry, box):
    """The named glyph as an 'L' mask of box x box pixels, centred on its ink."""
    name = entry['glyph']
    if not ICON_CODES:
        ICON_CODES.update(icon_codes(ICON_CSS))
    if name not in ICON_CODES:
        sys.exit('tile %d: the glyph "%s" is not in %s' % (entry['id'], name, ICON_CSS))
    side = int(box)
    f = ImageFont.truetype(ICON_FONT, side)
    mask = Image.new('L', (side * 2, side * 2), 0)
    ImageDraw.Draw(mask).text((side // 2, side // 2), chr(ICON_CODES[name]), font=f, fill=255)
    ink = mask.getbbox()
    if ink is None:
        sys.exit('tile %d: the glyph "%s" draws no pixels' % (entry['id'], name))
    glyph = mask.crop(ink)
    scale = side / max(glyph.size)
    glyph = glyph.resize((max(1, round(glyph.width * scale)), max(1, round(glyph.height * scale))), Image.LANCZOS)
    out = Image.new('L', (side, side), 0)
    out.paste(glyph, ((side - glyph.width) // 2, (side - glyph.height) // 2))
    return out


def strike(draw, x0, y0, x1, y1, fill, background):
    """A diagonal bar from top left to bottom right, set off by the tile's colour."""
    t = (x1 - x0) / 9
    draw.line([x0, y0, x1, y1], fill=background, width=int(t * 2.2))
    draw.line([x0, y0, x1, y1], fill=fill, width=int(t))


def draw_tile(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    colour = rgba(entry['colour'])
    draw.rounded_rectangle([0, 0, W - 1, H - 1], radius=min(W, H) * 0.18, fill=colour)
    pad = min(W, H) * 0.12
    if 'picto' in entry:
        if pictogram(draw, entry['picto'], pad, pad, W - pad, H - pad, WHITE) == 'lens':
            r = min(W, H) * 0.16
            draw.ellipse([W / 2 - r, H / 2 - r * 0.7, W / 2 + r, H / 2 + r * 1.3], fill=colour)
    elif 'glyph' in entry:
        side = min(W, H) * 0.72
        x0, y0 = (W - side) / 2, (H - side) / 2
        mask = glyph_mask(entry, side)
        big.paste(Image.new('RGBA', mask.size, WHITE), (int(x0), int(y0)), mask)
        if entry.get('strike'):
            strike(draw, x0, y0, x0 + side, y0 + side, WHITE, colour)
    elif 'sign' in entry:
        centred_text(draw, entry['sign'], W / 2, H / 2, W - 2 * pad, (H - 2 * pad) * 0.6, WHITE)
    else:
        sys.exit('tile %d has no glyph, picture or sign' % entry['id'])
    return finish(big, width, height)


def draw_poi_symbol(entry, width, height):
    """The map's symbol of the POI kind, as the atlas draws it: the symbol in
    its colour over a white halo, on the key."""
    symbol, colour = POI_ICONS[entry['poiKind']]
    svg = haloed(symbol, colour).encode('utf-8')
    png = subprocess.run(['rsvg-convert', '--width', str(width), '--height', str(height)], input=svg,
                         stdout=subprocess.PIPE, check=True).stdout
    image = Image.open(io.BytesIO(png)).convert('RGBA')
    big = image.resize((width * SCALE, height * SCALE), Image.NEAREST)
    return finish(big, width, height)


def arrow_path(draw, points, width, head, fill):
    """A thick polyline ending in an arrow head at its last point."""
    draw.line(points, fill=fill, width=int(width), joint='curve')
    (x0, y0), (x1, y1) = points[-2], points[-1]
    a = math.atan2(y1 - y0, x1 - x0)
    tip = (x1 + math.cos(a) * head * 0.9, y1 + math.sin(a) * head * 0.9)
    left = (x1 + math.cos(a + math.pi / 2) * head, y1 + math.sin(a + math.pi / 2) * head)
    right = (x1 + math.cos(a - math.pi / 2) * head, y1 + math.sin(a - math.pi / 2) * head)
    draw.polygon([tip, left, right], fill=fill)


ARROW = (40, 120, 220, 255)


def draw_arrow(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    t, head = W * 0.13, W * 0.17
    cx, base, mid = W / 2, H * 0.92, H * 0.55
    shape, value = entry['shape'], entry['value']
    if shape == 'turn':
        a = math.radians(value)  # 0 straight up, positive to the right
        length = W * 0.33
        end = (cx + math.sin(a) * length, mid - math.cos(a) * length)
        arrow_path(draw, [(cx, base), (cx, mid), end], t, head, ARROW)
    elif shape == 'ramp':
        side = value
        draw.line([(cx - side * W * 0.12, base), (cx - side * W * 0.12, H * 0.08)], fill=(150, 150, 160, 255),
                  width=int(t * 0.8))
        arrow_path(draw, [(cx - side * W * 0.12, base), (cx - side * W * 0.12, mid), (cx + side * W * 0.3, H * 0.2)],
                   t, head, ARROW)
    elif shape == 'back':
        r = W * 0.2
        draw.arc([cx - r * 2 + r, H * 0.2, cx + r, H * 0.2 + 2 * r], 180, 360, fill=ARROW, width=int(t))
        draw.line([(cx + r - t / 2, base), (cx + r - t / 2, H * 0.2 + r)], fill=ARROW, width=int(t))
        arrow_path(draw, [(cx - r - t / 2, H * 0.2 + r), (cx - r - t / 2, H * 0.62)], t, head, ARROW)
    else:
        draw.ellipse([cx - W * 0.3, H * 0.2, cx + W * 0.3, H * 0.8], outline=ARROW, width=int(t))
        draw.ellipse([cx - t, H / 2 - t, cx + t, H / 2 + t], fill=ARROW)
    return finish(big, width, height)


def draw_roundabout(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    t, head = W * 0.11, W * 0.15
    cx, cy, r = W / 2, H * 0.5, W * 0.2
    # Entry from the bottom; the exit `angle` degrees round the ring,
    # clockwise on the screen for a positive angle.
    angle = entry['angle']
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(150, 150, 160, 255), width=int(t))
    steps = max(2, abs(angle) // 10)
    points = [(cx, H * 0.95), (cx, cy + r)]
    for k in range(1, steps + 1):
        b = math.radians(180 + angle * k / steps)
        points.append((cx + math.sin(b) * r, cy - math.cos(b) * r))
    b = math.radians(180 + angle)
    points.append((cx + math.sin(b) * (r + W * 0.2), cy - math.cos(b) * (r + W * 0.2)))
    arrow_path(draw, points, t * 0.8, head, ARROW)
    return finish(big, width, height)


def draw_sign(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    draw.ellipse([0, 0, W - 1, H - 1], fill=(200, 30, 30, 255))
    ring = W * 0.13
    draw.ellipse([ring, ring, W - 1 - ring, H - 1 - ring], fill=WHITE)
    return finish(big, width, height)


def draw_slider_track(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    draw.rounded_rectangle([W * 0.3, 0, W * 0.7, H - 1], radius=W * 0.2, fill=(60, 70, 90, 255))
    for k in range(1, 10):
        y = H * k / 10
        draw.rectangle([W * 0.15, y - SCALE, W * 0.85, y + SCALE], fill=(200, 205, 215, 255))
    pictogram(draw, 'plus', 0, 0, W, W, WHITE)
    pictogram(draw, 'minus', 0, H - W, W, H, WHITE)
    return finish(big, width, height)


def draw_slider_knob(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    draw.rounded_rectangle([0, 0, W - 1, H - 1], radius=W * 0.3, fill=(230, 120, 30, 255))
    draw.rectangle([W * 0.2, H / 2 - SCALE, W * 0.8, H / 2 + SCALE], fill=WHITE)
    return finish(big, width, height)


def draw_marker(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    t = max(SCALE, W // 16)
    draw.ellipse([W * 0.25, H * 0.25, W * 0.75, H * 0.75], outline=(200, 30, 30, 255), width=int(t))
    draw.rectangle([W / 2 - t / 2, 0, W / 2 + t / 2, H - 1], fill=(200, 30, 30, 255))
    draw.rectangle([0, H / 2 - t / 2, W - 1, H / 2 + t / 2], fill=(200, 30, 30, 255))
    return finish(big, width, height)


def draw_splash(entry, width, height):
    big, draw = canvas(width, height)
    W, H = width * SCALE, height * SCALE
    for y in range(0, H, SCALE):
        k = y / H
        draw.rectangle([0, y, W, y + SCALE], fill=(int(20 + 30 * k), int(60 + 60 * k), int(140 + 60 * k), 255))
    # A road running into the distance.
    draw.polygon([(W * 0.35, H), (W * 0.65, H), (W * 0.52, H * 0.55), (W * 0.48, H * 0.55)], fill=(70, 70, 80, 255))
    centred_text(draw, 'Ambrel', W / 2, H * 0.3, W * 0.8, H * 0.2, WHITE)
    image = finish(big, width, height)
    assert all(a == 255 for a in image.getchannel('A').getdata())
    return image


def glyph_characters(code_page):
    """Unicode characters of the code page's glyph string, in code order."""
    codec = {0: 'latin-1', 1: 'iso8859_2', 2: 'iso8859_5', 3: 'iso8859_7', 4: 'iso8859_9'}[code_page]
    chars = []
    for code in list(range(0x20, 0x7F)) + list(range(0xA1, 0x100)):
        if code_page == 3:
            # The 1987 edition: no euro, drachma or ypogegrammeni; its own
            # breathing marks at 0xA1 and 0xA2.
            if code in (0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF):
                continue
            if code in (0xA1, 0xA2):
                chars.append({0xA1: '\u02BD', 0xA2: '\u02BC'}[code])
                continue
        chars.append(bytes([code]).decode(codec))
    return chars


def draw_font_strip(entry, height):
    chars = glyph_characters(entry['codePage'])
    f = font(height - 2)
    ascent, descent = f.getmetrics()
    top = 1 + max(0, (height - 2 - (ascent + descent)) // 2)
    edges = [0]
    for ch in chars:
        edges.append(edges[-1] + max(1, int(round(f.getlength(ch)))) + 2)
    width = edges[-1]
    if width > MAX_SIDE:
        sys.exit('font strip %d is %d pixels wide, more than the skins allow (%d)' % (entry['id'], width, MAX_SIDE))
    mask = Image.new('L', (width, height), 0)
    draw = ImageDraw.Draw(mask)
    for i, ch in enumerate(chars):
        draw.text((edges[i] + 1, top), ch, font=f, fill=255)
    ink = mask.point(lambda v: 255 if v >= 128 else 0)
    ring = ink.filter(ImageFilter.MaxFilter(3))
    image = Image.new('RGBA', (width, height), KEY)
    image.paste(Image.new('RGBA', (width, height), OUTLINE), (0, 0), ring)
    image.paste(Image.new('RGBA', (width, height), WHITE), (0, 0), ink)
    return image, ' '.join(str(e) for e in edges)


DRAW = {'tile': draw_tile, 'arrow': draw_arrow, 'roundabout': draw_roundabout, 'sign': draw_sign,
        'sliderTrack': draw_slider_track, 'sliderKnob': draw_slider_knob, 'marker': draw_marker,
        'splash': draw_splash}


def save_png(image, path, glyph_x=None):
    info = None
    if glyph_x is not None:
        info = PngImagePlugin.PngInfo()
        info.add_text('glyph-x', glyph_x)
    image.save(path, format='PNG', optimize=False, compress_level=9, pnginfo=info)


def build_skin(images, font_heights, skin, out):
    png = os.path.join(out, 'png')
    os.makedirs(png, exist_ok=True)
    for entry in sorted(images, key=lambda e: e['id']):
        path = os.path.join(png, '%d.png' % entry['id'])
        if entry['kind'] == 'font':
            image, glyph_x = draw_font_strip(entry, font_heights[str(entry['fontKind'])][skin])
            save_png(image, path, glyph_x)
        else:
            width, height = entry[skin]
            draw = draw_poi_symbol if entry.get('poiKind') in POI_ICONS else DRAW[entry['kind']]
            save_png(draw(entry, width, height), path)


def draw_icon(size):
    big, draw = canvas(size, size)
    W = size * SCALE
    draw.rounded_rectangle([0, 0, W - 1, W - 1], radius=W * 0.2, fill=(30, 90, 168, 255))
    draw.polygon([(W * 0.5, W * 0.12), (W * 0.8, W * 0.85), (W * 0.5, W * 0.68), (W * 0.2, W * 0.85)], fill=WHITE)
    return finish(big, size, size)


def main():
    images_json, dialogs_xml, dialogs_xsd, out = sys.argv[1:5]
    with open(images_json, encoding='utf-8') as f:
        doc = json.load(f)
    for folder, skin in sorted(SKINS.items()):
        target = os.path.join(out, folder)
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, 'skin.xml'), 'w', encoding='utf-8', newline='\n') as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<skin version="%s"/>\n' % doc['version'])
        shutil.copyfile(dialogs_xml, os.path.join(target, 'dialogs.xml'))
        shutil.copyfile(dialogs_xsd, os.path.join(target, 'dialogs.xsd'))
        build_skin(doc['images'], doc['fontHeights'], skin, target)
    os.makedirs(os.path.join(out, 'icon'), exist_ok=True)
    save_png(draw_icon(48), os.path.join(out, 'icon', '103.png'))


if __name__ == '__main__':
    main()
