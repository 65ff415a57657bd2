#!/usr/bin/python3
"""Times sheetpick.sheet_of at 1:10 000 over random points, against the plain
integer reference program (reference.cpp) on the same points, in one run.

    cmake --build build --target sheetpick_python_core sheetpick_reference
    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_sheet_of.py

Options: --points N (default 10 000 000), --reference PATH (default
build/bin/sheetpick_reference), --repeats R (best of R, default 3). Both
sides run pinned to one core when the system allows it, and are compared on
processor time, which other work on a shared machine disturbs far less than
wall time (both are printed). The points are drawn
with a fixed seed over the globe; the reference's names are checked against
sheet_of's, so the two did the same work.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "build", "python"))
import sheetpick  # noqa: E402

PURE_PYTHON_PEER = 40_000  # points a second, the pure-Python library users pick today


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, default=10_000_000)
    parser.add_argument("--reference", default=os.path.join(ROOT, "build", "bin",
                                                             "sheetpick_reference"))
    parser.add_argument("--repeats", type=int, default=3)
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

    rng = np.random.default_rng(20261215)
    n = args.points
    lat = rng.uniform(-89.9, 89.9, n)
    lon = rng.uniform(-180.0, 180.0, n)

    with tempfile.TemporaryDirectory() as work:
        points = os.path.join(work, "points.f64")
        names = os.path.join(work, "names.bin")
        np.column_stack([lat, lon]).tofile(points)
        out = subprocess.run([args.reference, points, names, str(args.repeats)], check=True,
                             capture_output=True, text=True).stdout.split()
        reference_cpu, reference_wall = float(out[0]), float(out[1])
        reference_names = np.fromfile(names, dtype="S16")

    def timed(**options):
        """Best processor and wall time of sheet_of at 1:10 000, and its result."""
        best, best_wall, result = float("inf"), float("inf"), None
        for _ in range(args.repeats):
            result = None  # the last result's strings are freed outside the timing
            cpu_start, start = time.process_time(), time.perf_counter()
            # Without the southern mark, as the reference writes the names.
            result = sheetpick.sheet_of(lat, lon, "10k", south_mark=False, **options)
            cpu, wall = time.process_time() - cpu_start, time.perf_counter() - start
            if cpu < best:
                best, best_wall = cpu, wall
        return best, best_wall, result

    fixed_cpu, fixed_wall, fixed = timed(dtype="U")
    fixed = fixed[:1000].tolist()
    best, best_wall, tagged = timed()
    assert fixed == tagged[:1000].tolist()
    check = np.random.default_rng(1).integers(0, n, size=min(n, 200_000))
    wrong = [int(i) for i in check
             if reference_names[i].decode("cp1251") != tagged[i]]
    if wrong:
        i = wrong[0]
        print("the reference and sheet_of differ at %d of %d checked points, first at %d "
              "(%.9f, %.9f): %s and %s" % (len(wrong), len(check), i, lat[i], lon[i],
                                          reference_names[i].decode("cp1251"), tagged[i]),
              file=sys.stderr)
        return 1

    reference_rate = n / reference_cpu
    print("sheet_of at 1:10 000 over %d random points, %s, best of %d; rates on processor "
          "time (wall time beside it)" % (n, pinned, args.repeats))
    rows = [("sheet_of, str objects (the default)", best, best_wall),
            ('sheet_of, dtype="U" (fixed-width NumPy)', fixed_cpu, fixed_wall),
            ("plain integer reference (C++)", reference_cpu, reference_wall)]
    for label, cpu, wall in rows:
        print("  %-40s %7.3f s (wall %7.3f s) %11.0f points/s" % (label, cpu, wall, n / cpu))
    for label, cpu, _ in rows[:2]:
        print("  %-40s %.2f of the reference, %4.0f x the pure-Python peer's %d points/s"
              % (label.split(",")[1].strip() + ":", reference_cpu / cpu, n / cpu / PURE_PYTHON_PEER,
                 PURE_PYTHON_PEER))
    print("  names agree with the reference on %d sampled points" % len(check))
    return 0


if __name__ == "__main__":
    sys.exit(main())
