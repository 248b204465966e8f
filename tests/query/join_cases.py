# Writes A.csv, B.csv, C.csv, M.csv, D.csv and E.csv into the folder named on
# standard input and prints join cases with the rows sqlite3 returns, one a
# line:
#   kind<TAB>p1,p2,...<TAB>row;row;...    (a row: its ids joined by ",")
# Kinds (the C++ test builds the same queries):
#   cross2 pA,pB  A.k = B.k, A.x < pA, B.y > pB           -> A.id, B.id
#   cross3 pA     A.k = B.k, B.j = C.j, A.x < pA          -> A.id, B.id, C.id
#   orjoin p      (A.x = p OR B.y = p), A.k = B.k         -> A.id, B.id
#   md1 p         master M, detail D: M.k = D.k, D.z > p  -> M.id, D.id
#   md2 p         md1 and a detail E of D: D.e = E.e      -> M.id, D.id, E.id
#   mdnot p       md1 and NOT (M.x = 1)                   -> M.id, D.id
# A starts with the rows a1, a2, a3: a1 has two matches in B, a2 none, a3 one.
import random
import subprocess
import sys

folder = sys.stdin.read().strip()
rng = random.Random(77)


def write(name, columns, rows):
    with open('%s/%s.csv' % (folder, name), 'w') as f:
        f.write(','.join(columns) + '\n')
        for r in rows:
            f.write(','.join(str(v) for v in r) + '\n')


A = [(1, 100, 0), (2, 200, 0), (3, 300, 0)] + [(i, rng.randint(0, 30), rng.randint(0, 20)) for i in range(4, 304)]
B = [(11, 100, 0, 0), (12, 100, 0, 1), (13, 300, 0, 2)] + \
    [(i, rng.randint(0, 30), rng.randint(0, 20), rng.randint(0, 10)) for i in range(14, 314)]
C = [(i, rng.randint(0, 10)) for i in range(1, 61)]
M = [(i, rng.randint(0, 40), rng.randint(0, 3)) for i in range(1, 301)]
D = [(i, rng.randint(0, 40), rng.randint(0, 30), rng.randint(0, 15)) for i in range(1, 121)]
E = [(i, rng.randint(0, 15)) for i in range(1, 21)]
tables = [('A', ['id', 'k', 'x'], A), ('B', ['id', 'k', 'y', 'j'], B), ('C', ['id', 'j'], C),
          ('M', ['id', 'k', 'x'], M), ('D', ['id', 'k', 'z', 'e'], D), ('E', ['id', 'e'], E)]

FIRST_D = '(SELECT MIN(rowid) FROM D WHERE D.k = M.k AND D.z > %d)'
QUERIES = {
    'cross2': 'SELECT A.id, B.id FROM A JOIN B ON A.k = B.k WHERE A.x < %d AND B.y > %d ORDER BY A.rowid, B.rowid',
    'cross3': 'SELECT A.id, B.id, C.id FROM A JOIN B ON A.k = B.k JOIN C ON B.j = C.j WHERE A.x < %d '
              'ORDER BY A.rowid, B.rowid, C.rowid',
    'orjoin': 'SELECT A.id, B.id FROM A JOIN B ON A.k = B.k WHERE (A.x = %d OR B.y = %d) ORDER BY A.rowid, B.rowid',
    'md1': 'SELECT M.id, D.id FROM M JOIN D ON D.rowid = ' + FIRST_D + ' ORDER BY M.rowid',
    'md2': 'SELECT M.id, D.id, E.id FROM M JOIN D ON D.rowid = ' + FIRST_D +
           ' JOIN E ON E.rowid = (SELECT MIN(rowid) FROM E WHERE E.e = D.e) ORDER BY M.rowid',
    'mdnot': 'SELECT M.id, D.id FROM M JOIN D ON D.rowid = ' + FIRST_D + ' WHERE NOT (M.x = 1) ORDER BY M.rowid',
}

cases = [('cross2', (99, -1))]  # the example rows take part
for _ in range(6):
    cases.append(('cross2', (rng.randint(0, 21), rng.randint(-1, 20))))
for _ in range(3):
    cases.append(('cross3', (rng.randint(0, 8),)))
for _ in range(4):
    cases.append(('orjoin', (rng.randint(0, 20),)))
for kind in ('md1', 'md2', 'mdnot'):
    for _ in range(4):
        cases.append((kind, (rng.randint(-1, 20),)))

script = []
for name, columns, rows in tables:
    write(name, columns, rows)
    script.append('CREATE TABLE %s(%s);' % (name, ', '.join(c + ' INTEGER' for c in columns)))
    script.append('.import --skip 1 %s/%s.csv %s' % (folder, name, name))
for n, (kind, params) in enumerate(cases):
    values = params * 2 if kind == 'orjoin' else params
    script.append("SELECT 'case_%d';" % n)
    script.append(QUERIES[kind] % values + ';')
out = subprocess.run(['sqlite3', '-csv', ':memory:'], input='\n'.join(script) + '\n',
                     capture_output=True, text=True, check=True).stdout

rows = {}
current = None
for line in out.splitlines():
    if line.startswith('case_'):
        current = int(line[5:])
        rows[current] = []
    elif line:
        rows[current].append(line)

for n, (kind, params) in enumerate(cases):
    print('%s\t%s\t%s' % (kind, ','.join(str(p) for p in params), ';'.join(rows[n])))
