# The oracle of the street list over the standard search database: for a
# typed prefix, the distinct names of Germany's streets that sqlite3's FTS5
# finds (phrase prefix query), sorted by the locale's collation, and for each
# the spans where the folded prefix begins a folded word (the fold of
# tests/query/collate_table.py).
#
# Input (stdin): {"rows_sql": path, "collate_table": path, "prefix": text}
# Output: {"names": [...] (null when there are 100 or more), "spans": {name: [[first, last], ...]}}
import contextlib
import io
import json
import locale
import sqlite3
import sys

request = json.load(sys.stdin)
locale.setlocale(locale.LC_ALL, 'en_US.UTF-8')

scope = {}
with contextlib.redirect_stdout(io.StringIO()):
    exec(open(request['collate_table']).read(), scope)
fold = scope['fold']


def folded(text):
    key, positions = '', []
    for i, ch in enumerate(text):
        letters = fold.get(ord(ch), ' ') if ord(ch) < 0x500 else ' '
        key += letters
        positions += [i] * len(letters)
    return key, positions + [len(text)]


def spans(text, prefix):
    key, positions = folded(text)
    wanted = folded(prefix)[0]
    out = []
    at = key.find(wanted)
    while at >= 0:
        if at == 0 or key[at - 1] == ' ':
            out.append([positions[at], positions[at + len(wanted)]])
        at = key.find(wanted, at + 1)
    return out


db = sqlite3.connect(':memory:')
db.executescript(open(request['rows_sql']).read())
prefix = request['prefix']
query = ("SELECT DISTINCT NAME FROM street_fts WHERE street_fts MATCH ? AND map_name IN "
         "('germany_ta_north', 'germany_ta_south')")
names = [r[0] for r in db.execute(query, ('NAME: "%s"*' % prefix.replace('"', '""'),))]
print(json.dumps({"names": sorted(names, key=locale.strxfrm) if len(names) < 100 else None,
                  "count": len(names), "spans": {n: spans(n, prefix) for n in names}}))
