"""sheets_for_polygon: the sheets whose inside overlaps an area's inside,
checked against GEOS (through Shapely) sheet by sheet."""

import numpy as np
import pytest

import sheetpick

shapely = pytest.importorskip("shapely.geometry")


def geos_cover(area, scale, around):
    """Names of the sheets of `scale` inside the 1:100 000 sheets `around`
    whose rectangle overlaps `area` with a positive area, by GEOS."""
    chosen = []
    for big in around:
        for name in sheetpick.children(big, scale):
            south, west, north, east = sheetpick.bounds(name)
            if shapely.box(west, south, east, north).intersection(area).area > 0:
                chosen.append(name)
    return sorted(chosen)


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_random_polygons_match_geos(seed):
    rng = np.random.default_rng(seed)
    # A star-shaped polygon inside N-37-4 (55d40'..56d, 37d30'..38d), with a hole.
    angles = np.sort(rng.uniform(0, 2 * np.pi, 12))
    radius = rng.uniform(0.03, 0.09, 12)
    outer = [(37.75 + 2 * r * np.cos(a), 55.83 + r * np.sin(a)) for a, r in zip(angles, radius)]
    hole = [(37.75 + 0.02 * np.cos(a), 55.83 + 0.01 * np.sin(a)) for a in np.linspace(0, 6, 7)]
    area = shapely.Polygon(outer, [hole])
    assert area.is_valid
    got = sheetpick.sheets_for_polygon(area, ["50k", "10k"])
    for scale in (50_000, 10_000):
        assert sorted(got[scale]) == geos_cover(area, scale, ["N-37-4"])


def test_edges_that_only_touch_choose_nothing_beyond():
    south, west, north, east = sheetpick.bounds("N-37-4-В-а-4")
    sheet = shapely.box(west, south, east, north)
    assert sheetpick.sheets_for_polygon(sheet, "10k") == {10_000: ["N-37-4-В-а-4"]}
    fine = sheetpick.sheets_for_polygon(sheet, 2000)[2000]
    assert sorted(fine) == sorted(sheetpick.children("N-37-4-В-а-4", 2000)) and len(fine) == 36


def test_rings_lat_first_and_bad_input():
    ring = [(55.7, 37.5), (55.7, 37.8), (55.9, 37.8), (55.9, 37.5)]
    flipped = shapely.Polygon([(lon, lat) for lat, lon in ring])
    assert sheetpick.sheets_for_polygon([ring], "25k") == sheetpick.sheets_for_polygon(flipped, "25k")
    with pytest.raises(ValueError, match="not valid"):
        sheetpick.sheets_for_polygon(shapely.Polygon([(0, 0), (1, 1), (1, 0), (0, 1)]), "1M")
    with pytest.raises(ValueError, match="not a LineString|Polygon"):
        sheetpick.sheets_for_polygon(shapely.LineString([(0, 0), (1, 1)]), "1M")
    with pytest.raises(ValueError):
        sheetpick.sheets_for_polygon([[(95, 0), (95, 1), (96, 1)]], "1M")


def test_invalid_rings_are_refused():
    bow_tie = [(0, 0), (1, 1), (0, 1), (1, 0)]
    with pytest.raises(ValueError, match="not valid"):
        sheetpick.sheets_for_polygon([bow_tie], "1M")
