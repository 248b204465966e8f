# Random doubles (|x| < 1e15) and 64-bit integers with python's text of them,
# written to the file named on standard input: "d BITS TEXT" (BITS: the
# double's IEEE bits in hex) and "i VALUE TEXT" lines.
import random
import struct
import sys

path = sys.stdin.read().strip()
rng = random.Random(20240611)
with open(path, 'w') as out:
    for _ in range(1000):
        x = rng.uniform(-1e15, 1e15) / 10 ** rng.randint(0, 15)
        bits = struct.unpack('<Q', struct.pack('<d', x))[0]
        out.write('d %016X %s\n' % (bits, '%.1f' % x))
    for _ in range(1000):
        n = rng.randint(-2 ** 63, 2 ** 63 - 1)
        out.write('i %d %s\n' % (n, str(n)))
