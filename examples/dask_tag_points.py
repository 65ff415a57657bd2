#!/usr/bin/python3
"""Tags every point of CSV files with its 1:10 000 sheet on a Dask cluster,
and writes the tagged rows to a folder.

    dask_tag_points.py INPUT [INPUT ...] OUTPUT_FOLDER [--errors coerce]

INPUT is a CSV file, a folder of them (its *.csv files) or a glob
("points/*.csv"). Each file has a header with a latitude and a longitude
column in decimal degrees of SK-42 ("lat" and "lon" unless --lat/--lon say
otherwise; --crs EPSG:4326 for GPS degrees). Each file is cut into blocks of
about --blocksize bytes (default 32MB) at line ends, one Dask task per
block, so that one large file keeps every worker busy and a worker holds a
chunk's worth of memory, not a file's. A task reads its block, its
rows in chunks of 100 000, every value as the text it is, sheetpick.sheet_of
tags each chunk as a whole (in C++, with the GIL released), and the rows are
written back as they were read to OUTPUT_FOLDER/part-N.csv, in the order of
the files and their blocks, with a new column "sheet_10k" (empty where a
coordinate is missing). A row is one line (no line break inside a quoted
value).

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
import io
import os
import re
import sys
import time

FILE_COLUMN = "__sheetpick_file__"
# Blocks are cut at a line end found within this many bytes past their
# nominal start (a longer line is read whole into the block before).
LINE_SEARCH = 1 << 16


class BadRow(ValueError):
    """A value that stopped the run, with its file and line."""


def _numbers(frame, name, reasons):
    """A column as float64, and a reason for each text that is not a number."""
    import numpy as np
    import pandas as pd

    column = frame[name]
    if column.dtype.kind == "f":
        return column.to_numpy(dtype="float64")
    value = pd.to_numeric(column, errors="coerce")
    bad = value.isna() & column.notna() & (column.astype(str).str.strip() != "")
    for i in np.flatnonzero(bad.to_numpy()):
        reasons[i] = reasons[i] or "%s %r is not a number" % (name, column.iloc[i])
    return value.to_numpy(dtype="float64")


def tag_partition(frame, lat, lon, scale, crs, column, coerce, first_line=2):
    """One partition (a block of a file, or a whole file) with its sheet
    column added, and a reason column with coerce; runs on a worker. The
    coordinates may come as numbers or as text. ``first_line`` is the line
    of the file the partition's first row is on (the header is line 1), or
    a function that counts it, called only for a bad row."""
    import numpy as np
    import pandas as pd

    import sheetpick

    if not isinstance(frame.index, pd.RangeIndex) or frame.index.start != 0:
        frame = frame.reset_index(drop=True)
    reasons = np.full(len(frame), None, dtype=object)
    numbers = [_numbers(frame, name, reasons) for name in (lat, lon)]
    sheets, why = sheetpick.sheet_of(numbers[0], numbers[1], scale, crs=crs,
                                     errors="coerce", reasons=True)
    for i in np.flatnonzero(pd.notna(why)):
        # The row is named by its file and line instead of its position.
        reasons[i] = reasons[i] or re.sub(r",? at index \d+", "", why[i])
    sheets[pd.notna(reasons)] = None
    if not coerce:
        found = np.flatnonzero(pd.notna(reasons))
        if len(found):
            i = found[0]
            line = first_line() if callable(first_line) else first_line
            where = frame[FILE_COLUMN].iloc[i] if FILE_COLUMN in frame else "input"
            raise BadRow("%s, line %d: %s" % (where, line + i, reasons[i]))
    del numbers, why
    if FILE_COLUMN in frame:
        frame = frame.drop(columns=[FILE_COLUMN])
    frame[column] = sheets
    if coerce:
        frame[column + "_reason"] = reasons
    return frame


def header_of(path):
    """The first line of a file, its end included."""
    with open(path, "rb") as f:
        header = f.readline()
    if not header.strip():
        raise ValueError("%s has no header line" % path)
    return header


def blocks_of(path, blocksize):
    """(start, end) byte ranges of the rows of a file, each about blocksize
    bytes and ending at a line end; the header line is before the first."""
    size = os.path.getsize(path)
    starts = [len(header_of(path))]
    with open(path, "rb") as f:
        at = starts[0] + blocksize
        while at < size:
            f.seek(at)
            f.readline()  # on to the next line end
            at = f.tell()
            if at >= size:
                break
            starts.append(at)
            at += blocksize
    return [(start, end) for start, end in zip(starts, starts[1:] + [size]) if end > start]


def lines_before(path, offset):
    """The number of the line that starts at byte offset (1 for the first)."""
    count = 1
    with open(path, "rb") as f:
        left = offset
        while left > 0:
            chunk = f.read(min(left, 1 << 24))
            if not chunk:
                break
            count += chunk.count(b"\n")
            left -= len(chunk)
    return count


def one_value(value, count):
    """The same value for every row, held once."""
    import numpy as np
    import pandas as pd

    return pd.Categorical.from_codes(np.zeros(count, dtype="int8"), [value])


# Rows tagged and written at a time within a block, so that a worker holds
# one such chunk's text and names, whatever the block's size.
CHUNK_ROWS = 100_000


class BlockReader(io.RawIOBase):
    """The bytes of a file from start to end, read as a file."""

    def __init__(self, path, start, end):
        super().__init__()
        self.file = open(path, "rb")
        self.file.seek(start)
        self.left = end - start

    def readable(self):
        return True

    def readinto(self, buffer):
        data = self.file.read(min(len(buffer), self.left))
        buffer[:len(data)] = data
        self.left -= len(data)
        return len(data)

    def close(self):
        self.file.close()
        super().close()


def tag_block(path, start, end, lat, lon, scale, crs, column, coerce, out):
    """Reads, tags and writes one block (a task), CHUNK_ROWS rows at a time,
    every value as the text it is, so that the rows are written back as
    they were read; the number of its rows."""
    import pandas as pd

    columns = list(pd.read_csv(io.BytesIO(header_of(path)), dtype=str).columns)
    name = os.path.basename(path)
    scratch = out + ".part"
    rows = 0
    with io.BufferedReader(BlockReader(path, start, end), 1 << 20) as block:
        chunks = pd.read_csv(block, header=None, names=columns, dtype=str,
                             keep_default_na=False, chunksize=CHUNK_ROWS)
        for number, chunk in enumerate(chunks):
            chunk[FILE_COLUMN] = one_value(name, len(chunk))
            done = rows
            tagged = tag_partition(chunk, lat, lon, scale, crs, column, coerce,
                                   first_line=lambda: lines_before(path, start) + done)
            tagged.to_csv(scratch, index=False, header=number == 0,
                          mode="w" if number == 0 else "a")
            rows += len(tagged)
    if rows == 0:
        pd.DataFrame(columns=columns + [column] + ([column + "_reason"] if coerce else [])
                     ).to_csv(scratch, index=False)
    os.replace(scratch, out)  # whole or not there
    return rows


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
        if name.startswith("part-") and (name.endswith(".csv") or name.endswith(".csv.part")):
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
    parser.add_argument("--blocksize", default="32MB",
                        help="bytes of a file per task, such as 32MB or 100kB (default 32MB)")
    parser.add_argument("--overwrite", action="store_true",
                        help="replace part-*.csv files that OUTPUT_FOLDER already holds")
    args = parser.parse_args(argv)

    import sheetpick
    from dask.utils import parse_bytes

    try:
        sheetpick.scale_index(args.scale)
    except (TypeError, ValueError) as e:
        parser.error("--scale: %s" % e)
    try:
        blocksize = parse_bytes(args.blocksize)
    except (TypeError, ValueError):
        blocksize = 0
    if blocksize <= 0:
        parser.error("--blocksize: %r is not a size such as 32MB" % args.blocksize)
    column = args.column or "sheet_" + args.scale.replace(":", "").replace(" ", "")
    try:
        files = input_files(args.input)
    except FileNotFoundError as e:
        parser.error(str(e))
    import pandas as pd
    for path in files:
        try:
            columns = pd.read_csv(io.BytesIO(header_of(path)), dtype=str).columns
        except (OSError, ValueError) as e:
            parser.error("%s: %s" % (path, e))
        for name in (args.lat, args.lon):
            if name not in columns:
                parser.error("no column %r in %s (columns: %s)" % (
                    name, path, ", ".join(columns)))

    # Files of an earlier run with more partitions would be taken for ours.
    if os.path.isdir(args.output):
        old = sorted(f for f in os.listdir(args.output)
                     if f.startswith("part-") and f.endswith(".csv"))
        if old and not args.overwrite:
            parser.error("%s already holds %s; choose an empty folder or --overwrite"
                         % (args.output, ", ".join(old[:3]) + (" ..." if len(old) > 3 else "")))
        remove_parts(args.output)

    import dask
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
        os.makedirs(args.output, exist_ok=True)
        blocks = [(path, start, end) for path in files for start, end in blocks_of(path, blocksize)]
        tasks = [dask.delayed(tag_block, pure=False)(
                     path, start, end, args.lat, args.lon, args.scale, args.crs, column,
                     args.errors == "coerce", os.path.join(args.output, "part-%d.csv" % n))
                 for n, (path, start, end) in enumerate(blocks)]
        start = time.perf_counter()
        print("dask: tagging %d partitions of %d files" % (len(tasks), len(files)),
              file=sys.stderr)
        # Every part's write is waited for, failed or not, before anything is
        # removed: a part still being written after a failure would be left.
        futures = client.compute(tasks)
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
        rows = sum(f.result() for f in futures)
        print("dask: wrote %d rows in %d files to %s in %.1f s"
              % (rows, len(futures), args.output, time.perf_counter() - start), file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
