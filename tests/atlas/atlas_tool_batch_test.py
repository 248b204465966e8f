#!/usr/bin/python3
"""The tool's batch: each command line of the batch answers exactly what it
answers run alone (exit code, standard output, standard error), words with
tabs, line breaks, backslashes or nothing in them included; a failing line
answers its own code and error text and the next line still runs; the batch
exits 1 when a line failed, 0 when none did. A backslash before anything
but "t", "n" or "\\" refuses the whole file with status 2 before any line
runs, as does a file that cannot be read."""
import os
import re
import subprocess
import sys
import tempfile

import sample

LINES = [["fold", "key", "a\tb", "back\\slash", "two\nlines"],
         ["search", "list", "--atlas", sample.ATLAS, "nosuch", "switzerland_ta", "x"],
         ["search", "list", "--atlas", sample.ATLAS, "city", "switzerland_ta", "--page-size", "100", ""],
         ["nosuch"],
         ["fold", "key", "Vaduz"]]


def alone(words):
    done = subprocess.run([sample.TOOL] + words, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8", "replace")


def main():
    failures = []
    batch = sample.batch(*LINES)
    for words, answer in zip(LINES, batch):
        if answer != alone(words):
            failures.append("%r: in the batch %r, alone %r" % (words, answer, alone(words)))
    codes = [code for code, _, _ in batch]
    if codes != [0, 2, 0, 2, 0] or "no list for purpose 'nosuch'" not in batch[1][2]:
        failures.append("codes %s, the failing line's error %r" % (codes, batch[1][2]))
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "lines.txt")
        cases = [("fold\tkey\ta\nfold\tkey\tb\n", 0), ("fold\tkey\ta\nnosuch\n", 1),
                 ("fold\tkey\ta\nfold\tkey\t\\x\n", 2)]
        for text, status in cases:
            with open(path, "w") as f:
                f.write(text)
            done = subprocess.run([sample.TOOL, "batch", path], capture_output=True, text=True)
            ends = re.findall(r"^end \d+$", done.stdout, re.MULTILINE)
            if done.returncode != status or len(ends) != (0 if status == 2 else 2):
                failures.append("batch of %r: status %d, %r" % (text, done.returncode, done.stdout))
        done = subprocess.run([sample.TOOL, "batch", os.path.join(work, "missing")], capture_output=True, text=True)
        if done.returncode != 2 or "cannot read" not in done.stderr:
            failures.append("a missing file: status %d, %r" % (done.returncode, done.stderr))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
