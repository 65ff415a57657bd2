#!/usr/bin/python3
"""Times sheetpick.sheet_of at 1:10 000 against the plain integer reference
program (reference.cpp) and a pure-Python peer (pure_python_peer.py), all in
one run on the same points, and categorical=True against the default str output.

    cmake --build build --target sheetpick_python_core sheetpick_reference
    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_sheet_of.py

Options: --points N (default 10 000 000), --reference PATH (default
build/bin/sheetpick_reference), --repeats R (best of R, default 3), --peer-points
M (points the pure-Python peer is timed on, default 300 000), --calls C (one
call per point, default 300 000). Everything runs pinned to one core when the
system allows it, and is compared on processor time, which other work on a
shared machine disturbs far less than wall time (both are printed).

Two sets of points, each drawn with a fixed seed: over the globe (nearly
every point on a sheet of its own) and over a region of 2 x 3 degrees (about
2 300 sheets, each named by thousands of points, as a survey's data is). The
reference's and the peer's names are checked against sheet_of's, so all did
the same work.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import timeit

import numpy as np
import pandas as pd

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "build", "python"))
import sheetpick  # noqa: E402
from pure_python_peer import sheet_of_10k  # noqa: E402


def best_of(repeats, work):
    """Best processor time of `work` over `repeats` runs, its wall time, and
    its last result."""
    best, best_wall, result = float("inf"), float("inf"), None
    for _ in range(repeats):
        result = None  # the last result is freed outside the timing
        cpu_start, start = time.process_time(), time.perf_counter()
        result = work()
        cpu, wall = time.process_time() - cpu_start, time.perf_counter() - start
        if cpu < best:
            best, best_wall = cpu, wall
    return best, best_wall, result


def reference(program, lat, lon, repeats):
    """The reference's best processor and wall time, and its names."""
    with tempfile.TemporaryDirectory() as work:
        points, names = os.path.join(work, "points.f64"), os.path.join(work, "names.bin")
        np.column_stack([lat, lon]).tofile(points)
        out = subprocess.run([program, points, names, str(repeats)], check=True,
                             capture_output=True, text=True).stdout.split()
        return float(out[0]), float(out[1]), np.fromfile(names, dtype="S16")


def one_set(title, lat, lon, args):
    """Times and checks one set of points; False if the names disagree."""
    n = len(lat)
    ref_cpu, ref_wall, ref_names = reference(args.reference, lat, lon, args.repeats)
    # Without the southern mark, as the reference and the peer write names.
    fixed_cpu, fixed_wall, fixed = best_of(args.repeats, lambda: sheetpick.sheet_of(
        lat, lon, "10k", south_mark=False, dtype="U"))
    str_cpu, str_wall, tagged = best_of(args.repeats, lambda: sheetpick.sheet_of(
        lat, lon, "10k", south_mark=False))
    cat_cpu, cat_wall, coded = best_of(args.repeats, lambda: sheetpick.sheet_of(
        lat, lon, "10k", south_mark=False, categorical=True))
    m = min(n, args.peer_points)
    peer_lat, peer_lon = lat[:m].tolist(), lon[:m].tolist()
    peer_cpu, peer_wall, peer = best_of(1, lambda: [sheet_of_10k(a, b)
                                                     for a, b in zip(peer_lat, peer_lon)])
    check = np.random.default_rng(1).integers(0, n, size=min(n, 200_000))
    wrong = [int(i) for i in check if ref_names[i].decode("cp1251") != tagged[i]]
    wrong += [i for i in range(m) if peer[i] != tagged[i]]
    head = min(n, 1_000_000)
    if not coded[:head].equals(pd.Categorical(tagged[:head], categories=coded.categories)):
        wrong.append(int(np.flatnonzero(np.asarray(coded[:head], dtype=object)
                                        != tagged[:head])[0]))
    if wrong or fixed[:1000].tolist() != tagged[:1000].tolist():
        i = wrong[0] if wrong else 0
        print("names differ, first at %d (%.9f, %.9f): reference %s, peer %s, sheet_of %s"
              % (i, lat[i], lon[i], ref_names[i].decode("cp1251"),
                 peer[i] if i < m else "-", tagged[i]), file=sys.stderr)
        return False
    distinct = len(set(tagged[:min(n, 1_000_000)].tolist()))
    print("%s: %d points (%d distinct sheets among the first %d)"
          % (title, n, distinct, min(n, 1_000_000)))
    rows = [("sheet_of, str objects (the default)", str_cpu, str_wall, n),
            ('sheet_of, dtype="U" (fixed-width NumPy)', fixed_cpu, fixed_wall, n),
            ("sheet_of, categorical=True", cat_cpu, cat_wall, n),
            ("plain integer reference (C++)", ref_cpu, ref_wall, n),
            ("pure-Python peer (%d points)" % m, peer_cpu, peer_wall, m)]
    for label, cpu, wall, count in rows:
        print("  %-42s %7.3f s (wall %7.3f s) %11.0f points/s" % (label, cpu, wall, count / cpu))
    peer_rate, ref_rate = m / peer_cpu, n / ref_cpu
    for label, cpu, _, _ in rows[:2]:
        print("  %-42s %.2f x the reference's time, %.0f x the peer's rate"
              % (label.split(",")[1].strip() + ":", ref_rate / (n / cpu), n / cpu / peer_rate))
    print('  str path: %.2f x the time of dtype="U"' % (str_cpu / fixed_cpu))
    print("  categorical=True: %.2f x the time of the str path" % (cat_cpu / str_cpu))
    return True


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, default=10_000_000)
    parser.add_argument("--reference", default=os.path.join(ROOT, "build", "bin",
                                                             "sheetpick_reference"))
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--peer-points", type=int, default=300_000)
    parser.add_argument("--calls", type=int, default=300_000)
    args = parser.parse_args()
    if not os.access(args.reference, os.X_OK):
        print("no reference program at %s: cmake --build build --target sheetpick_reference"
              % args.reference, file=sys.stderr)
        return 2
    try:
        os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
        pinned = "pinned to one core"
    except (AttributeError, OSError):
        pinned = "not pinned"
    print("sheet_of at 1:10 000, %s, best of %d; rates on processor time (wall time beside it)"
          % (pinned, args.repeats))

    rng = np.random.default_rng(20261215)
    n = args.points
    sets = [("over the globe", rng.uniform(-89.9, 89.9, n), rng.uniform(-180.0, 180.0, n)),
            ("over 2 x 3 degrees near Moscow", rng.uniform(54.5, 56.5, n),
             rng.uniform(36.0, 39.0, n))]
    for title, lat, lon in sets:
        if not one_set(title, lat, lon, args):
            return 1

    # One call per point, as a loop over rows calls it.
    points = list(zip(sets[1][1][:args.calls].tolist(), sets[1][2][:args.calls].tolist()))
    sheet_of = sheetpick.sheet_of

    def calls():
        for a, b in points:
            sheet_of(a, b, "10k")

    def peer_calls():
        for a, b in points:
            sheet_of_10k(a, b)

    one = min(timeit.repeat(calls, number=1, repeat=args.repeats, timer=time.process_time))
    peer = min(timeit.repeat(peer_calls, number=1, repeat=args.repeats, timer=time.process_time))
    print("one call per point, %d calls: sheet_of(lat, lon, \"10k\") %.2f us a call, "
          "the pure-Python peer %.2f us" % (len(points), one / len(points) * 1e6,
                                             peer / len(points) * 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
