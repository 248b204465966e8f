# Operand pairs for the 38 typed comparisons with python's results, written as
# CSV to the file named on standard input:
#   family,left null,left hex,right null,right hex,results
# family: int (32-bit, 8 hex digits), long (64-bit, 16), double (IEEE bits,
# 16), bytes (the bytes), wide (UTF-16 units, 4 hex digits each). results: one
# 0/1 per member of the family in code order (int 13-18, long 19-24, double
# 25-30, bytes 31-36 and 43-46, wide 37-42 and 47-50). A null operand makes
# every member false.
import math
import random
import struct
import sys

path = sys.stdin.read().strip()
rng = random.Random(4711)
PAIRS = 5000

def order(a, b):
    return [a == b, a != b, a < b, a > b, a <= b, a >= b]

def begins(t, p):
    return t[:len(p)] == p

def middle(t, p):
    return any(t[i:i + len(p)] == p for i in range(len(t) - len(p) + 1))

def like(t, p):
    return [begins(t, p), not begins(t, p), middle(t, p), not middle(t, p)]

def int32():
    return rng.choice([-2**31, 2**31 - 1, -1, 0, 1, rng.randint(-2**31, 2**31 - 1), rng.randint(-3, 3)])

def int64():
    return rng.choice([-2**63, 2**63 - 1, -1, 0, 1, 4294967295, 4294967296,
                       rng.randint(-2**63, 2**63 - 1), rng.randint(-3, 3)])

def double():
    return rng.choice([math.nan, 0.0, -0.0, math.inf, -math.inf, 1.5, -1.5,
                       rng.uniform(-1e6, 1e6), float(rng.randint(-2, 2))])

BYTE_POOL = [b'', b'a', b'ab', b'abc', b'A', b'\x80', b'\xe9t\xe9', b'b\xff', b'ab\x80']
def byte_string():
    if rng.random() < 0.6:
        return rng.choice(BYTE_POOL)
    return bytes(rng.choice([0x41, 0x61, 0x62, 0x7f, 0x80, 0xe9, 0xff]) for _ in range(rng.randint(0, 4)))

UNIT_POOL = [(), (0x61,), (0x61, 0x62), (0x61, 0x62, 0x63), (0xD83D, 0xDE00), (0xD83D,),
             (0x0161, 0x61), (0xFFFF,), (0x61, 0xD83D, 0xDE00)]
def wide_string():
    if rng.random() < 0.6:
        return rng.choice(UNIT_POOL)
    return tuple(rng.choice([0x41, 0x61, 0x62, 0x0161, 0xD83D, 0xDE00, 0xFFFF]) for _ in range(rng.randint(0, 4)))

families = [
    ('int', int32, lambda v: '%08X' % (v & 0xFFFFFFFF), order),
    ('long', int64, lambda v: '%016X' % (v & 0xFFFFFFFFFFFFFFFF), order),
    ('double', double, lambda v: '%016X' % struct.unpack('<Q', struct.pack('<d', v))[0], order),
    ('bytes', byte_string, lambda v: v.hex().upper(), lambda a, b: order(a, b) + like(a, b)),
    ('wide', wide_string, lambda v: ''.join('%04X' % u for u in v), lambda a, b: order(a, b) + like(a, b)),
]

with open(path, 'w') as out:
    for name, make, encode, results in families:
        for _ in range(PAIRS):
            a, b = make(), make()
            null_a, null_b = rng.random() < 0.1, rng.random() < 0.1
            bits = results(a, b)
            if null_a or null_b:
                bits = [False] * len(bits)
            out.write('%s,%d,%s,%d,%s,%s\n' % (name, null_a, encode(a), null_b, encode(b),
                                               ''.join('1' if x else '0' for x in bits)))
