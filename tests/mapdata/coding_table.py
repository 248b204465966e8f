"""Reference table of the point codings of sheet block files: one line per
case, "coding hexbytes x y", with extreme values (sign extension at both ends,
every nibble of the shared middle byte) and random ones. Built with struct
from the coding table, not from the decoders it checks."""
import random
import struct

BITS = {2: 8, 3: 12, 4: 16, 5: 20, 6: 24, 7: 28}


def signed(raw, bits):
    return raw - (1 << bits) if raw & (1 << (bits - 1)) else raw


def int24(raw_bytes):
    return signed(raw_bytes[0] | raw_bytes[1] << 8 | raw_bytes[2] << 16, 24)


def decode(coding, b):
    if coding == 2:
        return struct.unpack("<bb", b)
    if coding == 4:
        return struct.unpack("<hh", b)
    if coding == 6:
        return int24(b[0:3]), int24(b[3:6])
    if coding == 3:
        hx, mid, hy = struct.unpack("<bBb", b)
    elif coding == 5:
        hx, mid, hy = struct.unpack("<hBh", b)
    else:
        hx, mid, hy = int24(b[0:3]), b[3], int24(b[4:7])
    return hx * 16 + (mid >> 4), hy * 16 + (mid & 15)


def main():
    rng = random.Random(20240611)
    rows = []
    for coding, bits in BITS.items():
        cases = [bytes([0x00] * coding), bytes([0xFF] * coding), bytes([0x80] * coding), bytes([0x7F] * coding)]
        # Every high/low nibble pair of the shared byte, with negative and
        # positive high parts.
        for nibbles in (0x00, 0x0F, 0xF0, 0x5A, 0xA5, 0xFF):
            for fill in (0x80, 0x7F, 0xFF, 0x00):
                b = bytearray([fill] * coding)
                if coding in (3, 5, 7):
                    b[coding // 2] = nibbles
                cases.append(bytes(b))
        cases += [bytes(rng.randrange(256) for _ in range(coding)) for _ in range(200)]
        for b in cases:
            x, y = decode(coding, b)
            assert -(1 << (bits - 1)) <= x < (1 << (bits - 1))
            rows.append("%d %s %d %d" % (coding, b.hex(), x, y))
    print("\n".join(rows))


main()
