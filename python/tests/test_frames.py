"""Sheets as GeoPandas tables: outlines of named sheets (sheets_frame) and the
sheets of each row of a GeoSeries (sheets_for_geometries), checked against
the grid laid out from the sheets' sizes and tried by GEOS."""

import numpy as np
import pandas as pd
import pytest

import sheetpick
from grid_reference import SIZES, met, overlapped

gpd = pytest.importorskip("geopandas")
from shapely.geometry import LineString, Point, Polygon, box  # noqa: E402

# Sheets with their south-west corner, worked by hand from the grid.
OUTLINES = [("N-37", 52, 36), ("N-37-4", 55 + 2 / 3, 37.5), ("N-37-4-В-а-4", 55.75, 37.5625),
            ("I-56-75 (Ю.П.)", -34.0, 151.0), ("N-37-4-(180-и)", 55.75, 37.59375 + 2 * 0.03125 / 3)]


def test_outlines_are_the_grids_rectangles():
    frame = sheetpick.sheets_frame([name for name, _, _ in OUTLINES])
    assert isinstance(frame, gpd.GeoDataFrame) and frame.crs.to_epsg() == 4284
    assert frame["name"].tolist() == [name for name, _, _ in OUTLINES]
    assert frame["southern"].tolist() == [False, False, False, True, False]
    for (name, south, west), scale, outline in zip(OUTLINES, frame["scale"], frame.geometry):
        high, wide = SIZES[scale]
        # The sheet model's outline: a vertex every minute along each edge.
        minutes = 2 * np.ceil(high * 60 - 1e-9) + 2 * np.ceil(wide * 60 - 1e-9)
        assert len(outline.exterior.coords) == minutes + 1, name
        assert outline.symmetric_difference(box(west, south, west + wide, south + high)).area \
            < 1e-12, name
        assert outline.exterior.is_ccw
    # Without the mark, and a single name.
    assert sheetpick.sheets_frame(["I-56-75 (ЮП)"], south_mark=False)["name"][0] == "I-56-75"
    assert sheetpick.frame("N-37")["scale"].tolist() == [1_000_000]
    with pytest.raises(ValueError):
        sheetpick.sheets_frame(["X-1"])


def test_densified_edges_keep_the_rectangle():
    plain = box(36, 52, 42, 56)
    drawn = sheetpick.sheets_frame(["N-37"]).geometry[0]
    dense = sheetpick.sheets_frame(["N-37"], densify=0.5).geometry[0]
    # By default a vertex every minute: 6 degrees wide and 4 high.
    assert len(drawn.exterior.coords) == 2 * (360 + 240) + 1
    assert drawn.symmetric_difference(plain).area < 1e-12
    # 6 degrees wide and 4 high in steps of 0.5: 12 + 8 + 12 + 8 vertices.
    assert len(dense.exterior.coords) == 41
    assert dense.symmetric_difference(plain).area < 1e-12
    steps = np.hypot(*np.diff(np.asarray(dense.exterior.coords), axis=0).T)
    assert steps.max() <= 0.5 + 1e-12
    with pytest.raises(ValueError, match="densify"):
        sheetpick.sheets_frame(["N-37"], densify=0)


def test_a_choices_lists_as_a_frame():
    choice = sheetpick.Choice(scales="10k")
    area = box(37.55, 55.72, 37.7, 55.8)
    choice.add_polygon(area)
    frame = sheetpick.sheets_frame(choice.lists()[10_000])
    assert frame.unary_union.contains(area)
    assert set(frame["name"]) == overlapped(area, 10_000)


ROWS = gpd.GeoSeries(
    [Polygon([(37.55, 55.72), (37.7, 55.72), (37.7, 55.8)]),
     LineString([(151.1, -33.9), (151.3, -33.71)]),
     None,
     Point(0.0, 0.0)],
    index=pd.Index([7, 3, 5, 9], name="fid"), crs="EPSG:4284")


def test_sheets_of_each_row_as_geos_finds_them():
    got = sheetpick.sheets_for_geometries(ROWS, "25k")
    assert list(got.columns) == ["row", "name"]
    assert got["row"].drop_duplicates().tolist() == [7, 3, 9]  # none for the empty row
    for row, geometry in ROWS.items():
        names = set(got.loc[got["row"] == row, "name"])
        if geometry is None:
            assert not names
        elif geometry.geom_type == "Polygon":
            assert names == overlapped(geometry, 25_000)
        else:
            assert names == met(geometry, 25_000)
    # In another CRS: the series brings its own.
    wgs = ROWS.iloc[:1].to_crs("EPSG:4326")
    moved = sheetpick.sheets_for_geometries(wgs, "25k")
    assert moved["name"].tolist() == \
        sheetpick.sheets_for_polygon(wgs[7], scales="25k", crs="EPSG:4326")[25_000]
    assert sheetpick.sheets_for_geometries(gpd.GeoSeries(list(wgs), index=wgs.index), "25k",
                                           crs="EPSG:4326").equals(moved)


def test_a_bad_row_is_named():
    bad = gpd.GeoSeries([Point(0, 0), Polygon([(0, 0), (1, 1), (1, 0), (0, 1)])],
                        index=["a", "b"])
    with pytest.raises(ValueError, match="row 'b'"):
        sheetpick.sheets_for_geometries(bad, "1M")


def test_rows_of_geometries_in_another_datum_with_bad_rows_coerced():
    # Two good rows in WGS 84, one outside every transformation's area of use,
    # one empty, one missing: the others are chosen, the bad one says why.
    series = gpd.GeoSeries([Point(37.62, 55.75), box(-60, -60, -59, -59), Point(),
                            None, LineString([(30.3, 59.9), (30.4, 59.95)])],
                           index=[10, 11, 12, 13, 14], crs="EPSG:4326")
    with pytest.raises(ValueError, match="row 11: .*area of use"):
        sheetpick.sheets_for_geometries(series, "1M")
    table, reasons = sheetpick.sheets_for_geometries(series, "1M", errors="coerce", reasons=True)
    assert table["row"].tolist() == [10, 14] and table["name"].tolist() == ["N-37", "O-36"]
    assert reasons.index.tolist() == [10, 11, 12, 13, 14] and reasons.name == "reason"
    assert [r is None for r in reasons] == [True, False, True, True, True]
    assert "area of use" in reasons[11]
    assert sheetpick.sheets_for_geometries(series, "1M", errors="coerce").equals(table)
    # The sheets' datum named as every other entry takes it.
    wgs84 = sheetpick.sheets_for_geometries(series.iloc[[0]], "1M", sheets_crs="EPSG:4326")
    assert wgs84["name"].tolist() == ["N-37"]
    with pytest.raises(ValueError, match="reasons=True"):
        sheetpick.sheets_for_geometries(series, "1M", reasons=True)
    with pytest.raises(ValueError, match="errors"):
        sheetpick.sheets_for_geometries(series, "1M", errors="skip")


def one_row_at_a_time(series, scale, **options):
    """The sheets of each row as a Choice of that row alone chooses them."""
    denominator = sheetpick.SCALES[sheetpick.scale_index(scale)]
    rows, names = [], []
    for row, geometry in zip(series.index, series):
        if geometry is None:
            continue
        choice = sheetpick.Choice("plane", [denominator],
                                  sheets_crs=options.get("sheets_crs"))
        choice.add_geometry(geometry, crs=series.crs)
        found = choice.lists(south_mark=options.get("south_mark", True))[denominator]
        rows += [row] * len(found)
        names += found
    return rows, names


@pytest.mark.parametrize("scale", ["1M", "100k", "10k", "2k"])
@pytest.mark.parametrize("crs", ["EPSG:4284", "EPSG:4326"])
def test_rows_of_points_are_the_sheets_a_choice_of_each_gives(scale, crs):
    # Points inside sheets, on their edges and corners, on the equator, the
    # poles and the 180th meridian, missing and empty ones, among a line.
    rng = np.random.default_rng(len(scale))
    # (WGS 84 only over SK-42's area of use, which the transformations cover.)
    points = [Point(x, y) for x, y in zip(rng.uniform(-180, 180, 300), rng.uniform(-89, 89, 300))]
    if crs != "EPSG:4284":
        points = [Point(x, y) for x, y in zip(rng.uniform(20, 170, 300), rng.uniform(42, 80, 300))]
    points += [Point(x, y) for x, y in zip(rng.uniform(37, 37.02, 100), rng.uniform(55, 55.02, 100))]
    points += [Point(36, 52), Point(37.5, 55.75), Point(37.62, 55.75, 140),
               Point(float("nan"), 55), Point(), None, LineString([(30.3, 59.9), (30.4, 59.95)])]
    if crs == "EPSG:4284":
        points += [Point(180, 0), Point(-180, -4), Point(0, 0), Point(6, 88), Point(30, 90),
                   Point(30, -90)]
    series = gpd.GeoSeries(points, index=np.arange(len(points)) * 2 + 5, crs=crs)
    near = series.iloc[300:407]
    for part, options in ((series, {}), (series, {"south_mark": False}),
                          (near, {"sheets_crs": "EPSG:4326"})):
        table = sheetpick.sheets_for_geometries(part, scale, **options)
        rows, names = one_row_at_a_time(part, scale, **options)
        assert table["row"].tolist() == rows and table["name"].tolist() == names, options
    only_points = series.iloc[:400]
    table = sheetpick.sheets_for_geometries(only_points, scale)
    assert table["name"].tolist() == one_row_at_a_time(only_points, scale)[1]
    assert table["row"].dtype == only_points.index.dtype
