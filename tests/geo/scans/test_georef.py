"""Scans placed from given corners: where the frame lands (against PROJ's
cs2cs), nothing outside the outline, and two neighbours meeting pixel for
pixel. The scans are drawn by scanmaker.py."""

import json
import os
import subprocess
import sys

import cv2
import numpy as np
import pytest
from osgeo import gdal

sys.path.insert(0, os.path.dirname(__file__))
import scanmaker  # noqa: E402

CLI = os.environ.get("SHEETPICK_CLI", "sheetpick-cli")
gdal.UseExceptions()


def cs2cs(epsg, points):
    """Degrees (lon, lat) of SK-42 into the zone, through PROJ's own tool."""
    text = "".join("%.12f %.12f\n" % (lat, lon) for lon, lat in points)
    out = subprocess.run(["cs2cs", "-f", "%.6f", "EPSG:4284", "EPSG:%d" % epsg], input=text,
                         capture_output=True, text=True, check=True).stdout
    # EPSG:284xx is northing first.
    return [(float(l.split()[1]), float(l.split()[0])) for l in out.splitlines()]


def georef(scan, output, corners, *extra):
    text = " ".join("%.4f,%.4f" % tuple(c) for c in corners)
    run = subprocess.run([CLI, "--georef", scan, "--corners", text, "--output-file", output,
                          "--quiet", *extra], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return run.stdout


def to_pixel(gt, x, y):
    return ((x - gt[0]) / gt[1], (y - gt[3]) / gt[5])


def line_through(gray, along_x, start, stop, guess, half=6):
    """The centre of a thin dark line near `guess(t)`, fitted over
    `start`..`stop` along it; where the minute strip's bars or a crossing
    line make the ink wider than the line, that place is left out."""
    points = []
    for t in range(int(start), int(stop)):
        lo, hi = int(round(guess(t) - half)), int(round(guess(t) + half)) + 1
        profile = gray[lo:hi, t] if along_x else gray[t, lo:hi]
        ink = np.clip(200.0 - profile, 0, None)
        if ink.sum() < 100 or (ink > 60).sum() > 7:
            continue
        points.append((t + 0.5, lo + (ink * (np.arange(len(ink)) + 0.5)).sum() / ink.sum()))
    pts = np.array(points)
    keep = np.ones(len(pts), bool)
    for _ in range(3):  # content touching the line left out
        slope, offset = np.polyfit(pts[keep, 0], pts[keep, 1], 1)
        keep = np.abs(pts[:, 1] - (slope * pts[:, 0] + offset)) < 0.6
    assert keep.sum() > 40, "too little of the frame's line to measure"
    return slope, offset


@pytest.fixture(scope="module")
def scans(tmp_path_factory):
    folder = tmp_path_factory.mktemp("scans")
    made = {}
    for name, seed in (("N-37-4", 11), ("N-37-5", 12)):
        stem = str(folder / scanmaker.collection_file_name(name))
        made[name] = scanmaker.make_scan(name, stem, seed)
    return folder, made


def test_frame_corners_land_on_the_sheet_corners(scans):
    folder, made = scans
    path, truth, facts = made["N-37-4"]
    out = str(folder / "collar.tif")
    georef(path, out, truth, "--keep-collar", "--compress", "DEFLATE")
    ds = gdal.Open(out)
    gt = ds.GetGeoTransform()
    rgb = np.dstack([ds.GetRasterBand(b).ReadAsArray() for b in (1, 2, 3)])
    # Black ink only: the frame is black, the map's colours are not.
    gray = rgb.max(axis=2).astype(np.float64)
    w, e, s, n = facts["west"], facts["east"], facts["south"], facts["north"]
    corners = [(w, n), (e, n), (e, s), (w, s)]
    expected = cs2cs(facts["epsg"], corners)
    # Where the edges run from each corner: points 4' along them.
    step = 4 / 60
    along_x = cs2cs(facts["epsg"], [(lon + (step if k in (0, 3) else -step), lat)
                                    for k, (lon, lat) in enumerate(corners)])
    along_y = cs2cs(facts["epsg"], [(lon, lat + (-step if k in (0, 1) else step))
                                    for k, (lon, lat) in enumerate(corners)])
    for k, (x, y) in enumerate(expected):
        px, py = to_pixel(gt, x, y)
        hx, hy = to_pixel(gt, *along_x[k])
        vx, vy = to_pixel(gt, *along_y[k])
        # The frame's two lines inside the corner, fitted, crossed.
        xs = sorted((px + (hx - px) * 0.02, hx))
        ys = sorted((py + (vy - py) * 0.02, vy))
        a, b = line_through(gray, True, xs[0], xs[1], lambda t: py + (hy - py) * (t - px) / (hx - px))
        c, d = line_through(gray, False, ys[0], ys[1], lambda t: px + (vx - px) * (t - py) / (vy - py))
        cy = (a * d + b) / (1 - a * c)
        cx = c * cy + d
        assert abs(cx - px) < 1 and abs(cy - py) < 1, (k, cx, cy, px, py)


def test_nothing_outside_the_outline(scans):
    folder, made = scans
    path, truth, facts = made["N-37-4"]
    out = str(folder / "cut.tif")
    georef(path, out, truth)
    ds = gdal.Open(out)
    assert ds.GetDriver().ShortName == "GTiff"
    assert ds.GetMetadataItem("LAYOUT", "IMAGE_STRUCTURE") == "COG"
    gt = ds.GetGeoTransform()
    mask = ds.GetRasterBand(1).GetMaskBand().ReadAsArray()
    # The outline from PROJ, a vertex every minute, drawn by OpenCV on the
    # output's grid; pixels within a pixel of it may go either way.
    w, e, s, n = facts["west"], facts["east"], facts["south"], facts["north"]
    ring = []
    steps = 60
    for (a, b) in (((w, s), (e, s)), ((e, s), (e, n)), ((e, n), (w, n)), ((w, n), (w, s))):
        ring += [(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps) for i in range(steps)]
    pixels = np.array([to_pixel(gt, x, y) for x, y in cs2cs(facts["epsg"], ring)]) - 0.5
    inside = np.zeros(mask.shape, np.uint8)
    cv2.fillPoly(inside, [np.round(pixels * 256).astype(np.int32)], 255, cv2.LINE_8, 8)
    kernel = np.ones((3, 3), np.uint8)
    surely_in = cv2.erode(inside, kernel)
    surely_out = cv2.dilate(inside, kernel) == 0
    assert (mask[surely_out] == 0).all()
    assert (mask[surely_in > 0] == 255).all()
    assert surely_out.sum() > 0 and (surely_in > 0).sum() > 0.9 * mask.size * 0.9


def test_two_neighbours_meet_with_no_gap_and_no_overlap(scans):
    folder, made = scans
    outs = []
    for name in ("N-37-4", "N-37-5"):
        path, truth, facts = made[name]
        out = str(folder / (name + ".tif"))
        georef(path, out, truth, "--resolution", "10")
        outs.append(out)
    # The common edge is 38 degrees east, from 55 40' to 56 00'.
    ds = [gdal.Open(o) for o in outs]
    gts = [d.GetGeoTransform() for d in ds]
    assert gts[0][1] == gts[1][1] == 10
    left = min(g[0] for g in gts)
    top = max(g[3] for g in gts)
    width = int(round((max(g[0] + g[1] * d.RasterXSize for g, d in zip(gts, ds)) - left) / 10))
    height = int(round((top - min(g[3] + g[5] * d.RasterYSize for g, d in zip(gts, ds))) / 10))
    masks = []
    for g, d in zip(gts, ds):
        ox, oy = (g[0] - left) / 10, (top - g[3]) / 10
        assert ox == int(ox) and oy == int(oy), "the two grids are not aligned"
        m = np.zeros((height, width), np.uint8)
        m[int(oy):int(oy) + d.RasterYSize, int(ox):int(ox) + d.RasterXSize] = \
            d.GetRasterBand(1).GetMaskBand().ReadAsArray()
        masks.append(m > 0)
    (x0, y_top), (_, y_bottom) = cs2cs(28407, [(38, 56), (38, 55 + 40 / 60)])
    rows = range(int((top - y_top) / 10) + 2, int((top - y_bottom) / 10) - 2)
    cx = (x0 - left) / 10
    for r in rows:
        band = slice(int(cx) - 40, int(cx) + 40)
        a, b = masks[0][r, band], masks[1][r, band]
        assert not (a & b).any(), "row %d: both sheets cover a pixel" % r
        assert (a | b).all(), "row %d: a pixel between the sheets is covered by neither" % r
    # The mosaic of the two, corners found in the scans: every pixel along
    # the edge shown, nothing outside the two sheets.
    mosaic_folder = folder / "mosaic"
    mosaic_folder.mkdir()
    vrt = str(mosaic_folder / "mosaic.vrt")
    run = subprocess.run([CLI, "--georef", made["N-37-4"][0], made["N-37-5"][0], "--quiet",
                          "--output-file", vrt], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    mosaic = gdal.Open(vrt)
    alpha = mosaic.GetRasterBand(mosaic.RasterCount)
    assert alpha.GetColorInterpretation() == gdal.GCI_AlphaBand
    alpha = alpha.ReadAsArray()
    mgt = mosaic.GetGeoTransform()
    step = mgt[1]
    (mx, _), = [to_pixel(mgt, x0, (y_top + y_bottom) / 2)]
    for y in np.linspace(y_bottom + 5 * step, y_top - 5 * step, 50):
        _, row = to_pixel(mgt, x0, y)
        assert (alpha[int(row), int(mx) - 20:int(mx) + 20] == 255).all(), "mosaic at %.0f" % y
    corner_x, corner_y = cs2cs(28407, [(37.5, 56)])[0]
    px, py = to_pixel(mgt, corner_x, corner_y)
    assert alpha[int(py) - 5, int(px) - 5] == 0 and alpha[int(py) + 5, int(px) + 5] == 255


def test_missing_sheets_twice_scanned_and_unreadable_names(tmp_path):
    scans = tmp_path / "scans"
    scans.mkdir()
    for name in ("n37-004.tif", "100k--n37-005.jpg", "N-37-005.tif", "notes-scan.tif", "list.txt"):
        (scans / name).write_bytes(b"")
    wanted = tmp_path / "wanted.txt"
    # The sheets of an area as the tool lists them, a scale heading first.
    wanted.write_text("1 : 100 000\nN-37-4\nN-37-5\nN-37-6\n\nN-37-16\n", encoding="utf-8")
    run = subprocess.run([CLI, "--georef", str(scans), "--missing", str(wanted)],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    lines = [l.split("\t") for l in run.stdout.splitlines()]
    assert lines[0] == ["missing", "N-37-6"] and lines[1] == ["missing", "N-37-16"]
    assert lines[2][:2] == ["twice", "N-37-5"]
    assert lines[3][0] == "unreadable" and lines[3][1].endswith("notes-scan.tif")
    assert len(lines) == 4  # list.txt is no scan
