"""What callers from pandas and NumPy hand over by mistake is refused with a
message in their own terms; what they hand over rightly comes back in the
form they asked for."""

import numpy as np
import pandas as pd
import pytest

import sheetpick
from sheetpick import sheet_of


@pytest.mark.parametrize("values", [
    np.array(["2020-01-01"], dtype="datetime64[D]"), np.array([1], dtype="timedelta64[s]"),
    np.array([True]), np.array(["55.7"]), np.array([55 + 1j]), np.array(["55.7"], dtype=object),
    pd.Series([True]), pd.Series(["55.7"]), [True], True, 55 + 0j])
def test_coordinates_that_are_not_real_numbers_are_refused(values):
    with pytest.raises(TypeError, match="real numbers"):
        sheet_of(values, 37.0, "1M")
    with pytest.raises(TypeError, match="real numbers"):
        sheetpick.sheets(values, 37.0, "1M")


def test_numbers_of_every_real_kind_are_taken():
    for values in (np.array([55], dtype=np.int16), np.array([55], dtype=np.uint8),
                   np.array([55.5], dtype=np.float32), np.array([55.5, None], dtype=object),
                   pd.Series([55.5, None], dtype="Float64"), pd.Series([55], dtype="Int64")):
        assert sheet_of(values, 37.0, "1M")[0] == "N-37", values


def test_a_frame_is_refused_and_its_columns_taken():
    frame = pd.DataFrame({"lat": [55.75], "lon": [37.62]})
    with pytest.raises(TypeError, match="DataFrame"):
        sheet_of(frame[["lat", "lon"]], None, "1M")
    assert sheet_of(frame["lat"], frame["lon"], "1M").tolist() == ["N-37"]


def test_a_series_of_sheets_is_named_sheet_and_holds_none_for_missing():
    lat = pd.Series([55.75, np.nan], index=[3, 4], name="lat")
    for dtype in (object, "U"):
        got = sheet_of(lat, 37.62, "1M", dtype=dtype)
        assert got.name == "sheet" and got.tolist() == ["N-37", None], dtype
    assert sheet_of(lat, 37.62, "1M", categorical=True).name == "sheet"


def test_categorical_is_one_dimensional():
    lat = np.full((2, 2), 55.75)
    with pytest.raises(ValueError, match="1-D"):
        sheet_of(lat, 37.62, "1M", categorical=True)
    assert sheet_of(lat.ravel(), 37.62, "1M", categorical=True).tolist() == ["N-37"] * 4
    assert sheet_of(lat, 37.62, "1M").shape == (2, 2)


def test_text_with_a_nul_or_a_lone_surrogate_is_refused():
    with pytest.raises(ValueError, match="NUL"):
        sheet_of(55.75, 37.62, "1M", crs="EPSG:4326\x00junk")
    with pytest.raises(ValueError, match="NUL"):
        sheetpick.sheets(55.75, 37.62, "1M", sheets_crs="EPSG:4284\x00junk")
    for call in (sheetpick.bounds, sheetpick.sheet, sheetpick.neighbours, sheetpick.parent,
                 sheetpick.names_on_line, lambda text: sheet_of(1, 2, text),
                 lambda text: sheetpick.sheets(1, 2, text),
                 lambda text: sheet_of(1, 2, "1M", crs=text)):
        with pytest.raises(ValueError, match="surrogate"):
            call("N-37\udc00")


def test_bounds_of_many_names():
    names = ["N-37", "A-31 (Ю.П.)"]
    edges = sheetpick.bounds(names)
    assert edges.shape == (2, 4) and edges.tolist() == [list(sheetpick.bounds(n)) for n in names]
    assert sheetpick.bounds(np.array(names).reshape(2, 1)).shape == (2, 1, 4)
    table = sheetpick.bounds(pd.Series(names, index=[7, 8]))
    assert table.columns.tolist() == ["south", "west", "north", "east"]
    assert table.loc[8].tolist() == [-4.0, 0.0, 0.0, 6.0]
    with pytest.raises(ValueError):
        sheetpick.bounds(["N-37", "X-99"])


def test_outlines_of_a_choice_and_of_its_lists():
    gpd = pytest.importorskip("geopandas")
    choice = sheetpick.Choice(scales="1M,100k")
    choice.add_point(55.75, 37.62)
    for given in (choice, choice.lists()):
        frame = sheetpick.sheets_frame(given)
        assert isinstance(frame, gpd.GeoDataFrame)
        assert frame["name"].tolist() == ["N-37", "N-37-4"]


def test_messages_name_a_series_row_by_its_label():
    lat = pd.Series([55.0, 56.0, 95.0], index=[10, 11, 12])
    with pytest.raises(ValueError, match=r"^latitude 95.0 at label 12 \(row 2\) is outside"):
        sheet_of(lat, 37.0, "1M")
    _, why = sheet_of(lat, 37.0, "1M", errors="coerce", reasons=True)
    assert why[12] == "latitude 95.0 at label 12 (row 2) is outside -90.0..90.0 degrees"
    with pytest.raises(ValueError, match=r"at index 2 is outside"):  # arrays count positions
        sheet_of(lat.to_numpy(), 37.0, "1M")


def test_a_refused_position_is_written_latitude_first():
    with pytest.raises(ValueError, match=r"\(latitude 51.5, longitude -0.1 in WGS 84\) is "
                                         r"outside the area of use"):
        sheet_of(51.5, -0.1, "1M", crs="EPSG:4326")
    with pytest.raises(ValueError, match=r"\(latitude 51.5, longitude -0.1 in WGS 84\).*"
                                         r", at index 1$"):
        sheet_of(np.array([55.75, 51.5]), np.array([37.62, -0.1]), "1M", crs="EPSG:4326")
