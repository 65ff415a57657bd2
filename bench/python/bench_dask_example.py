#!/usr/bin/python3
"""Memory and time of examples/dask_tag_points.py on one large CSV file,
against a bare program doing the same job in one process (pandas reading the
file 100 000 rows at a time as text, sheet_of tagging each chunk, the rows
written back), all in one run on the same file; the tagged rows of both are
checked byte for byte.

    cmake --build build --target sheetpick_python_core
    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_dask_example.py

Options: --rows N (default 6 000 000, about 170 MB), --workers W (default 4),
--blocksize (default 32MB). The peak resident memory of every worker
process is sampled from /proc every 0.1 s; the bare program's is its own
peak (getrusage). The points are drawn with a fixed seed over a large region,
so that nearly every point has a 1:10 000 sheet of its own (the most names
to hold).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXAMPLE = os.path.join(ROOT, "examples", "dask_tag_points.py")

# The bare program: one process, no Dask, the same output rows.
BARE = r"""
import sys
import pandas as pd
import sheetpick
source, target = sys.argv[1:3]
with open(target, "w", newline="") as out:
    for number, chunk in enumerate(pd.read_csv(source, dtype=str, keep_default_na=False,
                                               chunksize=100_000)):
        lat = pd.to_numeric(chunk["lat"], errors="coerce").to_numpy("float64")
        lon = pd.to_numeric(chunk["lon"], errors="coerce").to_numpy("float64")
        chunk["sheet_10k"] = sheetpick.sheet_of(lat, lon, "10k")
        chunk.to_csv(out, index=False, header=number == 0)
import resource
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, file=sys.stderr)
"""


def workers_peak(pid, peak):
    """The larger of peak and the resident memory (kB) of every process under pid."""
    import psutil  # Dask's own dependency

    try:
        children = psutil.Process(pid).children(recursive=True)
    except psutil.Error:
        return peak
    for child in children:
        try:
            peak = max(peak, child.memory_info().rss // 1024)
        except psutil.Error:
            pass
    return peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=6_000_000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--blocksize", default="32MB")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        import pandas as pd
        rng = np.random.default_rng(1)
        source = os.path.join(folder, "points.csv")
        pd.DataFrame({"id": np.arange(args.rows),
                      "lat": rng.uniform(41, 70, args.rows),
                      "lon": rng.uniform(20, 180, args.rows)}).to_csv(
            source, index=False, float_format="%.6f")
        size = os.path.getsize(source)

        start = time.perf_counter()
        bare = subprocess.run([sys.executable, "-c", BARE, source, os.path.join(folder, "bare.csv")],
                              capture_output=True, text=True, check=True)
        bare_seconds = time.perf_counter() - start
        bare_peak = int(bare.stderr.split()[-1])

        out = os.path.join(folder, "out")
        start = time.perf_counter()
        run = subprocess.Popen([sys.executable, EXAMPLE, source, out, "--workers",
                                str(args.workers), "--blocksize", args.blocksize],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        peak = 0
        while run.poll() is None:
            peak = workers_peak(run.pid, peak)
            time.sleep(0.1)
        example_seconds = time.perf_counter() - start
        if run.returncode != 0:
            sys.exit("the example failed: " + run.stderr.read())
        parts = sorted(os.listdir(out), key=lambda name: int(name[5:-4]))
        with open(os.path.join(folder, "bare.csv"), "rb") as f:
            expected = f.read()
        got = b""
        for number, name in enumerate(parts):
            with open(os.path.join(out, name), "rb") as f:
                text = f.read()
            got += text if number == 0 else text.split(b"\n", 1)[1]
        if got != expected:
            sys.exit("the example's rows differ from the bare program's")

    print("file: %d rows, %.0f MB; %d workers, blocks of %s, %d parts"
          % (args.rows, size / 1e6, args.workers, args.blocksize, len(parts)))
    print("bare program (one process): %.1f s, peak %.0f MB" % (bare_seconds, bare_peak / 1024))
    print("example (Dask):             %.1f s, peak worker %.0f MB" % (example_seconds, peak / 1024))
    print("ratios example/bare: time %.2f, memory per worker %.2f"
          % (example_seconds / bare_seconds, peak / bare_peak))


if __name__ == "__main__":
    main()
