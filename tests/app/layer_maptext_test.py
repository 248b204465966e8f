#!/usr/bin/python3
"""ambrel-dev maptext against the code pages built from python3's codecs
(ISO 8859-2, -5, -7 with its 1987 edition's changes, -9) and the mapping
rules of the bitmap fonts, over known rows and 2,000 generated texts."""
import os
import random
import re
import subprocess
import sys

GREEK_1987 = {0xA1: '\u02bd', 0xA2: '\u02bc'}
GREEK_1987_ABSENT = {0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF}
CODES = list(range(0x20, 0x7F)) + list(range(0xA1, 0x100))
COLLISION = 'Font Storage: Character coding collision detected: '


def build_tables():
    tables = [{chr(c): c for c in CODES}]
    for codec in ('iso8859_2', 'iso8859_5', 'iso8859_7', 'iso8859_9'):
        table = {}
        for code in CODES:
            if codec == 'iso8859_7' and code in GREEK_1987_ABSENT:
                continue
            if codec == 'iso8859_7' and code in GREEK_1987:
                table[GREEK_1987[code]] = code
                continue
            try:
                table[bytes([code]).decode(codec)] = code
            except UnicodeDecodeError:
                pass
        tables.append(table)
    return tables


TABLES = build_tables()


def map_text(text):
    """(page, codes, collision lines) by the fonts' rules."""
    codes, page, collisions = [], 0, 0
    for ch in text:
        if ord(ch) < 0x100:
            code, own = ord(ch), 0
        else:
            code, own = 0, 0
            for p in range(1, 5):
                if ch in TABLES[p]:
                    code, own = TABLES[p][ch], p
                    break
        if own and not page:
            page = own
        elif own and own != page:
            for p in range(5):
                if all(c in TABLES[p] for c in text):
                    return p, [TABLES[p][c] for c in text], collisions
            collisions += 1
        codes.append(code)
    return page, codes, collisions


def line_of(page, codes):
    return ' '.join([str(page)] + ['%02X' % c for c in codes])


def generated(count):
    rng = random.Random(88)
    below = [chr(c) for c in range(0x20, 0x100) if c != 0x7F]
    pools = [sorted(t) for t in TABLES[1:]]
    nowhere = ['\u20ac', '\u4e2d', '\u2603', '\u0100']
    nowhere = [c for c in nowhere if not any(c in t for t in TABLES)]
    texts = []
    for i in range(count):
        kind = i % 4
        n = rng.randint(1, 20)
        if kind == 0:  # one table and Latin-1
            pool = pools[rng.randrange(4)] + below
        elif kind == 1:  # two tables: collisions, resolved or not
            pool = pools[rng.randrange(4)] + pools[rng.randrange(4)] + below[:40]
        elif kind == 2:  # characters of no table among the others
            pool = pools[rng.randrange(4)] + nowhere + below[:20]
        else:  # Latin-2 and Latin-5 letters that one table may hold together
            pool = [c for c in pools[0] if c in TABLES[4]] + [c for c in pools[3] if c not in TABLES[1]] + below[:30]
        texts.append(''.join(rng.choice(pool) for _ in range(n)))
    return texts


ROWS = [
    ('Łódź', '1 A3 F3 64 BC', 0),
    ('Москва', '2 BC DE E1 DA D2 D0', 0),
    ('Αθήνα', '3 C1 E8 DE ED E1', 0),
    ('Şişli', '1 AA 69 BA 6C 69', 0),
    ('Şoğ', '4 DE 6F F0', 0),
    ('Москва α', '2 BC DE E1 DA D2 D0 20 E1', 1),
    ('Москва αβ', '2 BC DE E1 DA D2 D0 20 E1 E2', 2),
    ('a€b', '0 61 00 62', 0),
    ('ʽx', '3 A1 78', 0),
    ('Straße', '0 53 74 72 61 DF 65', 0),
]


def run(texts):
    result = subprocess.run([os.environ['AMBREL_DEV'], 'maptext'], input='\n'.join(texts) + '\n',
                            capture_output=True, text=True, encoding='utf-8', check=True)
    return result.stdout.splitlines(), result.stderr.splitlines()


def main():
    failures = 0
    for text, expected, collisions in ROWS:
        page, codes, count = map_text(text)
        if line_of(page, codes) != expected or count != collisions:
            print('oracle disagrees with the row for %r: %s' % (text, line_of(page, codes)))
            failures += 1
        lines, errors = run([text])
        logged = [e for e in errors if COLLISION in e]
        if lines != [expected] or len(logged) != collisions:
            print('%r: got %r with %d collision lines' % (text, lines, len(logged)))
            failures += 1
        for e in logged:
            if not re.fullmatch(r'ERR \d{4}/\d\d/\d\d \d\d:\d\d:\d\d ' + re.escape(COLLISION + text), e):
                print('%r: collision line %r' % (text, e))
                failures += 1

    texts = generated(2000)
    lines, errors = run(texts)
    expected_collisions = 0
    if len(lines) != len(texts):
        print('%d lines for %d texts' % (len(lines), len(texts)))
        failures += 1
    for text, line in zip(texts, lines):
        page, codes, count = map_text(text)
        expected_collisions += count
        if line != line_of(page, codes):
            print('%r: got %r, expected %r' % (text, line, line_of(page, codes)))
            failures += 1
            if failures > 20:
                break
    logged = sum(1 for e in errors if COLLISION in e)
    if logged != expected_collisions:
        print('%d collision lines, expected %d' % (logged, expected_collisions))
        failures += 1
    resolved = sum(1 for t in texts if map_text(t)[0] and len({p for p in range(1, 5) if any(
        c in TABLES[p] and ord(c) >= 0x100 for c in t)}) > 1 and not map_text(t)[2])
    if expected_collisions == 0 or resolved == 0:
        print('the generated texts lack collisions (%d) or resolved ones (%d)' % (expected_collisions, resolved))
        failures += 1
    print('%d texts, %d collision lines, %d failures' % (len(texts), logged, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
