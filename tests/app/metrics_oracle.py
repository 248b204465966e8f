"""Screen metrics computed from the layout tables, as a second reading.

Reads lines "WIDTH HEIGHT DPIX DPIY" (client sizes) and prints one line per
case: orientation, large screen, then titleBar buttonBar inputLine menuButton
mapButton infoHeader listButton keyboard(0) keyboard(1) compactKeyboard(0)
compactKeyboard(1). A line "scaled N DPI" prints the scaled length.
"""
import sys
from fractions import Fraction


def scaled(n, dpi):
    return ((dpi * n + 48) // 96) * 2


def orientation(w, h):
    if w == h:
        return 0
    if w > h:
        return 1 if Fraction(w, h) > Fraction(4, 3) else 3
    return 2 if Fraction(w, h) > Fraction(3, 4) else 4


def large(w, h):
    o = orientation(w, h)
    if o in (1, 2) and ((w > 480 and h > 272) or (w > 272 and h > 480)):
        return 1
    return 1 if (w >= 640 and h >= 480) or (w >= 480 and h >= 640) else 0


def sizes(w, h, dx, dy):
    o = orientation(w, h)
    title = scaled(25 if o == 1 else 30, dy)
    keyboard = {0: (150, 96), 4: (150, 96), 2: (128, 128), 3: (128, 128)}
    compact = {0: (120, 95), 4: (120, 95), 2: (87, 87), 3: (87, 87)}
    if o == 1:
        keyboard[1] = (120, 120) if large(w, h) else (140, 140)
        compact[1] = (108, 108) if large(w, h) else (128, 128)
    return [o, large(w, h), title, title, scaled(20 if o == 1 else 18, dy), scaled(83, dy),
            scaled(40, dy), scaled(42, dy), scaled(25 if o == 0 else 30, dx),
            scaled(keyboard[o][0], dy), scaled(keyboard[o][1], dy),
            scaled(compact[o][0], dy), scaled(compact[o][1], dy)]


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "scaled":
        print(scaled(int(words[1]), int(words[2])))
    else:
        print(" ".join(str(v) for v in sizes(*map(int, words))))
