#!/usr/bin/python3
"""Reference rows for the string index tests, computed from ASCII names.

Folding: a-z become A-Z; A-Z, digits and the space stay; every other
character becomes a space.

  thf_oracle.py gen KIND N Q SEED
      N names (sorted by folded text for KIND "sorted") and Q search keys with
      their rows: N, the names one a line, Q, then per key a line with the key
      and a line with its rows. KIND "begin"/"sorted": rows whose folded text
      starts with the folded key; "words": rows where the folded key occurs at
      position 0 or right after a space.
  thf_oracle.py entries KIND FILE     (names on stdin, one a line)
      Checks every entry of the built index FILE against the rows of its key:
      chains and range lists hold exactly those rows, ranges span them.
      Prints "ok" or one problem per line.
  thf_oracle.py keys FILE
      Every entry of the index FILE, one a line: its child count, a tab and
      its key.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "fixtures"))

SYLLABLES = ["ka", "lo", "mi", "ber", "stra", "sse", "an", "to", "ri", "el", "ov", "na",
             "zy", "qu", "wa", "x", "j", "hof", "dorf", "ville", "en", "u"]


def fold(text):
    out = []
    for c in text:
        if "a" <= c <= "z":
            out.append(c.upper())
        elif "A" <= c <= "Z" or "0" <= c <= "9" or c == " ":
            out.append(c)
        else:
            out.append(" ")
    return "".join(out)


def make_name(rnd):
    if rnd.random() < 0.01:
        return ""
    words = []
    for _ in range(rnd.choice([1, 1, 2, 2, 3])):
        w = "".join(rnd.choice(SYLLABLES) for _ in range(rnd.randint(1, 3)))
        style = rnd.random()
        if style < 0.3:
            w = w.capitalize()
        elif style < 0.5:
            w = w.upper()
        words.append(w)
    name = rnd.choice([" ", " ", "-", ". ", "  "]).join(words)
    if rnd.random() < 0.05:
        name += " " + str(rnd.randint(1, 99))
    return name


def word_starts(text):
    return [j for j in range(len(text) + 1) if j == 0 or (j <= len(text) and text[j - 1] == " ")]


def rows_by_key(kind, folded, longest):
    """key -> rows, for every key up to `longest` bytes."""
    table = {}
    for row, text in enumerate(folded):
        starts = [0] if kind != "words" else word_starts(text)
        seen = set()
        for j in starts:
            for length in range(0, min(longest, len(text) - j) + 1):
                key = text[j:j + length]
                if key not in seen:
                    seen.add(key)
                    table.setdefault(key, []).append(row)
    return table


def gen(kind, n, q, seed):
    rnd = random.Random(seed)
    names = [make_name(rnd) for _ in range(n)]
    if kind == "sorted":
        names.sort(key=fold)
    keys = [""]
    while len(keys) < q:
        source = rnd.choice(names)
        pick = rnd.random()
        if pick < 0.2:
            keys.append("".join(rnd.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(1, 4))))
        elif kind == "words" and source:
            starts = [j for j in word_starts(source) if j < len(source)]
            j = rnd.choice(starts)
            keys.append(source[j:j + rnd.randint(1, 6)])
        else:
            keys.append(source[:rnd.randint(1, 4)])
    folded = [fold(t) for t in names]
    table = rows_by_key(kind, folded, 8)
    out = [str(n)] + names + [str(len(keys))]
    for key in keys:
        out.append(key)
        out.append(" ".join(map(str, table.get(fold(key), []))))
    print("\n".join(out))


def entries(kind, path):
    import thfdump
    names = sys.stdin.read().split("\n")[:-1]
    folded = [fold(t) for t in names]
    with open(path, "rb") as f:
        dump = thfdump.dump(f.read())
    longest = max([len(e["key"]) for e in dump["entries"]] + [0])
    table = rows_by_key(kind, folded, longest)
    problems = []
    split = dump["header"]["split_threshold"]
    for e in dump["entries"]:
        want = table.get(e["key"], [])
        if "rows" in e:
            if e["rows"] != want:
                problems.append("rows of %r differ" % e["key"])
        elif not want or (e["a"], e["b"]) != (want[0], want[-1]):
            problems.append("range of %r is %d..%d" % (e["key"], e["a"], e["b"]))
        if kind != "words" and want:
            size = len(want) if "rows" in e else want[-1] - want[0] + 1
            longer = any(len(folded[r]) > len(e["key"]) for r in want)
            if (e["count"] > 0) != (size > split and longer):
                problems.append("split of %r (count %d, %d rows)" % (e["key"], e["count"], size))
    print("\n".join(problems) if problems else "ok")


def main():
    if sys.argv[1] == "keys":
        import thfdump
        with open(sys.argv[2], "rb") as f:
            for e in thfdump.dump(f.read())["entries"]:
                print("%d\t%s" % (e["count"], e["key"]))
    elif sys.argv[1] == "gen":
        gen(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        entries(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
