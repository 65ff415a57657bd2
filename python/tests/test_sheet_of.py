"""sheet_of: the one sheet that holds each point, scalars and NumPy arrays."""

import math

import numpy as np
import pandas as pd
import pytest

import sheetpick
from sheetpick import sheet_of

# The worked examples of the sheet grid (tests/SheetGridTest.cpp); arc-seconds,
# latitude first. The 1:5 000 and 1:2 000 names worked by hand: N-37-4 spans
# 55d40'..56d00'N, 37d30'..38d00'E and holds 16 x 16 sheets of 1'15" by
# 1'52.5"; 55d45' is 12 heights below 56d, the south edge of row 11 from the
# north, and 7' east is column 3 (7' / 1'52.5" = 3.7): number 11 * 16 + 3 + 1
# = 180. In it, 3 x 3 sheets of 25" by 37.5": the bottom row, and 82.5" east
# is column 2, so the 9th, "и".
WORKED = [
    ("55d45'N 37d37'E, on the south edge of N-37-4-В-а", 200_700, 135_420,
     ["N-37", "N-37-А", "N-37-II", "N-37-4", "N-37-4-В", "N-37-4-В-а", "N-37-4-В-а-4",
      "N-37-4-(180)", "N-37-4-(180-и)"]),
    ("22d54'S 43d12'W", -82_440, -155_520,
     [n + " (Ю.П.)" for n in ["F-23", "F-23-Б", "F-23-XI", "F-23-46", "F-23-46-Б",
                              "F-23-46-Б-в", "F-23-46-Б-в-1"]]),
    ("0N 0E: on the south and west edges of every sheet", 0, 0,
     ["A-31", "A-31-В", "A-31-XXXI", "A-31-133", "A-31-133-В", "A-31-133-В-в",
      "A-31-133-В-в-3"]),
    ("43d12'W written as 316d48'E", 82_440, 1_140_480,
     ["F-23", "F-23-Б", "F-23-XI", "F-23-46", "F-23-46-Б", "F-23-46-Б-в", "F-23-46-Б-в-1"]),
]


@pytest.mark.parametrize("place,lat,lon,names", WORKED, ids=[w[0] for w in WORKED])
def test_worked_examples_in_degrees_and_arcseconds(place, lat, lon, names):
    for scale, name in zip(sheetpick.SCALES, names):
        assert sheet_of(lat, lon, scale, arcsec=True) == name
        assert sheet_of(lat / 3600, lon / 3600, scale) == name
        # Without the mark, the name as the tree spells it.
        plain = name[:-len(sheetpick.SOUTH_MARK)] if lat < 0 else name
        assert sheet_of(lat, lon, scale, arcsec=True, south_mark=False) == plain
    # The same through the array path.
    got = sheet_of(np.array([lat / 3600]), np.array([lon / 3600]), "10k")
    assert got.tolist() == [names[6]]


def test_moscow_as_in_the_readme():
    assert sheet_of(55.75, 37.62, "10k") == "N-37-4-В-а-4"


# Edges: a sheet holds its south and west edges, the neighbour its north and
# east ones. 1:10 000 sheets are 2'30" high and 3'45" wide.
EDGES = [
    ("south-west corner of N-37-4-В-а-4", 200_700, 135_225, "N-37-4-В-а-4"),
    ("just inside its north edge", 200_849.5, 135_225, "N-37-4-В-а-4"),
    ("on its north edge: the sheet to the north", 200_850, 135_225, "N-37-4-В-а-2"),
    ("on its east edge: the sheet to the east", 200_700, 135_450, "N-37-4-В-б-3"),
    ("north-east corner: the sheet to the north-east", 200_850, 135_450, "N-37-4-В-б-1"),
    # 56N is the south edge of O-37's bottom row of 1:100 000 sheets (133..144);
    # 37d33'45" is column 3 of them, the west half of O-37-136, and the middle
    # of its south-western 1:25 000 sheet: O-37-136-В-в, east half, south.
    ("56N, the north edge of row N: row O", 201_600, 135_225, "O-37-136-В-в-4"),
    ("180E is 180W", 0, 648_000, "A-1-133-В-в-3"),
    # Row W spans 88..92 degrees: 90N is 6 rows of 20' below its north edge,
    # the south edge of row 5 from the north: number 5 * 12 + 1 = 61.
    ("the pole", 324_000, 0, "W-31-61-В-в-3"),
]


@pytest.mark.parametrize("place,lat,lon,name", EDGES, ids=[e[0] for e in EDGES])
def test_edges_belong_to_one_sheet(place, lat, lon, name):
    assert sheet_of(lat, lon, "1:10000", arcsec=True) == name


def rule_name_10k(lat_seconds, lon_seconds):
    """The 1:10 000 name written from the grid's rules, independently of the
    package: 1:1 000 000 rows of 4 degrees from the equator, zones of 6
    degrees from 180W; 144 sheets of 1:100 000 counted from the north-west;
    then three halvings, quarters counted from the north-west; south of the
    equator the mirror image, marked southern."""
    y = math.floor(abs(lat_seconds) * 2)
    x = math.floor(lon_seconds * 2 + 180 * 7200) % (360 * 7200)
    high, wide = 4 * 7200, 6 * 7200
    name = "%s-%d" % ("ABCDEFGHIJKLMNOPQRSTUVW"[y // high], x // wide + 1)
    y, x = y % high, x % wide
    high, wide = high // 12, wide // 12
    name += "-%d" % ((11 - y // high) * 12 + x // wide + 1)
    for letters in ("АБВГ", "абвг", "1234"):
        y, x = y % high, x % wide
        high, wide = high // 2, wide // 2
        name += "-" + letters[(0 if y >= high else 2) + (1 if x >= wide else 0)]
    return name + (" (Ю.П.)" if lat_seconds < 0 else "")


def test_random_points_match_the_rules():
    rng = np.random.default_rng(15)
    lat = rng.uniform(-90, 90, 20_000)
    lon = rng.uniform(-360, 360, 20_000)
    got = sheet_of(lat, lon, "10k")
    for i in range(len(lat)):
        assert got[i] == rule_name_10k(lat[i] * 3600, lon[i] * 3600), (lat[i], lon[i])


@pytest.mark.parametrize("scale", sheetpick.SCALES)
def test_names_are_the_cores_and_hold_the_point(scale):
    # Whole and half arc-seconds, on and off the edges, both hemispheres.
    rng = np.random.default_rng(scale)
    lat = rng.integers(-648_000, 648_001, 3000) / 2
    lon = rng.integers(-1_296_000, 1_296_000, 3000) / 2
    got = sheet_of(lat, lon, scale, arcsec=True)
    for la, lo, name in zip(lat, lon, got):
        assert sheetpick._core.normalise(name) == name  # parsed and named by the core
        assert name.endswith(" (Ю.П.)") == (la < 0)
        south, west, north, east = sheetpick.bounds(name, arcsec=True)
        assert sheetpick._core.scale_of(name) == sheetpick.SCALES.index(scale)
        # The point lies in its sheet: south of the equator mirrored, the
        # edge nearer the equator left to the neighbour.
        if la < 0:
            assert south < la <= north or (la == -324_000 and south == la)
        else:
            assert south <= la < north or (la == 324_000 and north == la)
        lon_east = (lo + 648_000) % 1_296_000 - 648_000
        assert west <= lon_east < east, (la, lo, name)


def test_arrays_keep_their_shape_and_accept_pandas_and_lists():
    lat = np.array([[55.75, -22.9], [0.0, 89.0]])
    lon = np.array([[37.62, -43.2], [0.0, 10.0]])
    got = sheet_of(lat, lon, "1M")
    assert got.shape == (2, 2) and got.dtype == object
    assert got.tolist() == [["N-37", "F-23 (Ю.П.)"], ["A-31", "W-32"]]
    assert sheet_of([55.75, 0], [37.62, 0], "1M").tolist() == ["N-37", "A-31"]
    series = pd.Series([55.75, 0.0], index=[10, 20])
    assert sheet_of(series, pd.Series([37.62, 0.0], index=[10, 20]), "1M").tolist() == [
        "N-37", "A-31"]
    # A scalar broadcasts against an array.
    assert sheet_of(55.75, [37.62, 31.0], "1M").tolist() == ["N-37", "N-36"]
    assert sheet_of(np.float32(55.75), np.int64(37), 1_000_000) == "N-37"
    assert sheet_of(np.array([]), np.array([]), "1M").shape == (0,)


def test_nan_gives_none_or_raises():
    lat = np.array([55.75, np.nan, 0.0, 1.0])
    lon = np.array([37.62, 37.0, np.nan, 1.0])
    assert sheet_of(lat, lon, "1M").tolist() == ["N-37", None, None, "A-31"]
    assert sheet_of(float("nan"), 0.0, "1M") is None
    with pytest.raises(ValueError, match=r"coordinate nan at index 1 is not a number"):
        sheet_of(lat, lon, "1M", errors="raise")
    with pytest.raises(ValueError, match=r"not a number"):
        sheet_of(float("nan"), 0.0, "1M", errors="raise")
    with pytest.raises(ValueError, match="errors"):
        sheet_of(lat, lon, "1M", errors="ignore")


@pytest.mark.parametrize("lat,lon,message", [
    ([0, 1, 90.5], [0, 0, 0], r"latitude 90.5 at index 2 is outside -90.0..90.0 degrees"),
    ([0, -91], [0, 0], r"latitude -91.0 at index 1 is outside"),
    ([0, 0], [0, 360.25], r"longitude 360.25 at index 1 is outside -360.0..360.0 degrees"),
    ([0, 0, 0], [0, 1, -np.inf], r"longitude -inf at index 2 is outside"),
    ([[0, 0], [0, np.inf]], [[0, 0], [0, 0]], r"latitude inf at index \(1, 1\) is outside"),
])
def test_out_of_range_raises_naming_index_and_value(lat, lon, message):
    with pytest.raises(ValueError, match=message):
        sheet_of(np.array(lat, dtype=float), np.array(lon, dtype=float), "10k")


def test_out_of_range_in_arcseconds_and_scalars():
    with pytest.raises(ValueError, match=r"latitude 324001.0 is outside -324000.0..324000.0 arc-seconds"):
        sheet_of(324_001, 0, "10k", arcsec=True)
    with pytest.raises(ValueError, match=r"latitude 95.0 is outside"):
        sheet_of(95, 0, "10k")
    assert sheet_of(90, 360, "1M") == "W-31"
    assert sheet_of(-90, -360, "1M") == "W-31 (Ю.П.)"


@pytest.mark.parametrize("written,index", [
    ("1M", 0), ("1:1000000", 0), ("1 : 1 000 000", 0), (1_000_000, 0), ("500k", 1),
    ("200K", 2), ("1:100 000", 3), ("50k", 4), ("25000", 5), ("10k", 6), (10_000, 6),
    ("1:10000", 6), (5000, 7), ("5k", 7), ("1:2000", 8), (np.int64(2000), 8),
])
def test_scales_written_as_in_the_tool(written, index):
    assert sheetpick.scale_index(written) == index


@pytest.mark.parametrize("written", ["3k", "1:3000", "", "k", "10 k m", "1:", "ten", 0, 6, -10_000])
def test_unknown_scales_are_refused(written):
    with pytest.raises(ValueError, match="is not one of the scales"):
        sheet_of(0, 0, written)


def test_one_scale_is_wanted():
    assert sheetpick.scale_index("5k") == 7 and sheetpick.scale_index("1:2000") == 8
    with pytest.raises(ValueError, match="one is wanted"):
        sheet_of(0, 0, "1M,10k")


def test_scale_of_wrong_type_is_refused():
    for written in (10_000.0, True, None):
        with pytest.raises(TypeError):
            sheet_of(0, 0, written)
    with pytest.raises(ValueError, match="not one of the scales 1:1000000 .1M.*1:2000 .2k.$"):
        sheetpick.sheets(0, 0, scales=3000)


def test_coordinates_of_wrong_type_are_refused():
    with pytest.raises(TypeError):
        sheet_of("55.75", 37.62, "1M")
    with pytest.raises(TypeError):
        sheet_of(["a", "b"], [1, 2], "1M")


def test_repeated_sheets_share_one_string():
    got = sheet_of(np.full(5, 55.75), np.full(5, 37.62), "10k")
    assert len({id(s) for s in got}) == 1 and got[0] == "N-37-4-В-а-4"


@pytest.mark.parametrize("scale", ["1M", "10k", 2000])
def test_fixed_width_strings_hold_the_same_names(scale):
    rng = np.random.default_rng(8)
    lat = rng.uniform(-90, 90, (50, 40))
    lon = rng.uniform(-360, 360, (50, 40))
    lat[3, 4] = np.nan
    for south_mark, width in ((True, 23), (False, 16)):
        fixed = sheet_of(lat, lon, scale, dtype="U", south_mark=south_mark)
        assert fixed.dtype == np.dtype("<U%d" % width) and fixed.shape == (50, 40)
        objects = sheet_of(lat, lon, scale, south_mark=south_mark)
        assert fixed[3, 4] == "" and objects[3, 4] is None
        objects[3, 4] = ""
        assert fixed.tolist() == objects.tolist()
    # Northern sheets alone keep the narrow strings.
    assert sheet_of(np.abs(lat), lon, scale, dtype="U").dtype == np.dtype("<U16")
    with pytest.raises(ValueError, match=r"coordinate nan at index \(3, 4\)"):
        sheet_of(lat, lon, scale, dtype="U", errors="raise")
    with pytest.raises(ValueError, match=r"latitude 100.0 at index \(0, 0\)"):
        sheet_of(np.full((2, 2), 100.0), 0, scale, dtype="U")
    with pytest.raises(ValueError, match="dtype"):
        sheet_of(lat, lon, scale, dtype="S")


def test_points_of_one_sheet_share_one_str_however_they_come():
    # A few dozen sheets at 1:10 000, the points in no order, over more than
    # one chunk of the module's work.
    rng = np.random.default_rng(4)
    lat = rng.uniform(55.6, 55.9, 150_000)
    lon = rng.uniform(37.4, 37.8, 150_000)
    got = sheet_of(lat, lon, "10k")
    ids = {}
    for name in got:
        ids.setdefault(name, set()).add(id(name))
    assert 50 < len(ids) and all(len(one) == 1 for one in ids.values())
    for i in range(0, len(lat), 97):
        assert got[i] == rule_name_10k(lat[i] * 3600, lon[i] * 3600)


def test_single_calls_answer_as_the_rules_in_every_form():
    rng = np.random.default_rng(6)
    for la, lo in zip(rng.uniform(-90, 90, 2000), rng.uniform(-360, 360, 2000)):
        expected = rule_name_10k(la * 3600, lo * 3600)
        assert sheet_of(float(la), float(lo), "10k") == expected
        assert sheet_of(np.float64(la), float(lo), 10_000) == expected
        assert sheet_of(la, lo, "1:10 000", south_mark=False) == expected.replace(" (Ю.П.)", "")
    assert sheet_of(55, 37, "10k") == rule_name_10k(55 * 3600, 37 * 3600)
    assert sheet_of(2 ** 80, 0, "10k", errors="coerce") is None
    with pytest.raises(ValueError, match="latitude"):
        sheet_of(2 ** 80, 0, "10k")
