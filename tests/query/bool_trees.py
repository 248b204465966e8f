# Random predicate trees with their truth tables, one per line:
#   TREE TABLE
# TREE in prefix form: and(...), or(...), not(...), true, false, and leaves xI
# (meaning the comparison xI == 1 over the parameters x0..x4); TABLE is 32
# characters 0/1, character a being the truth for the assignment where xI is
# bit I of a. At most 4 levels of nodes, and/or arity 1-3, at most 12 leaves.
import random

rng = random.Random(9001)

def tree(depth, budget):
    # budget: a one-element list with the leaves still allowed
    if depth == 0 or budget[0] <= 1 or rng.random() < 0.25:
        budget[0] -= 1
        r = rng.random()
        if r < 0.1:
            return ('true',)
        if r < 0.2:
            return ('false',)
        return ('x', rng.randrange(5))
    kind = rng.choice(['and', 'and', 'or', 'or', 'not'])
    if kind == 'not':
        return ('not', tree(depth - 1, budget))
    arity = rng.randint(1, 3)
    children = []
    for _ in range(arity):
        if budget[0] <= 0:
            break
        children.append(tree(depth - 1, budget))
    if not children:
        return ('true',)
    return (kind, children)

def text(t):
    if t[0] in ('true', 'false'):
        return t[0]
    if t[0] == 'x':
        return 'x%d' % t[1]
    if t[0] == 'not':
        return 'not(%s)' % text(t[1])
    return '%s(%s)' % (t[0], ','.join(text(c) for c in t[1]))

def value(t, bits):
    if t[0] == 'true':
        return True
    if t[0] == 'false':
        return False
    if t[0] == 'x':
        return (bits >> t[1]) & 1 == 1
    if t[0] == 'not':
        return not value(t[1], bits)
    results = [value(c, bits) for c in t[1]]
    return all(results) if t[0] == 'and' else any(results)

def leaves(t):
    if t[0] in ('true', 'false', 'x'):
        return 1
    if t[0] == 'not':
        return leaves(t[1])
    return sum(leaves(c) for c in t[1])

count = 0
while count < 500:
    t = tree(3, [12])
    assert leaves(t) <= 12
    print(text(t), ''.join('1' if value(t, a) else '0' for a in range(32)))
    count += 1
