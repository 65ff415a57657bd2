"""Degrees given as doubles at the sheets' edges: a double that is the
nearest one to a grid line stands for that line, so the edges bounds() gives
name their own sheet again, whichever scale and hemisphere, by every entry
that takes degrees."""

import random
from fractions import Fraction

import numpy as np
import pytest

import sheetpick

# A sheet's own corner: south-west in the north; in the south, where the
# grid is mirrored from the equator, north-west.


def own_corner(name):
    south, west, north, _ = sheetpick.bounds(name)
    return (north if sheetpick.sheet(name).southern else south), west


def seeded_sheets(scale, count, seed):
    rng = random.Random(seed)
    names = []
    while len(names) < count:
        name = sheetpick.sheet_of(rng.uniform(-87.9, 87.9), rng.uniform(-180, 180), scale)
        if sheetpick.bounds(name)[2] != 0.0:  # a southern row A sheet's corner is the equator
            names.append(name)
    return names


def test_the_reported_corner():
    south, west, _, _ = sheetpick.bounds("R-36-XXI")
    assert south * 3600 != 249600  # the plain product falls short of the edge
    assert sheetpick.sheet_of(south, west, "200k") == "R-36-XXI"
    assert sheetpick.sheet_of(np.array([south]), np.array([west]), "200k").tolist() == ["R-36-XXI"]


@pytest.mark.parametrize("scale", sheetpick.SCALES)
def test_own_corners_name_their_sheets(scale):
    names = seeded_sheets(scale, 400, scale)
    lat, lon = map(np.array, zip(*(own_corner(n) for n in names)))
    assert sheetpick.sheet_of(lat, lon, scale).tolist() == names
    assert sheetpick.sheet_of(lat, lon, scale, dtype="U").tolist() == names
    for name, la, lo in list(zip(names, lat, lon))[:40]:
        assert sheetpick.sheet_of(float(la), float(lo), scale) == name
        assert sheetpick.sheet_of(float(la), float(lo), scale, errors="raise") == name


def test_every_corner_touches_its_sheet():
    for name in seeded_sheets(2_000, 50, 7) + seeded_sheets(200_000, 50, 8):
        south, west, north, east = sheetpick.bounds(name)
        scale = sheetpick.sheet(name).scale
        for lat in (south, north):
            for lon in (west, east):
                assert name in sheetpick.sheets(lat, lon, scale)[scale], (name, lat, lon)


def test_edges_are_the_nearest_doubles():
    # Written from the grid in exact fractions: N-37-4-(180-и) is 25" by 37.5".
    south, west, north, east = sheetpick.bounds("N-37-4-(180-и)")
    assert south == float(Fraction(55 * 3600 + 45 * 60, 3600))
    assert north == float(Fraction(55 * 3600 + 45 * 60 + 25, 3600))
    assert east == float(Fraction(37 * 3600 + 37 * 60 + 30, 3600))
    assert west == float(Fraction(2 * (37 * 3600 + 37 * 60 + 30) - 75, 2 * 3600))


def test_other_doubles_fall_by_their_value():
    south, west, _, _ = sheetpick.bounds("R-36-XXI")
    below = np.nextafter(south, -np.inf)
    assert sheetpick.sheet_of(below, west + 0.5, "200k") == "R-36-XXVII"
    assert sheetpick.sheet_of(np.nextafter(below, -np.inf), west + 0.5, "200k") == "R-36-XXVII"
    assert sheetpick.sheet_of(np.nextafter(south, np.inf), west + 0.5, "200k") == "R-36-XXI"


def test_transform_gives_the_edges_back_as_given():
    south, west, _, _ = sheetpick.bounds("N-37-4-В-а-4")
    lat, lon = sheetpick.transform(south, west, sheetpick.SHEETS_CRS)
    assert (lat, lon) == (south, west)


def test_no_edge_is_negative_zero():
    edges = sheetpick.bounds("A-31 (Ю.П.)")
    assert edges == (-4.0, 0.0, 0.0, 6.0)
    assert all(np.copysign(1, v) == 1 for v in edges[1:3])
    assert np.copysign(1, sheetpick.bounds("A-31 (Ю.П.)", arcsec=True)[2]) == 1
