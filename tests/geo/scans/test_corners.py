"""The frame's corners found in drawn scans: a few here (the 200-scan run is
bench/georef/corners.sh); a corner that cannot be seen is refused by name."""

import os
import subprocess
import sys

import cv2

sys.path.insert(0, os.path.dirname(__file__))
import corner_run  # noqa: E402
import scanmaker  # noqa: E402

CLI = corner_run.CLI


def test_corners_found_within_two_pixels_or_refused(tmp_path):
    found, refused, wrong, worst, _ = corner_run.run(8, 100, str(tmp_path))
    assert wrong == []
    assert found >= 6, (found, refused)


def test_a_corner_torn_off_is_named_and_nothing_placed(tmp_path):
    path, truth, facts = scanmaker.make_scan("N-37-4", str(tmp_path / "100k--n37-004"), 5)
    scan = cv2.imread(path)
    x, y = truth[1]
    scan[: int(y) + 150, int(x) - 150:] = (235, 235, 235)  # the north-east corner gone
    cv2.imwrite(path, scan)
    out = tmp_path / "out.tif"
    run = subprocess.run([CLI, "--georef", path, "--output-file", str(out), "--quiet"],
                         capture_output=True, text=True)
    assert run.returncode == 1
    assert "north-east corner" in run.stderr and "--corners" in run.stderr, run.stderr
    assert "north-west corner" not in run.stderr
    assert not out.exists()
    assert [p.name for p in tmp_path.iterdir() if p.name.startswith(".")] == []
