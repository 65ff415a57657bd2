"""The core's choice seen from Python across the equator and the 180th
meridian: southern sheets are their own, every one of the nine scales, names
written with or without the southern mark, sheets as issued. Checked against
hand-derived sheets and against GEOS (through Shapely) cell by cell, with
the cells laid out here from the grid's sizes."""

import numpy as np
import pytest

import sheetpick
from grid_reference import SIZES, met, overlapped
from sheetpick import Choice, sheets, sheets_for_polygon, sheets_for_route, sheets_for_segment

shapely = pytest.importorskip("shapely.geometry")

def test_a_segment_across_the_equator_chooses_both_sides():
    # 100k sheets are 20' by 30': the segment runs through A-37's bottom row
    # (135, 136) and the south's top row, the 123 to its south-west.
    got = sheets_for_segment(-0.5, 37.1, 0.5, 37.9, scales="100k")[100_000]
    assert sorted(got) == sorted(["A-37-124", "A-37-135", "A-37-136", "A-37-123 (Ю.П.)",
                                  "A-37-135 (Ю.П.)", "A-37-136 (Ю.П.)"])
    plain = sheets_for_segment(-0.5, 37.1, 0.5, 37.9, scales="100k", south_mark=False)[100_000]
    assert sorted(plain) == ["A-37-123", "A-37-124", "A-37-135", "A-37-136"]


@pytest.mark.parametrize("scale", list(SIZES))
def test_random_segments_meet_the_sheets_geos_finds(scale):
    # Across the equator, across the 180th meridian (the short way), and
    # anywhere else; each as long as a few sheets.
    rng = np.random.default_rng(scale)
    high, wide = SIZES[scale]
    starts = [(rng.uniform(-high, high), rng.uniform(-170, 170)),
              (rng.uniform(-60, 60), 180 - rng.uniform(0, 2 * wide)),
              (rng.uniform(-80, 80), rng.uniform(-179, 179))]
    for lat, lon in starts:
        lat2 = lat + rng.uniform(-3, 3) * high
        lon2 = lon + rng.uniform(-3, 3) * wide
        got = sheets_for_segment(lat, lon, lat2, lon2 - 360 * (lon2 > 180), scales=scale)
        line = shapely.LineString([(lon, lat), (lon2, lat2)])
        assert sorted(got[scale]) == sorted(met(line, scale)), (lat, lon, lat2, lon2)


def test_routes_across_the_equator_and_the_180th_meridian():
    route = [(-1.3, 178.9), (0.7, 179.6), (1.9, -179.2), (-0.4, -178.1)]
    got = sheets_for_route(route, scales=["1M", "200k", "25k"])
    unwrapped = shapely.LineString([(lon % 360, lat) for lat, lon in route])
    for scale in (1_000_000, 200_000, 25_000):
        assert sorted(got[scale]) == sorted(met(unwrapped, scale))
    assert got[1_000_000] == ["A-1", "A-1 (Ю.П.)", "A-60", "A-60 (Ю.П.)"]


def test_polygons_across_the_equator_and_the_180th_meridian():
    rng = np.random.default_rng(4)
    angles = np.sort(rng.uniform(0, 2 * np.pi, 14))
    radius = rng.uniform(0.2, 0.6, 14)
    for lat0, lon0 in ((0.1, 37.5), (-20.0, 179.8)):
        ring = [(lon0 + 1.5 * r * np.cos(a), lat0 + r * np.sin(a)) for a, r in zip(angles, radius)]
        area = shapely.Polygon(ring)
        assert area.is_valid
        # Longitudes run on past 180, so that the ring is valid as GEOS reads it.
        got = sheets_for_polygon(area, ["200k", "50k"])
        for scale in (200_000, 50_000):
            assert sorted(got[scale]) == sorted(overlapped(area, scale)), (lat0, lon0, scale)


def test_names_with_and_without_the_mark():
    # A point on the equator chooses the sheets on both sides of it.
    marked = sheets(0, 37.1, "1M")[1_000_000]
    assert marked == ["A-37", "A-37 (Ю.П.)"]
    assert sheets(0, 37.1, "1M", south_mark=False) == {1_000_000: ["A-37"]}
    assert sheets(-1, 37.1, "1M", south_mark=False) == {1_000_000: ["A-37"]}


def test_every_scale_of_the_nine():
    got = sheets(55.76, 37.61, sheetpick.SCALES)
    assert list(got) == list(sheetpick.SCALES)
    for scale, names in got.items():
        assert names == [sheetpick.sheet_of(55.76, 37.61, scale)]
    fine = Choice(scales="5k,2k")
    fine.add_point(-55.76, 37.61)
    assert fine.lists() == {5000: [sheetpick.sheet_of(-55.76, 37.61, 5000)],
                            2000: [sheetpick.sheet_of(-55.76, 37.61, 2000)]}
    with pytest.raises(ValueError, match="holds the sheets of 1:5000, 1:2000 only"):
        fine.lists("10k")


def test_sheets_as_issued():
    # North of 60 degrees 1:1 000 000 sheets are issued in pairs from an odd
    # zone: P-47 (96..102E) with P-48; in the south the same, marked.
    assert sheets(62, 97, "1M", issued=True) == {1_000_000: ["P-47, 48"]}
    assert sheets(62, 103, "1M", issued=True) == {1_000_000: ["P-47, 48"]}
    assert sheets(-62, 97, "1M", issued=True) == {1_000_000: ["P-47, 48 (Ю.П.)"]}
    assert sheets(-62, 97, "1M", issued=True, south_mark=False) == {1_000_000: ["P-47, 48"]}
    assert sheets(55, 37, "1M", issued=True) == {1_000_000: ["N-37"]}


def test_sheet_records_hold_their_points_in_their_hemisphere():
    choice = Choice(scales=["1M", "10k"])
    points = [(-33.85, 151.2), (33.85, 151.2), (0.0, 37.1), (62.0, 97.0)]
    for lat, lon in points:
        choice.add_point(lat, lon)
    records = choice.sheets()
    for scale, found in records.items():
        assert [r.marked_name for r in found] == choice.lists(scale)[scale]
        for r in found:
            assert r.scale == scale and r.southern == r.marked_name.endswith(" (Ю.П.)")
            assert r.hemisphere == ("S" if r.southern else "N")
            assert sheetpick.bounds(r.marked_name) == (r.south, r.west, r.north, r.east)
            assert (r.north <= 0) if r.southern else (r.south >= 0)
    # Each point lies in a sheet of its own hemisphere; the one on the
    # equator on the edge of one on each side.
    for lat, lon in points:
        holding = [r for r in records[1_000_000]
                   if r.south <= lat <= r.north and r.west <= lon <= r.east]
        assert {r.southern for r in holding} == ({False, True} if lat == 0 else {lat < 0})
    issued = Choice(scales="1M")
    issued.add_point(-62, 97)
    (joined,) = issued.sheets(issued=True)[1_000_000]
    assert joined == ("P-47, 48", "P-47, 48 (Ю.П.)", True, 1_000_000, -64, 96, -60, 108)
