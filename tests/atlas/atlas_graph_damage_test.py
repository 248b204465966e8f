#!/usr/bin/python3
"""A damaged road graph never crashes, hangs or misroutes: the sample's
graph.bin with 1-3 bytes XORed at places drawn by python's
random.Random(seed), and for each seed `route plan --items` Vaduz-Malbun
(manoeuvres included) in a fresh process, within 30 s and a memory limit.
Every answer is "route: no route" (status 1) with exactly one WRN, naming
graph.bin, or a route (status 0, no WRN) whose first and last items are
the undamaged route's; never a signal, a sanitizer report or a time-out.

Seeds 0-199 change three bytes each, seeds 200-259 one or two. While the
sample's graph.bin is the one these seeds were first drawn over (its
SHA-256 below), seeds 2 (a path that ends short of the destination), 64 (a
predecessor ring) and 164 (a junction list past the entries, met by the
manoeuvres) must answer "no route"."""
import concurrent.futures
import hashlib
import os
import random
import re
import resource
import subprocess
import sys
import tempfile

import sample

SEEDS = range(260)
KNOWN_FAULTS = (2, 64, 164)
KNOWN_GRAPH = "bc871980cd26c622a0981c4d8b35fb39b2baf833b46f81c2179dbb63b6a61671"
TIME_OUT = 30
MEMORY_MB = 1024
WORKERS = 4


def changes(seed, size):
    """[(offset, mask)] of the seed's damage."""
    rng = random.Random(seed)
    count = 3 if seed < 200 else 1 + seed % 2
    return [(rng.randrange(size), rng.randrange(1, 256)) for _ in range(count)]


def damaged(whole, seed):
    data = bytearray(whole)
    for at, mask in changes(seed, len(data)):
        data[at] ^= mask
    return bytes(data)


def worker_atlas(work, index):
    """A copy of the sample whose files link to the sample's, but for
    graph.bin (written per seed) and the two documents naming the folder."""
    copy = os.path.join(work, "atlas%d" % index)
    for folder, _, files in os.walk(sample.SAMPLE):
        target = os.path.join(copy, os.path.relpath(folder, sample.SAMPLE))
        os.makedirs(target, exist_ok=True)
        for name in files:
            source = os.path.join(folder, name)
            if name in ("atlas.xml", "dbs_config.xml"):
                with open(source) as f:
                    text = f.read().replace(sample.SAMPLE, copy)
                with open(os.path.join(target, name), "w") as f:
                    f.write(text)
            elif name != "graph.bin":
                os.symlink(source, os.path.join(target, name))
    return copy


def sanitized():
    with open(sample.TOOL, "rb") as f:
        return b"__asan_init" in f.read()


def limit_memory():
    limit = MEMORY_MB << 20
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def plan(atlas, asan):
    """(status, stdout, stderr) of route plan on the atlas; status None on
    a time-out."""
    env = dict(os.environ, ASAN_OPTIONS="hard_rss_limit_mb=%d:detect_leaks=1" % MEMORY_MB)
    try:
        done = subprocess.run([sample.TOOL, "route", "plan", "--atlas", os.path.join(atlas, "atlas.xml"), "--style",
                               os.path.join(atlas, "style.xml"), "--items", "Vaduz", "Malbun"],
                              capture_output=True, text=True, errors="replace", timeout=TIME_OUT, env=env,
                              preexec_fn=None if asan else limit_memory)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return done.returncode, done.stdout, done.stderr


def end_items(stdout):
    items = re.findall(r"^item \d+ \d+ (\S+) ", stdout, re.M)
    return (items[0], items[-1]) if items else None


def verdict(seed, answer, graph, whole_route):
    """None when the answer is sound, else what is wrong."""
    status, stdout, stderr = answer
    if status is None:
        return "time-out"
    warnings = [line for line in stderr.splitlines() if line.startswith("WRN ")]
    if "Sanitizer" in stderr or "runtime error" in stderr or status not in (0, 1):
        return "status %d: %s" % (status, stderr[-600:])
    if status == 1:
        if "route: no route\n" not in stdout or len(warnings) != 1 or graph not in warnings[0]:
            return "refused without one WRN naming graph.bin: %r %r" % (stdout, warnings)
        return None
    if warnings or end_items(stdout) != whole_route:
        return "a route %r with %r, undamaged %r" % (end_items(stdout), warnings, whole_route)
    return None


def sweep(work, whole, index, seeds, asan, whole_route):
    """{seed: (answer, fault or None)} of the seeds, run in turn on the
    worker's own copy."""
    atlas = worker_atlas(work, index)
    graph = os.path.join(atlas, "liechtenstein", "graph.bin")
    out = {}
    for seed in seeds:
        with open(graph, "wb") as f:
            f.write(damaged(whole, seed))
        answer = plan(atlas, asan)
        out[seed] = (answer, verdict(seed, answer, graph, whole_route))
    return out


def main():
    with open(os.path.join(sample.SAMPLE, "liechtenstein", "graph.bin"), "rb") as f:
        whole = f.read()
    asan = sanitized()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        atlas = worker_atlas(work, WORKERS)
        with open(os.path.join(atlas, "liechtenstein", "graph.bin"), "wb") as f:
            f.write(whole)
        status, stdout, stderr = plan(atlas, asan)
        whole_route = end_items(stdout)
        if status != 0 or whole_route is None:
            print("the undamaged route: status %s, %r" % (status, stderr))
            return 1
        results = {}
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            jobs = [pool.submit(sweep, work, whole, i, list(SEEDS)[i::WORKERS], asan, whole_route)
                    for i in range(WORKERS)]
            for job in jobs:
                results.update(job.result())
    for seed in SEEDS:
        (status, stdout, _), fault = results[seed]
        if fault:
            failures.append("seed %d %r: %s" % (seed, changes(seed, len(whole)), fault))
    if hashlib.sha256(whole).hexdigest() == KNOWN_GRAPH:
        for seed in KNOWN_FAULTS:
            (status, stdout, _), _ = results[seed]
            if status != 1:
                failures.append("seed %d: status %s, %r" % (seed, status, stdout))
    else:
        print("graph.bin is not the one seeds %r were drawn over: their faults are not asserted" % (KNOWN_FAULTS,))
    refused = sum(1 for (answer, _) in results.values() if answer[0] == 1)
    print("%d seeds: %d refused, %d routed" % (len(results), refused, len(results) - refused))
    return sample.report(failures)


if __name__ == "__main__":
    sys.exit(main())
