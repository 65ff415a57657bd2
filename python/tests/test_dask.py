"""examples/dask_tag_points.py on a LocalCluster of two worker processes over a
million generated points in four files, every row checked against sheet_of
run in this process."""

import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import sheetpick

pytest.importorskip("dask.dataframe")
pytest.importorskip("distributed")

POINTS = 1_000_000
FILES = 4


def test_dask_tags_every_row_as_one_process_does(tmp_path, root):
    rng = np.random.default_rng(2026)
    lat = np.round(rng.uniform(-89.9, 89.9, POINTS), 6)
    lon = np.round(rng.uniform(-180, 180, POINTS), 6)
    lat[::100_003] = np.nan  # missing coordinates give an empty sheet
    lat[1::7] = np.round(lat[1::7] * 4) / 4  # on parallels of 15', edges of 1:10 000 sheets
    ids = np.arange(POINTS)
    source = tmp_path / "points"
    source.mkdir()
    for part, rows in enumerate(np.array_split(ids, FILES)):
        pd.DataFrame({"id": rows, "lat": lat[rows], "lon": lon[rows]}).to_csv(
            source / ("points-%d.csv" % part), index=False, float_format="%.6f")

    out = tmp_path / "tagged"
    script = os.path.join(root, "examples", "dask_tag_points.py")
    run = subprocess.run([sys.executable, script, str(source), str(out), "--workers", "2"],
                         capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stderr
    assert "2 workers" in run.stderr and "4 partitions" in run.stderr

    parts = sorted(out.glob("part-*.csv"), key=lambda p: int(p.stem.split("-")[1]))
    assert len(parts) == FILES
    tagged = pd.concat([pd.read_csv(p, dtype={"sheet_10k": object}) for p in parts])
    assert tagged["id"].tolist() == ids.tolist()
    # The points as the CSV files hold them, tagged here in one process.
    expected = sheetpick.sheet_of(tagged["lat"].to_numpy(), tagged["lon"].to_numpy(), "10k")
    got = tagged["sheet_10k"].to_numpy()
    missing = pd.isna(got)
    assert missing.tolist() == [s is None for s in expected]
    assert missing.sum() == len(range(0, POINTS, 100_003))
    assert (got[~missing] == expected[~missing]).all()

    # A second run into the same folder refuses to mix its files with these.
    again = subprocess.run([sys.executable, script, str(source), str(out), "--workers", "1"],
                           capture_output=True, text=True, timeout=600)
    assert again.returncode == 2 and "already holds part-0.csv" in again.stderr


def run_script(root, *arguments):
    script = os.path.join(root, "examples", "dask_tag_points.py")
    return subprocess.run([sys.executable, script, *map(str, arguments), "--workers", "1"],
                          capture_output=True, text=True, timeout=600)


def write_inputs(folder):
    """a.csv, good; b.csv with a latitude beyond the pole on line 4 and text
    for a number on line 5."""
    folder.mkdir()
    (folder / "a.csv").write_text("id,lat,lon\n1,55.75,37.62\n2,,37.62\n")
    (folder / "b.csv").write_text("id,lat,lon\n3,-33.85,151.2\n4,0,0\n5,123.5,10\n"
                                  "6,55.75,east\n")


def test_a_bad_value_names_its_file_and_line_and_leaves_nothing(tmp_path, root):
    source = tmp_path / "points"
    write_inputs(source)
    out = tmp_path / "out"
    run = run_script(root, source, out)
    assert run.returncode == 1, run.stderr
    assert "b.csv, line 4: latitude 123.5 is outside -90.0..90.0 degrees" in run.stderr
    assert "Traceback" not in run.stderr
    assert list(out.glob("part-*.csv")) == []


def test_coerce_tags_bad_rows_and_finishes(tmp_path, root):
    source = tmp_path / "points"
    write_inputs(source)
    out = tmp_path / "out"
    run = run_script(root, source / "*.csv", out, "--errors", "coerce", "--scale", "100k")
    assert run.returncode == 0, run.stderr
    tagged = pd.concat([pd.read_csv(p, dtype=object, keep_default_na=False)
                        for p in sorted(out.glob("part-*.csv"))])
    assert tagged["id"].tolist() == ["1", "2", "3", "4", "5", "6"]
    # The sheets worked by hand in test_data_tools.py and test_sheet_of.py.
    assert tagged["sheet_100k"].tolist() == ["N-37-4", "", "I-56-75 (Ю.П.)", "A-31-133", "", ""]
    reasons = tagged["sheet_100k_reason"].tolist()
    assert reasons[:4] == ["", "", "", ""]
    assert reasons[4] == "latitude 123.5 is outside -90.0..90.0 degrees"
    assert reasons[5] == "lon 'east' is not a number"


def test_files_folders_and_globs_and_usage_errors(tmp_path, root):
    source = tmp_path / "points"
    write_inputs(source)
    one = run_script(root, source / "a.csv", tmp_path / "one")
    assert one.returncode == 0, one.stderr
    assert pd.read_csv(tmp_path / "one" / "part-0.csv")["sheet_10k"].tolist()[0] == \
        sheetpick.sheet_of(55.75, 37.62, "10k")
    bad_scale = run_script(root, source / "a.csv", tmp_path / "never", "--scale", "20k")
    assert bad_scale.returncode == 2 and "--scale" in bad_scale.stderr
    assert "Traceback" not in bad_scale.stderr
    missing = run_script(root, tmp_path / "none", tmp_path / "o")
    assert missing.returncode == 2 and "no CSV files at" in missing.stderr


def test_a_killed_worker_loses_no_partition(tmp_path, root):
    """One of two worker processes is killed while partitions are tagged: Dask
    runs its partitions again on the others, and every row comes back."""
    import time

    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    sys.path.insert(0, os.path.join(root, "examples"))
    import dask_tag_points as example

    rng = np.random.default_rng(7)
    frame = pd.DataFrame({"lat": rng.uniform(-80, 80, 40_000).astype(str),
                          "lon": rng.uniform(-180, 180, 40_000).astype(str)})
    frame[example.FILE_COLUMN] = "generated.csv"
    expected = sheetpick.sheet_of(frame["lat"].astype(float), frame["lon"].astype(float),
                                  "10k").tolist()

    def slow(part, *arguments):
        time.sleep(0.3)
        return example.tag_partition(part, *arguments)

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        data = dd.from_pandas(frame, npartitions=16)
        meta = data._meta.drop(columns=[example.FILE_COLUMN]).assign(
            sheet=pd.Series(dtype=object))
        future = client.compute(data.map_partitions(slow, "lat", "lon", "10k", None, "sheet",
                                                    False, meta=meta))
        while not any(client.processing().values()):
            time.sleep(0.05)
        victim = next(iter(cluster.workers.values()))
        victim.process.process.kill()
        tagged = future.result(timeout=300)
    assert tagged["sheet"].tolist() == expected


def test_one_file_is_cut_into_blocks_that_keep_their_lines(tmp_path, root):
    """A single file in blocks of about 64 kB: many partitions, every row
    tagged as one process tags it, a bad value named by its file's line, and
    a refused position's reason without a position or a stray comma."""
    rng = np.random.default_rng(11)
    count = 20_000
    lat = np.round(rng.uniform(-80, 80, count), 5)
    lon = np.round(rng.uniform(-180, 180, count), 5)
    source = tmp_path / "points"
    source.mkdir()
    frame = pd.DataFrame({"id": np.arange(count), "name": ["p%d" % i for i in range(count)],
                          "lat": lat, "lon": lon})
    frame.to_csv(source / "all.csv", index=False)
    out = tmp_path / "out"
    run = run_script(root, source / "all.csv", out, "--blocksize", "64kB")
    assert run.returncode == 0, run.stderr
    parts = sorted(out.glob("part-*.csv"), key=lambda p: int(p.stem.split("-")[1]))
    assert len(parts) >= 8 and "%d partitions of 1 files" % len(parts) in run.stderr
    tagged = pd.concat([pd.read_csv(p, dtype={"name": object, "sheet_10k": object})
                        for p in parts])
    assert tagged["id"].tolist() == list(range(count))
    assert tagged["name"].tolist() == frame["name"].tolist()
    assert (tagged["lat"].to_numpy() == lat).all() and (tagged["lon"].to_numpy() == lon).all()
    assert tagged["sheet_10k"].tolist() == sheetpick.sheet_of(lat, lon, "10k").tolist()

    # Row 15 000 is on line 15 002, in a late block.
    text = (source / "all.csv").read_text().splitlines()
    text[15_001] = "15000,p15000,123.5,10"
    (source / "all.csv").write_text("\n".join(text) + "\n")
    bad = run_script(root, source / "all.csv", tmp_path / "bad", "--blocksize", "64kB")
    assert bad.returncode == 1
    assert "all.csv, line 15002: latitude 123.5 is outside -90.0..90.0 degrees" in bad.stderr
    assert list((tmp_path / "bad").glob("part-*")) == []

    london = tmp_path / "london"
    london.mkdir()
    (london / "l.csv").write_text("id,lat,lon\n1,51.5,-0.1\n")
    refused = run_script(root, london, tmp_path / "l-out", "--crs", "EPSG:4326")
    assert refused.returncode == 1
    assert ("l.csv, line 2: coordinate (latitude 51.5, longitude -0.1 in WGS 84) is outside the "
            "area of use of every transformation from WGS 84 to Pulkovo 1942\n") in refused.stderr
    assert run_script(root, london, tmp_path / "x", "--blocksize", "lots").returncode == 2
