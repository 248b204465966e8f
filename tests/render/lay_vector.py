#!/usr/bin/python3
"""Measures and samples label polylines as the label placer's rules say,
written from those rules independently of the C++ code.

Reads lines "STEP WIDTH x,y x,y ..." on standard input and writes for each
four lines:
  F <forward lengths> | <backward lengths>
  S <forward samples> | <backward samples>
  P <position>,<0 forward|1 reversed>,<score> ... (candidate positions for WIDTH)
  M <midpoint x>,<y>
"""
import math
import sys


def nearest(v):
    return math.floor(v + 0.5)


def seg_length(p, q):
    return math.isqrt((q[0] - p[0]) ** 2 + (q[1] - p[1]) ** 2)


def point_before(a, b, d):
    dx, dy = b[0] - a[0], b[1] - a[1]
    piece = math.sqrt(dx * dx + dy * dy)
    if piece == 0:          # a repeated point: no piece to walk back on
        return b
    t = 1 - d / piece
    return (nearest(a[0] + t * dx), nearest(a[1] + t * dy))


def lengths(pts):
    out = [0]
    for i in range(1, len(pts)):
        out.append(out[-1] + seg_length(pts[i - 1], pts[i]))
    return out


def samples(pts, lens, step):
    total = lens[-1]
    boundary = step // 2
    out = [0]
    cur, nxt, i = pts[0], pts[1], 1
    while boundary <= total:
        if lens[i] < boundary:
            out[-1] += nxt[0] - cur[0]
            cur = nxt
            i += 1
            nxt = pts[i]
        else:
            p = point_before(cur, nxt, lens[i] - boundary)
            out[-1] += p[0] - cur[0]
            cur = p
            boundary += step
            out.append(0)
    out.pop()
    return out


def positions(fs, bs, step, width):
    w = max(int(width / step), 0)
    m = min(len(fs), len(bs)) - w + 1
    out = []
    for rev, lst in ((0, fs), (1, bs)):
        for i in range(max(m, 0)):
            out.append((i * step, rev, sum(lst[i:i + w])))
    return out


def point_at(pts, lens, distance):
    i = 0
    while i + 2 < len(pts) and lens[i + 1] < distance:
        i += 1
    span = lens[i + 1] - lens[i]
    f = 0.0 if span == 0 else (distance - lens[i]) / span
    p, q = pts[i], pts[i + 1]
    return (nearest(p[0] + f * (q[0] - p[0])), nearest(p[1] + f * (q[1] - p[1])))


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        step, width = int(words[0]), int(words[1])
        pts = [tuple(int(v) for v in w.split(',')) for w in words[2:]]
        fl = lengths(pts)
        bl = lengths(pts[::-1])
        fs = samples(pts, fl, step)
        bs = samples(pts[::-1], bl, step)
        print('F', ' '.join(map(str, fl)), '|', ' '.join(map(str, bl)))
        print('S', ' '.join(map(str, fs)), '|', ' '.join(map(str, bs)))
        print('P', ' '.join('%d,%d,%d' % p for p in positions(fs, bs, step, width)))
        print('M %d,%d' % point_at(pts, fl, fl[-1] // 2))


if __name__ == '__main__':
    main()
