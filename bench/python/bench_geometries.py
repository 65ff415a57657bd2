#!/usr/bin/python3
"""Times sheets_for_geometries on a GeoSeries of points against sheet_of on
the same points as a GeoPandas user calls it, sheet_of(g.y, g.x, crs=g.crs),
at 1:10 000, points over 6 x 10 degrees in WGS 84; wall time, best of R.

    cmake --build build --target sheetpick_python_core
    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_geometries.py

Options: --points N (default 100 000), --repeats R (default 3). The two
give the same names, checked.
"""

import argparse
import os
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "build", "python"))
import sheetpick  # noqa: E402


def best(repeats, work):
    times, result = [], None
    for _ in range(repeats):
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
    return min(times), result


def main() -> int:
    import geopandas as gpd

    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, default=100_000)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    rng = np.random.default_rng(20261215)
    g = gpd.GeoSeries(gpd.points_from_xy(rng.uniform(30, 40, args.points),
                                         rng.uniform(50, 56, args.points)), crs="EPSG:4326")
    lat, lon = g.y.to_numpy(), g.x.to_numpy()
    table_s, table = best(args.repeats, lambda: sheetpick.sheets_for_geometries(g, "10k"))
    user_s, names = best(args.repeats, lambda: sheetpick.sheet_of(g.y, g.x, "10k", crs=g.crs))
    bare_s, _ = best(args.repeats, lambda: sheetpick.sheet_of(lat, lon, "10k", crs="EPSG:4326"))
    if table["name"].tolist() != names.tolist() or table["row"].tolist() != list(g.index):
        print("sheets_for_geometries and sheet_of differ", file=sys.stderr)
        return 1
    print("%d points, 1:10 000, WGS 84, best of %d (wall time)" % (args.points, args.repeats))
    print("  sheets_for_geometries(g)            %.3f s" % table_s)
    print("  sheet_of(g.y, g.x, crs=g.crs)       %.3f s  (ratio %.2f)" % (user_s, table_s / user_s))
    print("  sheet_of on arrays taken beforehand %.3f s  (ratio %.2f)" % (bare_s, table_s / bare_s))
    return 0


if __name__ == "__main__":
    sys.exit(main())
