#!/usr/bin/python3
"""Every button tile shows a picture, not a word: a glyph of the icon font
named as its stylesheet names it, a drawn pictogram, the map's POI symbol,
or letters only where they are the sign itself. The built tiles carry white
ink in their middle; the generator refuses a glyph name the stylesheet lacks
and a glyph that draws nothing; the icons' licence notice is in the
program folder."""
import json
import os
import re
import subprocess
import sys
import tempfile

PROGRAM = os.environ['AMBREL_PROGRAM_DIR']
SOURCE = os.environ['AMBREL_SOURCE_DIR']
CSS = '/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css'
SKINGEN = os.path.join(SOURCE, 'tools', 'resources', 'skingen.py')
# Letters that are the sign itself: the keyboard layouts, the tuner's unit,
# and the distance units.
SIGNS = {'ABC', 'QWERTY', 'MHz', 'km', 'mi'}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def css_names():
    with open(CSS, encoding='utf-8') as f:
        return set(re.findall(r'^\.mdi-([a-z0-9-]+):before', f.read(), re.M))


def has_ink(path, symbol):
    """A tile: some nearly white, opaque pixel inside its rim. A POI symbol:
    some opaque pixel that is not the white halo."""
    from PIL import Image
    image = Image.open(path).convert('RGBA')
    w, h = image.size
    inside = image.crop((w // 8, h // 8, w - w // 8, h - h // 8)).getdata()
    if symbol:
        return any(a > 200 and min(r, g, b) < 200 for r, g, b, a in inside)
    return any(r > 230 and g > 230 and b > 230 and a > 200 for r, g, b, a in inside)


def generate(images, out):
    doc = {'version': '1.0.0', 'fontHeights': {}, 'images': images}
    path = os.path.join(out, 'images.json')
    with open(path, 'w') as f:
        json.dump(doc, f)
    dialogs = os.path.join(SOURCE, 'data', 'skin')
    return subprocess.run(['/usr/bin/python3', SKINGEN, path, os.path.join(dialogs, 'dialogs.xml'),
                           os.path.join(dialogs, 'dialogs.xsd'), os.path.join(out, 'skin')],
                          capture_output=True, text=True)


def refusals():
    """A name missing from the stylesheet, and a glyph without ink, end the
    build with a message naming the tile."""
    tile = {'id': 900, 'kind': 'tile', 'label': 'x', 'vga': [32, 32], 'qvga': [16, 16], 'colour': '#1F7A8C'}
    with tempfile.TemporaryDirectory() as out:
        result = generate([dict(tile, glyph='no-such-glyph')], out)
        check(result.returncode != 0 and 'no-such-glyph' in result.stderr, 'a missing glyph name is accepted')
        result = generate([dict(tile, glyph='home')], out)
        check(result.returncode == 0, 'a known glyph is refused: ' + result.stderr)
        result = generate([dict(tile)], out)
        check(result.returncode != 0 and '900' in result.stderr, 'a tile without a picture is accepted')
    # The stylesheet names every glyph the font has, so an empty one is made
    # by pointing a name at a code the font leaves blank.
    sys.path.insert(0, os.path.dirname(SKINGEN))
    import skingen
    skingen.ICON_CODES.update(skingen.icon_codes(skingen.ICON_CSS))
    skingen.ICON_CODES['blank'] = 0x20
    try:
        skingen.glyph_mask(dict(tile, glyph='blank'), 64)
        failures.append('a glyph that draws nothing is accepted')
    except SystemExit as e:
        check('draws no pixels' in str(e), 'an empty glyph is refused with: %s' % e)


def main():
    names = css_names()
    check(len(names) > 1000, 'the stylesheet lists %d names' % len(names))
    with open(os.path.join(SOURCE, 'data', 'skin', 'images.json')) as f:
        tiles = [e for e in json.load(f)['images'] if e['kind'] == 'tile']
    for e in tiles:
        shows = [k for k in ('glyph', 'picto', 'sign') if k in e]
        check(len(shows) == 1, '%d shows %s' % (e['id'], shows or 'nothing'))
        if 'glyph' in e:
            check(e['glyph'] in names, '%d: glyph "%s" is not in the stylesheet' % (e['id'], e['glyph']))
        if 'sign' in e:
            check(e['sign'] in SIGNS, '%d shows the word "%s"' % (e['id'], e['sign']))
        if 'poiKind' in e:
            check(e['id'] == 80000 + e['poiKind'], '%d is not the icon of POI kind %d' % (e['id'], e['poiKind']))
        for folder in ('gfxVGA', 'gfxQVGA'):
            path = os.path.join(PROGRAM, folder, 'png', '%d.png' % e['id'])
            check(os.path.exists(path) and has_ink(path, 'poiKind' in e), '%s: %d shows nothing' % (folder, e['id']))
    refusals()
    # The pictures' licence notice, in the program folder, carries the
    # package's copyright lines and names the licence by its URI.
    with open('/usr/share/doc/fonts-materialdesignicons-webfont/copyright', encoding='utf-8') as f:
        package = f.read()
    lines = re.search(r'^Files: \*\nCopyright: (.*?)\nLicense:', package, re.M | re.S).group(1).split('\n')
    with open(os.path.join(PROGRAM, 'icons-notice.txt'), encoding='utf-8') as f:
        notice = f.read()
    for line in lines + ['https://creativecommons.org/licenses/by/4.0/', 'Disclaimer of warranties']:
        check(line.strip() in notice, 'icons-notice.txt lacks "%s"' % line.strip())
    for failure in failures[:40]:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
