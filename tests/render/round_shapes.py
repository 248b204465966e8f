# Pixel sets of filled discs and ellipses, from their defining inequalities
# alone. Input lines "disc W H CX CY D" or "ellipse W H CX CY EW EH"; output
# one line per shape: the set pixels "x,y" row by row, inside a W x H buffer.
# A disc sets the pixels whose centres lie strictly inside the circle of
# diameter D around the corner (CX, CY); an ellipse those whose centres lie
# inside the ellipse or on its boundary.
import sys

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    w, h, cx, cy = map(int, f[1:5])
    out = []
    for y in range(h):
        for x in range(w):
            u, v = 2 * (x - cx) + 1, 2 * (y - cy) + 1
            if f[0] == "disc":
                d = int(f[5])
                inside = u * u + v * v < d * d
            else:
                ew, eh = int(f[5]), int(f[6])
                inside = u * u * eh * eh + v * v * ew * ew <= ew * ew * eh * eh
            if inside:
                out.append("%d,%d" % (x, y))
    print(" ".join(out))
