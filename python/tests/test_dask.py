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


def test_a_bad_coordinate_stops_the_run_with_its_value(tmp_path, root):
    source = tmp_path / "points"
    source.mkdir()
    (source / "a.csv").write_text("lat,lon\n10,10\n95.5,10\n")
    script = os.path.join(root, "examples", "dask_tag_points.py")
    run = subprocess.run([sys.executable, script, str(source), str(tmp_path / "out"),
                          "--workers", "1"], capture_output=True, text=True, timeout=600)
    assert run.returncode == 1
    assert "latitude 95.5 at index 1 is outside -90.0..90.0 degrees" in run.stderr
    assert "Traceback" not in run.stderr
    missing = subprocess.run([sys.executable, script, str(tmp_path / "none"), str(tmp_path / "o")],
                             capture_output=True, text=True, timeout=600)
    assert missing.returncode == 2 and "no CSV files match" in missing.stderr
