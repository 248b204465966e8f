#!/usr/bin/python3
"""The English string table holds a text for each id the screens use, once
and no other; the empty English dictionary is the six bytes of an empty
.qmm; langgen.py writes pairs that decode back to its input, and refuses
tables with repeated ids or empty texts."""
import os
import subprocess
import sys
import tempfile

PROGRAM = os.environ['AMBREL_PROGRAM_DIR']
SOURCE = os.environ['AMBREL_SOURCE_DIR']
LANGGEN = os.path.join(SOURCE, 'tools/resources/langgen.py')

RANGES = ('114-116, 118-138, 141-151, 153-160, 162-163, 168-196, 199-206, 208-210, 218-227, 229-232, 234-241, 244, '
          '247-262, 264-266, 268-287, 295-304, 307-312, 314-319, 321-353, 356-360, 362-373, 375-378, 382-383, '
          '385-386, 388, 392-400, 402-421, 423-426, 428-434, 438-447, 480-508')

# Texts whose meaning a screen relies on: a word each must contain (any case).
MEANINGS = {
    116: 'restricted', 151: 'destination', 153: 'route', 154: 'route', 155: 'destination', 156: 'departure',
    157: 'destination', 159: 'route', 160: 'route', 162: 'waypoint', 163: 'departure', 168: 'navigation',
    227: 'warning', 334: 'routing point', 347: 'route', 356: 'route', 357: 'toll', 358: 'charge', 360: 'avoid',
    372: 'destination', 395: 'allow', 408: 'road', 409: 'load', 410: 'save', 411: 'replace', 425: 'ferr',
    426: 'unpaved', 441: 'delete', 446: 'outside', 447: 'favourites', 483: 'password', 490: 'settings',
    491: '--default', 493: 'delete', 494: 'read', 495: 'settings', 496: 'key', 497: 'recording',
    498: 'stop tracking', 499: 'cannot be deleted', 500: 'saved', 501: 'group', 502: 'long', 503: 'position',
    504: 'vehicles', 505: 'tracking', 506: 'recorded', 507: 'settings', 508: 'routing points',
    130: 'favourite', 131: 'group', 132: 'favourite', 135: 'address', 136: 'city', 137: 'poi', 138: 'postcode',
    141: 'navigate', 142: 'map', 143: 'departure', 144: 'destination', 145: 'waypoint', 146: 'favourite',
    171: 'favourite', 184: 'delete', 199: 'rename', 200: 'move', 224: 'add', 247: 'search',
    248: 'country', 249: 'city', 250: 'details', 251: 'street', 252: 'street', 253: 'house', 254: 'city',
    255: 'city', 256: 'poi', 257: 'poi', 258: 'poi', 259: 'postcode', 268: 'favourite', 319: 'any', 388: 'city',
    405: 'group', 406: 'group', 407: 'group', 415: 'import', 416: 'import', 417: 'import', 418: 'import',
    421: 'recent', 438: 'junction',
    # The map info bubble, find nearest and the speed-camera settings.
    209: 'here', 302: 'nothing', 348: 'nearest', 363: 'camera', 364: 'warn', 365: 'on', 366: 'off', 367: 'camera',
    # Vehicle tracking.
    201: 'locate', 202: 'track', 203: 'stop', 204: 'edit', 208: 'vehicle', 210: 'track', 218: 'track', 219: 'address',
    220: 'port', 221: 'user', 222: 'password', 223: 'vehicle', 225: 'edit', 226: 'delete', 237: 'track', 239: 'user',
    270: 'name', 295: 'unit', 296: 'address', 297: 'port', 298: 'user', 299: 'password', 303: 'track', 304: 'vehicle',
    307: 'answer', 308: 'refuse', 309: 'fail', 310: 'connect',
    115: 'gps', 271: 'first', 272: 'second', 273: 'third', 274: 'fourth', 275: 'fifth', 276: 'sixth',
    277: 'seventh', 278: 'eighth', 279: 'ninth', 280: 'tenth', 281: 'eleventh', 282: 'twelfth', 283: 'thirteenth',
    284: 'fourteenth', 285: 'fifteenth', 286: 'right', 287: 'left', 325: 'distance', 326: 'time', 327: 'arrival',
    328: 'turn', 329: 'altitude', 330: 'speed', 331: 'course', 332: 'satellite', 333: 'position', 345: 'time',
    346: 'date', 429: 'traffic', 430: 'traffic', 431: 'route',
    # GPS journeys and the odometer.
    124: 'gps', 172: 'odometer', 185: 'business', 186: 'private', 187: 'odometer', 188: 'private', 189: 'business',
    190: 'counter', 191: 'private', 192: 'business', 193: 'all', 194: 'private', 195: 'business', 196: 'all',
    312: 'record', 321: 'gps', 322: 'gps', 323: 'gps', 324: 'data', 353: 'journey', 373: 'speed',
    # The route screens and the navigation settings.
    129: 'save', 158: 'routing point', 169: 'navigation', 170: 'itinerary', 205: '2d', 206: '3d', 229: 'route',
    230: 'fast', 231: 'short', 232: 'econom', 234: 'truck', 235: 'car', 244: 'reverse', 269: 'optimi', 301: 'route',
    314: 'detail', 315: 'detail', 335: 'snap', 336: 'snap', 337: 'pane 1', 338: 'pane 2', 343: 'pane 1',
    344: 'pane 2', 368: 'toll', 369: 'toll', 370: 'charge', 371: 'charge', 393: 'delete', 394: 'avoid', 396: 'avoid',
    414: 'pedestrian',
    # The GPS and TMC settings screens and the traffic message list.
    126: 'receiver', 133: 'gps', 147: 'port', 148: 'speed', 349: 'waiting', 350: 'data', 351: 'time-out',
    352: 'connect', 378: 'gps', 398: 'traffic', 400: 'automatic', 402: 'manual', 403: 'trying', 404: 'data',
    412: 'diversion', 419: 'protocol', 423: 'tmc', 424: 'protocol',
    149: 'information', 179: 'north', 180: 'rotate', 181: 'free', 182: 'centre', 397: 'traffic', 413: 'ask',
    420: 'none', 428: 'tuner', 432: 'frequency', 433: 'frequency', 439: 'clock', 440: 'clock', 442: 'connect',
    443: 'connect',
}


def expected_ids():
    ids = []
    for part in RANGES.split(','):
        first, _, last = part.strip().partition('-')
        ids += range(int(first), int(last or first) + 1)
    return ids


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def langgen(*arguments):
    return subprocess.run(['/usr/bin/python3', LANGGEN] + list(arguments), capture_output=True, text=True)


def decode_qmm(data):
    assert data[:4] == b'qmm\x01'
    count = int.from_bytes(data[4:6], 'little')
    units = data[6:].decode('utf-16-le').split('\0')
    return count, [(units[2 * i], units[2 * i + 1]) for i in range(count)]


def main():
    ids = expected_ids()
    assert len(ids) == 307
    with open(os.path.join(PROGRAM, 'localisation.strings'), encoding='utf-8') as f:
        lines = f.read().split('\n')
    check(lines[0] == '#version 1.0.0', 'version line')
    seen = []
    for line in lines[1:]:
        if line and not line.startswith('#'):
            ident, _, text = line.partition('\t')
            seen.append(int(ident))
            check(text.strip() != '', 'id %s empty' % ident)
            word = MEANINGS.get(int(ident))
            check(word is None or word in text.lower(), 'id %s does not speak of %s: %s' % (ident, word, text))
    check(sorted(seen) == ids, 'ids differ: extra %s, missing %s' % (sorted(set(seen) - set(ids)),
                                                                   sorted(set(ids) - set(seen))))
    check(len(seen) == len(set(seen)), 'an id repeats')
    od = subprocess.run(['od', '-An', '-tx1', os.path.join(PROGRAM, 'localisation.qmm')], capture_output=True,
                        text=True)
    check(od.stdout.split() == ['71', '6d', '6d', '01', '00', '00'], 'English qmm: ' + od.stdout)

    with tempfile.TemporaryDirectory() as folder:
        pairs = [('Street', 'Straße'), ('Town hall', 'Ratusz \u0141\u00f3d\u017a'), ('Car \U0001F697', '')]
        tsv = os.path.join(folder, 'three.tsv')
        with open(tsv, 'w', encoding='utf-8') as f:
            f.write('# three pairs\n' + ''.join('%s\t%s\n' % pair for pair in pairs))
        check(langgen('qmm', tsv, os.path.join(folder, 'three.qmm')).returncode == 0, 'three-pair qmm')
        with open(os.path.join(folder, 'three.qmm'), 'rb') as f:
            data = f.read()
        check(data[:6] == bytes([0x71, 0x6D, 0x6D, 0x01, 0x03, 0x00]), 'three-pair header %s' % data[:6].hex())
        check(decode_qmm(data) == (3, pairs), 'three pairs decode to %s' % (decode_qmm(data),))
        for name, content in (('repeat', '#version 1.0.0\n114\ta\n114\tb\n'), ('empty', '#version 1.0.0\n114\t\n'),
                              ('escape', '#version 1.0.0\n114\ta\\q\n'), ('version', '114\ta\n')):
            path = os.path.join(folder, name + '.strings')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(content)
            check(langgen('strings', path, path + '.out').returncode != 0, 'langgen accepts the %s table' % name)
        bad = os.path.join(folder, 'latin1.strings')
        with open(bad, 'wb') as f:
            f.write(b'#version 1.0.0\n114\tStra\xdfe\n')
        check(langgen('strings', bad, bad + '.out').returncode != 0, 'langgen accepts a table that is not UTF-8')
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
