"""sheet_of and Choice as pandas, NumPy and Dask users hold their data: Series
in and out, missing values, masks and shapes, errors="coerce" with reasons,
keyword-only arguments, pickling."""

import copy
import pickle

import numpy as np
import pandas as pd
import pytest

import sheetpick
from sheetpick import sheet_of

# Points with their 1:100 000 sheet, worked from the grid by hand: N-37 spans
# 52..56N, 36..42E in 12 x 12 sheets of 20' by 30' numbered from the
# north-west; 55.75N is in the top row, 37.62E in column 3: N-37-4. The
# southern one and 0N 0E are the worked examples of test_sheet_of.py.
KNOWN = [(55.75, 37.62, "N-37-4"), (-33.85, 151.2, "I-56-75 (Ю.П.)"), (0.0, 0.0, "A-31-133")]


def test_a_series_gives_a_series_of_sheets_with_the_same_index():
    index = pd.Index([10, 20, 30], name="id")
    lat = pd.Series([p[0] for p in KNOWN], index=index, name="lat")
    lon = pd.Series([p[1] for p in KNOWN], index=index, name="lon")
    got = sheet_of(lat, lon, "100k")
    assert isinstance(got, pd.Series)
    assert got.index.equals(index) and got.name == "sheet"  # not the latitudes' name
    assert got.tolist() == [p[2] for p in KNOWN]
    assert sheet_of(lat, lon, "100k", name="sheet_100k").name == "sheet_100k"
    # A Series with a scalar, and the other way round.
    assert sheet_of(lat, 37.62, "1M").tolist() == ["N-37", "I-37 (Ю.П.)", "A-37"]
    # Unaligned indexes are refused rather than paired by position.
    with pytest.raises(ValueError, match="different indexes"):
        sheet_of(lat, lon.set_axis([1, 2, 3]), "100k")


def test_categorical():
    lat = pd.Series([55.75, 55.76, -33.85, np.nan])
    lon = pd.Series([37.62, 37.63, 151.2, 1.0])
    got = sheet_of(lat, lon, "100k", categorical=True)
    assert got.dtype == "category"
    assert list(got.cat.categories) == sorted({"N-37-4", "I-56-75 (Ю.П.)"})
    assert got.iloc[:3].tolist() == ["N-37-4", "N-37-4", "I-56-75 (Ю.П.)"]
    assert pd.isna(got.iloc[3])
    plain = sheet_of(lat.to_numpy(), lon.to_numpy(), "100k", categorical=True)
    assert isinstance(plain, pd.Categorical) and list(plain[:1]) == ["N-37-4"]


@pytest.mark.parametrize("scale", ["1M", "500k", "100k", "25k", "10k", "2k"])
@pytest.mark.parametrize("south_mark", [True, False])
def test_categorical_is_the_categorical_of_the_names(scale, south_mark):
    # Points over the globe, over a small region (many points a sheet) and on
    # the equator and the 180th meridian, with missing ones among them.
    rng = np.random.default_rng(len(scale) * 2 + south_mark)
    lat = np.concatenate([rng.uniform(-90, 90, 20_000), rng.uniform(-0.3, 0.3, 20_000),
                          [0.0, -0.0, 90.0, -90.0, 89.999, np.nan, 4.0, -4.0]])
    lon = np.concatenate([rng.uniform(-180, 180, 20_000), rng.uniform(179.7, 180.3, 20_000),
                          [0.0, 180.0, -180.0, 6.0, 359.9, 1.0, np.nan, -6.0]])
    names = sheet_of(lat, lon, scale, south_mark=south_mark)
    got = sheet_of(lat, lon, scale, south_mark=south_mark, categorical=True)
    want = pd.Categorical(names)
    assert got.categories.equals(want.categories)
    assert list(got.categories) == sorted(set(n for n in names if n is not None))
    assert got.codes.dtype == want.codes.dtype and (got.codes == want.codes).all()
    assert got.equals(want)
    index = np.arange(lat.size) * 3
    series = sheet_of(pd.Series(lat, index=index), pd.Series(lon, index=index), scale,
                      south_mark=south_mark, categorical=True, name="tag")
    assert series.equals(pd.Series(want, index=index, name="tag"))


def test_categorical_without_the_pandas_internals_it_uses(monkeypatch):
    lat, lon = np.array([55.75, -33.85, np.nan, 55.75]), np.array([37.62, 151.2, 1.0, 37.62])
    fast = sheet_of(lat, lon, "100k", categorical=True)
    monkeypatch.delattr(pd.CategoricalDtype, "_from_fastpath", raising=False)
    plain = sheet_of(lat, lon, "100k", categorical=True)
    assert plain.equals(fast) and plain.equals(pd.Categorical(sheet_of(lat, lon, "100k")))


def test_categorical_series_errors_and_reasons():
    lat = pd.Series([55.75, 95.0, -33.85, np.nan, 55.75], index=[10, 11, 12, 13, 14])
    lon = pd.Series([37.62, 37.62, 151.2, 1.0, 37.62], index=[10, 11, 12, 13, 14])
    with pytest.raises(ValueError, match="label 11"):
        sheet_of(lat, lon, "100k", categorical=True)
    got, why = sheet_of(lat, lon, "100k", categorical=True, errors="coerce", reasons=True,
                        name="tag")
    plain, plain_why = sheet_of(lat, lon, "100k", errors="coerce", reasons=True)
    assert got.name == "tag" and got.index.tolist() == [10, 11, 12, 13, 14]
    assert got.dtype == "category" and got.equals(pd.Series(pd.Categorical(plain), index=got.index,
                                                            name="tag"))
    assert why.equals(plain_why)
    with pytest.raises(ValueError, match="not a number"):
        sheet_of(lat.drop(11), lon.drop(11), "100k", categorical=True, errors="raise")
    empty = sheet_of(np.array([]), np.array([]), "10k", categorical=True)
    assert len(empty) == 0 and len(empty.categories) == 0


def test_dask_map_partitions_over_series():
    dd = pytest.importorskip("dask.dataframe")
    frame = pd.DataFrame({"lat": [p[0] for p in KNOWN] * 4, "lon": [p[1] for p in KNOWN] * 4},
                         index=np.arange(100, 112))
    ddf = dd.from_pandas(frame, npartitions=3)
    tagged = dd.map_partitions(sheet_of, ddf.lat, ddf.lon, "100k",
                                meta=("lat", object)).compute(scheduler="sync")
    assert tagged.index.tolist() == list(range(100, 112))
    assert tagged.tolist() == [p[2] for p in KNOWN] * 4


@pytest.mark.parametrize("missing", [np.nan, None, pd.NA, np.ma.masked])
def test_a_missing_scalar_gives_none(missing):
    assert sheet_of(missing, 37.62, "100k") is None
    with pytest.raises(ValueError, match="not a number"):
        sheet_of(missing, 37.62, "100k", errors="raise")


def test_nullable_floats_masks_and_shapes():
    lat = pd.Series([55.75, pd.NA, -33.85], dtype="Float64")
    lon = pd.Series([37.62, 37.62, 151.2], dtype="Float64")
    got = sheet_of(lat, lon, "100k")
    assert got.tolist() == ["N-37-4", None, "I-56-75 (Ю.П.)"]

    masked = np.ma.masked_array([55.75, 56.0, -33.85], mask=[False, True, False])
    got = sheet_of(masked, np.array([37.62, 37.62, 151.2]), "100k")
    assert isinstance(got, np.ma.MaskedArray)
    assert got.mask.tolist() == [False, True, False]
    assert got[0] == "N-37-4" and got.data[1] is None
    fixed = sheet_of(masked, np.array([37.62, 37.62, 151.2]), "100k", dtype="U")
    assert fixed.mask.tolist() == [False, True, False] and fixed.data[1] == ""

    zero_d = sheet_of(np.array(55.75), np.array(37.62), "100k")
    assert isinstance(zero_d, np.ndarray) and zero_d.shape == () and zero_d.item() == "N-37-4"
    grid = sheet_of(np.full((2, 3), 55.75), np.full((2, 1), 37.62), "100k")
    assert grid.shape == (2, 3) and set(grid.ravel()) == {"N-37-4"}
    # A list holding None.
    assert sheet_of([55.75, None], [37.62, 37.62], "100k").tolist() == ["N-37-4", None]


BAD = [
    # (lat, lon, what the reason says)
    (123.5, 37.0, "latitude 123.5 at index 1 is outside -90.0..90.0 degrees"),
    (55.0, 400.0, "longitude 400.0 at index 1 is outside -360.0..360.0 degrees"),
    (55.0, np.inf, "longitude inf at index 1 is outside"),
]


@pytest.mark.parametrize("lat,lon,reason", BAD)
def test_coerce_gives_missing_sheets_and_reasons(lat, lon, reason):
    la = np.array([55.75, lat, np.nan, -33.85])
    lo = np.array([37.62, lon, 10.0, 151.2])
    with pytest.raises(ValueError, match=reason.split(" is ")[0]):
        sheet_of(la, lo, "100k")
    got = sheet_of(la, lo, "100k", errors="coerce")
    assert got.tolist() == ["N-37-4", None, None, "I-56-75 (Ю.П.)"]
    got, why = sheet_of(la, lo, "100k", errors="coerce", reasons=True)
    assert got.tolist() == ["N-37-4", None, None, "I-56-75 (Ю.П.)"]
    assert why[0] is None and why[2] is None and why[3] is None and reason in why[1]
    fixed = sheet_of(la, lo, "100k", errors="coerce", dtype="U")
    assert fixed.tolist() == ["N-37-4", "", "", "I-56-75 (Ю.П.)"]
    # Scalars and Series.
    assert sheet_of(lat, lon, "100k", errors="coerce", reasons=True)[0] is None
    assert "at index 0" in sheet_of(lat, lon, "100k", errors="coerce", reasons=True)[1]
    series, reasons = sheet_of(pd.Series(la, index=list("abcd")), pd.Series(lo, index=list("abcd")),
                               "100k", errors="coerce", reasons=True)
    assert series.index.tolist() == list("abcd") and reasons.index.tolist() == list("abcd")
    assert reasons.isna().tolist() == [True, False, True, True]


def test_coerce_outside_the_transformations_reach():
    # Gauss-Krüger zone 7 metres far outside the zone: PROJ refuses, or the
    # point is out of range once moved; either way a reason, never a crash.
    got, why = sheet_of([6_180_000.0, 1e30], [7_400_000.0, 1e30], "100k", crs="EPSG:28407",
                        errors="coerce", reasons=True)
    assert got[0] is not None and why[0] is None
    assert got[1] is None and why[1]


def test_errors_and_reasons_are_checked():
    with pytest.raises(ValueError, match='"coerce"'):
        sheet_of(55.0, 37.0, "100k", errors="ignore")
    with pytest.raises(ValueError, match="reasons=True goes with"):
        sheet_of(55.0, 37.0, "100k", reasons=True)


def test_sphere_and_scales_are_keyword_only():
    with pytest.raises(TypeError):
        sheetpick.sheets_for_segment(55.75, 37.62, 55.76, 37.63, "10k")
    with pytest.raises(TypeError):
        sheetpick.sheets_for_route([(55.75, 37.62), (55.76, 37.63)], True)
    with pytest.raises(TypeError, match="sphere is True"):
        sheetpick.sheets_for_segment(55.75, 37.62, 55.76, 37.63, sphere="10k")
    got = sheetpick.sheets_for_segment(55.75, 37.62, 55.76, 37.63, scales="10k")
    assert list(got) == [10_000]


def test_a_choice_survives_pickling_and_copying():
    choice = sheetpick.Choice("sphere", ["1M", "100k", "10k", "2k"])
    choice.add_route([(55.75, 37.62), (-0.3, 37.9)], )
    choice.add_box(-34, 151, -33.7, 151.4)
    choice.add_box(60, 179, 61, 181)  # across the 180th meridian
    choice.add_point(89.99, 10)  # row W, stopped at the pole
    for copied in (pickle.loads(pickle.dumps(choice)), copy.deepcopy(choice), copy.copy(choice)):
        assert copied.projection == "sphere" and copied.scales == choice.scales
        assert copied.lists() == choice.lists()
        assert copied.lists(issued=True) == choice.lists(issued=True)
        copied.add_point(10, 10)
        assert copied.lists("1M") != choice.lists("1M")
    empty = pickle.loads(pickle.dumps(sheetpick.Choice(sheets_crs="EPSG:4284")))
    assert empty.lists() == {d: [] for d in empty.scales} and empty.sheets_crs == "EPSG:4284"
