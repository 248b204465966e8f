#!/usr/bin/python3
"""What a drawn map frame shows of an icon and a boxed label, read with PIL.

  icon_label_oracle.py FRAME.png
      "icon CX CY N": the centroid (pixel centres) of the N icon pixels (red
      at least 150, green and blue at most 100);
      "box L T R B F W D": the bounding box of the dark pixels (every channel
      below 100), the share F of its border pixels that are dark (the
      frame), and inside the border the number W of white pixels (every
      channel at least 250, the fill) and D of darker grey or black ones
      (every channel below 200, the text).
  icon_label_oracle.py same A.png B.png
      "same" when both pictures hold the same pixels, else "differ N".
"""
import sys

from PIL import Image, ImageChops


def same(a, b):
    first = Image.open(a).convert("RGB")
    second = Image.open(b).convert("RGB")
    diff = ImageChops.difference(first, second)
    count = sum(1 for p in diff.getdata() if p != (0, 0, 0))
    print("same" if count == 0 else "differ %d" % count)


def frame(path):
    image = Image.open(path).convert("RGB")
    width, height = image.size
    px = image.load()
    red = [(x, y) for y in range(height) for x in range(width)
           if px[x, y][0] >= 150 and px[x, y][1] <= 100 and px[x, y][2] <= 100]
    if red:
        cx = sum(x + 0.5 for x, _ in red) / len(red)
        cy = sum(y + 0.5 for _, y in red) / len(red)
        print("icon %.3f %.3f %d" % (cx, cy, len(red)))
    else:
        print("icon 0 0 0")
    dark = [(x, y) for y in range(height) for x in range(width) if max(px[x, y]) < 100]
    if not dark:
        print("box 0 0 0 0 0 0 0")
        return
    left = min(x for x, _ in dark)
    right = max(x for x, _ in dark)
    top = min(y for _, y in dark)
    bottom = max(y for _, y in dark)
    border = [(x, top) for x in range(left, right + 1)] + [(x, bottom) for x in range(left, right + 1)]
    border += [(left, y) for y in range(top + 1, bottom)] + [(right, y) for y in range(top + 1, bottom)]
    share = sum(1 for x, y in border if max(px[x, y]) < 100) / len(border)
    white = 0
    darker = 0
    for y in range(top + 1, bottom):
        for x in range(left + 1, right):
            if min(px[x, y]) >= 250:
                white += 1
            elif max(px[x, y]) < 200:
                darker += 1
    print("box %d %d %d %d %.3f %d %d" % (left, top, right, bottom, share, white, darker))


if sys.argv[1] == "same":
    same(sys.argv[2], sys.argv[3])
else:
    frame(sys.argv[1])
