#!/usr/bin/python3
"""Vehicle history files, written and read with struct from the format table.

  vhl_oracle.py read FILE        header facts and one line per record
  vhl_oracle.py make KIND FILE   writes a file of KIND (see MAKERS)
"""
import struct
import sys

SIGNATURE = b"Vehicle Tracker History Log File (c)Brastovel"
WRITTEN = [(1, 8), (2, 2), (3, 2), (4, 2), (5, 4), (6, 4), (7, 1), (8, 1), (9, 1),
           (101, 2), (102, 2), (103, 2), (104, 2), (10, 0)]
RECORD = struct.Struct("<iihhhIIBBB")  # 25 bytes
DATE = (2024 << 16) | (3 << 8) | 10


def read(path):
    data = open(path, "rb").read()
    assert data[:45] == SIGNATURE, data[:45]
    major, minor, n = data[45], data[46], struct.unpack_from("<I", data, 47)[0]
    pairs = [(data[51 + 2 * i], data[52 + 2 * i]) for i in range(n)]
    first = 51 + 2 * n
    print("version %d.%d pairs %d written %s first %d size %d" % (major, minor, n, pairs == WRITTEN, first,
                                                                   len(data)))
    for at in range(first, len(data) - RECORD.size + 1, RECORD.size):
        print(" ".join(str(v) for v in RECORD.unpack_from(data, at)))


def v2(pairs, records=b""):
    out = SIGNATURE + bytes([2, 0]) + struct.pack("<I", len(pairs))
    for i, s in pairs:
        out += bytes([i, s])
    return out + records


def record(group):
    return RECORD.pack(1000, 2000, 30, 40, 50, DATE, (12 << 16), 7, 1, group)


def v10():
    # Position-valid bit (108 and 107) 0, the others set; altitude stored on
    # four bytes. Group bits: 112 111 110 109 108 107 106 105 | 115 114(6) 113.
    head = b"Vehicle Tracker History Log File version 1.0"
    group = bytes([0b11110011, 0b10001011])  # 112..105 = 1 1 1 1 0 0 1 1; 115 = 1, 114 = 000101, 113 = 1
    rec = struct.pack("<iiIhhII", 5000, 6000, 0x00012345, 12, 90, DATE, (8 << 16) | (1 << 8) | 2) + group
    return head + rec


MAKERS = {
    "v10": v10,
    "group9c": lambda: v2(WRITTEN, record(0x9C)),
    "size0": lambda: v2([(9, 0), (10, 0)]),
    "date8": lambda: v2([(5, 8)], b"\0" * 8),
    "bits40": lambda: v2([(9, 5), (114, 40), (10, 0)], b"\0" * 5),
    "pastgroup": lambda: v2([(9, 1), (101, 2), (114, 7), (10, 0)], b"\0"),
    "nbeyond": lambda: SIGNATURE + bytes([2, 0]) + struct.pack("<I", 1000) + bytes([1, 8]),
}

if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        open(sys.argv[3], "wb").write(MAKERS[sys.argv[2]]())
