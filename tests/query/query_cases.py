# Writes T.csv (1,000 rows of integers ID, K, V) into the folder named on
# standard input and prints 200 predicates over named parameters with the IDs
# that sqlite3 selects, one case a line:
#   tree<TAB>name=value,...<TAB>id id ...
# tree is prefix text: and(...), or(...), not(...) and the comparisons
# eq ne lt gt le ge, each of an attribute (ID, K, V) and a parameter, in either
# order, as in lt(K,p0) or ge(p1,V).
import random
import subprocess
import sys

folder = sys.stdin.read().strip()
rng = random.Random(20240601)

rows = [(i, rng.randint(0, 40), rng.randint(-50, 50)) for i in range(1, 1001)]
with open(folder + '/T.csv', 'w') as f:
    f.write('ID,K,V\n')
    for r in rows:
        f.write('%d,%d,%d\n' % r)

SQL_OPS = {'eq': '=', 'ne': '<>', 'lt': '<', 'gt': '>', 'le': '<=', 'ge': '>='}
RANGES = {'ID': (0, 1001), 'K': (-1, 41), 'V': (-51, 51)}


class Case:
    def __init__(self):
        self.params = {}

    def comparison(self):
        attribute = rng.choice(list(RANGES))
        if self.params and rng.random() < 0.2:
            name = rng.choice(list(self.params))  # a parameter used twice
        else:
            name = 'p%d' % len(self.params)
            self.params[name] = rng.randint(*RANGES[attribute])
        op = rng.choice(list(SQL_OPS))
        if rng.random() < 0.5:
            return '%s(%s,%s)' % (op, attribute, name), '(%s %s %d)' % (attribute, SQL_OPS[op], self.params[name])
        return '%s(%s,%s)' % (op, name, attribute), '(%d %s %s)' % (self.params[name], SQL_OPS[op], attribute)

    def tree(self, depth):
        if depth == 0 or rng.random() < 0.3:
            return self.comparison()
        kind = rng.choice(['and', 'or', 'not'])
        if kind == 'not':
            text, sql = self.tree(depth - 1)
            return 'not(%s)' % text, '(NOT %s)' % sql
        parts = [self.tree(depth - 1) for _ in range(rng.randint(1, 3))]
        return ('%s(%s)' % (kind, ','.join(p[0] for p in parts)),
                '(%s)' % (' %s ' % kind.upper()).join(p[1] for p in parts))

    def nested_disjunction(self):
        # and(and(or(A, B)), C): the shape the rewrite rules turn into a
        # disjunction at the root.
        a, b, c = self.comparison(), self.comparison(), self.comparison()
        return ('and(and(or(%s,%s)),%s)' % (a[0], b[0], c[0]),
                '(((%s OR %s)) AND %s)' % (a[1], b[1], c[1]))


cases = []
for n in range(200):
    case = Case()
    text, sql = case.nested_disjunction() if n % 10 == 0 else case.tree(3)
    cases.append((text, case.params, sql))

script = ['CREATE TABLE T(ID INTEGER, K INTEGER, V INTEGER);', '.import --skip 1 %s/T.csv T' % folder]
for n, (_, _, sql) in enumerate(cases):
    script.append("SELECT 'case_%d';" % n)
    script.append('SELECT ID FROM T WHERE %s ORDER BY rowid;' % sql)
out = subprocess.run(['sqlite3', '-csv', ':memory:'], input='\n'.join(script) + '\n',
                     capture_output=True, text=True, check=True).stdout

ids = {}
current = None
for line in out.splitlines():
    if line.startswith('case_'):
        current = int(line[5:])
        ids[current] = []
    elif line:
        ids[current].append(line)

for n, (text, params, _) in enumerate(cases):
    bound = ','.join('%s=%d' % kv for kv in params.items())
    print('%s\t%s\t%s' % (text, bound, ' '.join(ids[n])))
