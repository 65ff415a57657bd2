#!/usr/bin/python3
"""Tags every point of a folder of CSV files with its 1:10 000 sheet on a Dask
cluster, and writes the tagged rows to another folder.

    dask_tag_points.py INPUT_FOLDER OUTPUT_FOLDER [--scheduler ADDRESS]

Each CSV file has a header with a latitude and a longitude column in decimal
degrees ("lat" and "lon" unless --lat/--lon say otherwise). Dask reads them
in partitions, sheetpick.sheet_of tags each partition as a whole (in C++, with
the GIL released), and every partition is written back as
OUTPUT_FOLDER/part-N.csv with a new column "sheet_10k" (empty where a
coordinate is missing). A coordinate out of range stops the run with
sheet_of's message, which gives the value and its place in the partition.

By default the work runs on a LocalCluster of worker processes on this
machine (--workers, default the number of cores). With --scheduler ADDRESS
(such as tcp://10.0.0.5:8786) it runs on an existing cluster instead: every
worker needs the sheetpick package installed and must see INPUT_FOLDER and
OUTPUT_FOLDER at the same paths (a shared file system, or URLs that Dask
reads, such as s3://bucket/points/).
"""

import argparse
import os
import sys
import time


def tag_partition(frame, lat, lon, scale, column):
    """One partition with its sheet column added (runs on a worker)."""
    import sheetpick

    sheets = sheetpick.sheet_of(frame[lat].to_numpy(dtype="float64"),
                                frame[lon].to_numpy(dtype="float64"), scale)
    return frame.assign(**{column: sheets})


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[2:]))
    parser.add_argument("input", help="folder of CSV files (or a Dask URL of one)")
    parser.add_argument("output", help="folder that receives part-N.csv files")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="address of a running Dask scheduler, e.g. tcp://10.0.0.5:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: cores)")
    parser.add_argument("--lat", default="lat", help='latitude column (default "lat")')
    parser.add_argument("--lon", default="lon", help='longitude column (default "lon")')
    parser.add_argument("--scale", default="10k", help='scale, as sheetpick takes it (default "10k")')
    parser.add_argument("--column", default="sheet_10k", help='new column (default "sheet_10k")')
    parser.add_argument("--blocksize", default="64MB",
                        help="bytes of CSV per partition (default 64MB)")
    parser.add_argument("--overwrite", action="store_true",
                        help="replace part-*.csv files that OUTPUT_FOLDER already holds")
    args = parser.parse_args(argv)

    # Files of an earlier run with more partitions would be taken for ours.
    if "://" not in args.output and os.path.isdir(args.output):
        old = sorted(f for f in os.listdir(args.output)
                     if f.startswith("part-") and f.endswith(".csv"))
        if old and not args.overwrite:
            parser.error("%s already holds %s; choose an empty folder or --overwrite"
                         % (args.output, ", ".join(old[:3]) + (" ..." if len(old) > 3 else "")))
        for name in old:
            os.remove(os.path.join(args.output, name))

    import dask.dataframe as dd
    import pandas as pd
    from dask.distributed import Client, LocalCluster

    import sheetpick

    sheetpick.scale_index(args.scale)  # a bad scale fails here, not on every worker
    pattern = args.input if "*" in args.input else os.path.join(args.input, "*.csv")
    if "://" not in pattern:
        import glob

        if not glob.glob(pattern):
            parser.error("no CSV files match %s" % pattern)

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
        frame = dd.read_csv(pattern, blocksize=args.blocksize,
                            dtype={args.lat: "float64", args.lon: "float64"})
        for name in (args.lat, args.lon):
            if name not in frame.columns:
                parser.error("no column %r in %s (columns: %s)"
                             % (name, pattern, ", ".join(frame.columns)))
        meta = frame._meta.assign(**{args.column: pd.Series(dtype=object)})
        tagged = frame.map_partitions(tag_partition, args.lat, args.lon, args.scale,
                                      args.column, meta=meta)
        if "://" not in args.output:
            os.makedirs(args.output, exist_ok=True)
        start = time.perf_counter()
        print("dask: tagging %d partitions of %s" % (frame.npartitions, pattern), file=sys.stderr)
        try:
            files = tagged.to_csv(os.path.join(args.output, "part-*.csv"), index=False)
        except ValueError as e:  # a coordinate sheet_of refused, as a worker reported it
            print("%s: %s" % (parser.prog, e), file=sys.stderr)
            return 1
        print("dask: wrote %d files to %s in %.1f s"
              % (len(files), args.output, time.perf_counter() - start), file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
