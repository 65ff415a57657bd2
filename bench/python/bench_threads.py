#!/usr/bin/python3
"""Times sheet_of at 1:10 000 called from several Python threads at once
against one thread, over the globe (nearly every point on a sheet of its
own), on wall time: the calls scale only as far as they run without the GIL.

    cmake --build build --target sheetpick_python_core
    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_threads.py

Options: --points N per call (default 2 000 000), --threads T (default 4),
--repeats R (best of R, default 5). Each thread keeps its result, so that
freeing millions of strs is not timed. The threads' names are checked
against one thread's.
"""

import argparse
import os
import sys
import threading
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "build", "python"))
import sheetpick  # noqa: E402


def wall(threads, call):
    """Wall time of `threads` threads each making `call()`, and the results."""
    results = [None] * threads

    def work(k):
        results[k] = call()

    workers = [threading.Thread(target=work, args=(k,)) for k in range(threads)]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return time.perf_counter() - start, results


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, default=2_000_000)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    rng = np.random.default_rng(20261215)
    lat = rng.uniform(-89.9, 89.9, args.points)
    lon = rng.uniform(-180.0, 180.0, args.points)
    print("sheet_of at 1:10 000 over the globe, %d points a call, best of %d, wall time"
          % (args.points, args.repeats))
    for label, kw in (("str objects (the default)", {}), ('dtype="U"', {"dtype": "U"})):
        def call():
            return sheetpick.sheet_of(lat, lon, "10k", **kw)
        one = min(wall(1, call)[0] for _ in range(args.repeats))
        many, results = float("inf"), None
        for _ in range(args.repeats):
            results = None
            seconds, results = wall(args.threads, call)
            many = min(many, seconds)
        alone = call()
        if any(r.tolist() != alone.tolist() for r in results):
            print("%s: a thread's names differ from one thread's" % label, file=sys.stderr)
            return 1
        print("  %-26s 1 thread %.3f s, %d threads %.3f s for %d x the work: %.2f x"
              % (label, one, args.threads, many, args.threads, args.threads * one / many))
    return 0


if __name__ == "__main__":
    sys.exit(main())
