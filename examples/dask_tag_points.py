#!/usr/bin/python3
"""Tags every point of CSV files with its 1:10 000 sheet on a Dask cluster,
and writes the tagged rows to a folder.

    dask_tag_points.py INPUT [INPUT ...] OUTPUT_FOLDER [--errors coerce]

INPUT is a CSV file, a folder of them (its *.csv files) or a glob
("points/*.csv"). Each file has a header with a latitude and a longitude
column in decimal degrees of SK-42 ("lat" and "lon" unless --lat/--lon say
otherwise; --crs EPSG:4326 for GPS degrees). Dask reads each file as one
partition, sheetpick.sheet_of tags it as a whole (in C++, with the GIL
released), and every partition is written back as OUTPUT_FOLDER/part-N.csv
with a new column "sheet_10k" (empty where a coordinate is missing).

A bad value (text where a number belongs, a latitude beyond the pole, a
position the transformation refuses) stops the run with its file, its line
and what is wrong ("b.csv, line 150001: latitude 123.5 is outside
-90.0..90.0 degrees"), and the part files of the run are removed. With
--errors coerce such rows are kept instead: their sheet is empty and the
column "sheet_10k_reason" says why, and the run finishes.

By default the work runs on a LocalCluster of worker processes on this
machine (--workers, default the number of cores). With --scheduler ADDRESS
(such as tcp://10.0.0.5:8786) it runs on an existing cluster instead: every
worker needs the sheetpick package installed and must see the input and
output at the same paths. Dask retries the partitions of a worker that dies.
"""

import argparse
import glob
import os
import re
import sys
import time

FILE_COLUMN = "__sheetpick_file__"


class BadRow(ValueError):
    """A value that stopped the run, with its file and line."""


def tag_partition(frame, lat, lon, scale, crs, column, coerce):
    """One partition (one whole file) with its sheet column added, and a
    reason column with coerce; runs on a worker. Line numbers count the
    header as line 1 and one line per row."""
    import numpy as np
    import pandas as pd

    import sheetpick

    frame = frame.reset_index(drop=True)
    reasons = np.full(len(frame), None, dtype=object)
    numbers = []
    for name in (lat, lon):
        text = frame[name]
        value = pd.to_numeric(text, errors="coerce")
        bad = value.isna() & text.notna() & (text.astype(str).str.strip() != "")
        for i in np.flatnonzero(bad.to_numpy()):
            reasons[i] = reasons[i] or "%s %r is not a number" % (name, text.iloc[i])
        numbers.append(value.to_numpy(dtype="float64"))
    sheets, why = sheetpick.sheet_of(numbers[0], numbers[1], scale, crs=crs,
                                     errors="coerce", reasons=True)
    for i in np.flatnonzero(pd.notna(why)):
        reasons[i] = reasons[i] or re.sub(r" at index \d+", "", why[i])
    sheets[pd.notna(reasons)] = None
    if not coerce:
        found = np.flatnonzero(pd.notna(reasons))
        if len(found):
            i = found[0]
            raise BadRow("%s, line %d: %s" % (frame[FILE_COLUMN].iloc[i], i + 2, reasons[i]))
    frame = frame.drop(columns=[FILE_COLUMN]).assign(**{column: sheets})
    if coerce:
        frame[column + "_reason"] = reasons
    return frame


def input_files(inputs):
    """The CSV files of files, folders and globs, in order, each once."""
    files = []
    for given in inputs:
        if os.path.isdir(given):
            found = sorted(glob.glob(os.path.join(given, "*.csv")))
        elif any(c in given for c in "*?["):
            found = sorted(glob.glob(given))
        else:
            found = [given] if os.path.isfile(given) else []
        if not found:
            raise FileNotFoundError("no CSV files at %s" % given)
        files.extend(f for f in found if f not in files)
    return files


def remove_parts(folder):
    for name in os.listdir(folder):
        if name.startswith("part-") and name.endswith(".csv"):
            os.remove(os.path.join(folder, name))


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[2:]))
    parser.add_argument("input", nargs="+", help="CSV file, folder of CSV files, or glob")
    parser.add_argument("output", help="folder that receives part-N.csv files")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="address of a running Dask scheduler, e.g. tcp://10.0.0.5:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: cores)")
    parser.add_argument("--lat", default="lat", help='latitude column (default "lat")')
    parser.add_argument("--lon", default="lon", help='longitude column (default "lon")')
    parser.add_argument("--crs", help="CRS of the coordinates (default SK-42, EPSG:4284)")
    parser.add_argument("--scale", default="10k", help='scale, as sheetpick takes it (default "10k")')
    parser.add_argument("--column", help='new column (default "sheet_" and the scale)')
    parser.add_argument("--errors", choices=("raise", "coerce"), default="raise",
                        help="stop at a bad value (raise, the default), or tag its row "
                             "with an empty sheet and a reason (coerce)")
    parser.add_argument("--overwrite", action="store_true",
                        help="replace part-*.csv files that OUTPUT_FOLDER already holds")
    args = parser.parse_args(argv)

    import sheetpick

    try:
        sheetpick.scale_index(args.scale)
    except (TypeError, ValueError) as e:
        parser.error("--scale: %s" % e)
    column = args.column or "sheet_" + args.scale.replace(":", "").replace(" ", "")
    try:
        files = input_files(args.input)
    except FileNotFoundError as e:
        parser.error(str(e))

    # Files of an earlier run with more partitions would be taken for ours.
    if os.path.isdir(args.output):
        old = sorted(f for f in os.listdir(args.output)
                     if f.startswith("part-") and f.endswith(".csv"))
        if old and not args.overwrite:
            parser.error("%s already holds %s; choose an empty folder or --overwrite"
                         % (args.output, ", ".join(old[:3]) + (" ..." if len(old) > 3 else "")))
        remove_parts(args.output)

    import dask.dataframe as dd
    import pandas as pd
    from dask.distributed import Client, LocalCluster, wait

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        print("dask: %d workers at %s" % (len(client.scheduler_info()["workers"]),
                                          client.scheduler.address), file=sys.stderr)
        frame = dd.read_csv(files, blocksize=None, dtype=str, keep_default_na=False,
                            include_path_column=FILE_COLUMN)
        for name in (args.lat, args.lon):
            if name not in frame.columns:
                parser.error("no column %r in %s (columns: %s)" % (
                    name, ", ".join(files), ", ".join(c for c in frame.columns
                                                      if c != FILE_COLUMN)))
        meta = frame._meta.drop(columns=[FILE_COLUMN]).assign(**{column: pd.Series(dtype=object)})
        if args.errors == "coerce":
            meta[column + "_reason"] = pd.Series(dtype=object)
        tagged = frame.map_partitions(tag_partition, args.lat, args.lon, args.scale, args.crs,
                                      column, args.errors == "coerce", meta=meta)
        os.makedirs(args.output, exist_ok=True)
        start = time.perf_counter()
        print("dask: tagging %d partitions of %d files" % (frame.npartitions, len(files)),
              file=sys.stderr)
        # Every part's write is waited for, failed or not, before anything is
        # removed: a part still being written after a failure would be left.
        futures = client.compute(tagged.to_csv(os.path.join(args.output, "part-*.csv"),
                                               index=False, compute=False))
        wait(futures)
        failed = [f for f in futures if f.status != "finished"]
        if failed:  # a bad value, a lost cluster: no half-written output
            remove_parts(args.output)
            try:
                failed[0].result()
            except Exception as e:
                print("%s: %s" % (parser.prog, e), file=sys.stderr)
            else:
                print("%s: a part was not written" % parser.prog, file=sys.stderr)
            return 1
        written = [f.result() for f in futures]
        print("dask: wrote %d files to %s in %.1f s"
              % (len(written), args.output, time.perf_counter() - start), file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
