"""From a name: bounds, neighbours, parent and children."""

import pytest

import sheetpick
from sheetpick import bounds, children, neighbours, parent


@pytest.mark.parametrize("name,edges", [
    # N-37-4-В-а-4 covers 55d45'..55d47'30"N, 37d33'45"..37d37'30"E (SheetId.h).
    ("N-37-4-В-а-4", (200_700, 135_225, 200_850, 135_450)),
    ("N-37-4-В-a-4", (200_700, 135_225, 200_850, 135_450)),  # a Latin a for а
    ("n–37-4-в-a-4", (200_700, 135_225, 200_850, 135_450)),  # as typed: lowercase, a dash
    ("N-37", (187_200, 129_600, 201_600, 151_200)),  # 52..56N, 36..42E
    ("A-1", (0, -648_000, 14_400, -626_400)),  # 0..4N, 180..174W
    ("F-23-46-Б-в-1", (82_350, -155_700, 82_500, -155_475)),
    ("W-31-61-В-в-3", (324_000, 0, 324_000, 225)),  # stops at the pole
    ("N-37-4-(180)", (200_700, 135_337.5, 200_775, 135_450)),  # 1:5 000 has half seconds
    ("A-31 (Ю.П.)", (-14_400, 0, 0, 21_600)),  # the southern mark: 0..4S
    ("W-31-61-В-в-3 (Ю.П.)", (-324_000, 0, -324_000, 225)),
    # I-56 spans 32..36 degrees, 150..156E; its 75th 1:100 000 sheet is in
    # row 6 from the north (34d..33d40') and column 2 (151d..151d30').
    ("I-56-75 (ЮП)", (-122_400, 543_600, -121_200, 545_400)),
    ("I-56-75", (121_200, 543_600, 122_400, 545_400)),
    # A sheet as issued: P-47 and P-48 joined, 60..64N, 96..108E.
    ("P-47, 48", (216_000, 345_600, 230_400, 388_800)),
])
def test_bounds_in_arcseconds_and_degrees(name, edges):
    assert bounds(name, arcsec=True) == edges
    assert bounds(name) == pytest.approx(tuple(e / 3600 for e in edges), abs=1e-12)


def test_bounds_of_the_readme():
    assert bounds("N-37-4-В-а-4") == (55.75, 37.5625, 55.791666666666664, 37.625)
    assert bounds("N-37-4-В-а-4".encode("cp1251")) == bounds("N-37-4-В-а-4")


@pytest.mark.parametrize("name,message", [
    ("", "an empty name"),
    ("Z-37", 'the row "Z" is not a letter A to W'),
    ("N-61", 'the zone "61" is not a number 1 to 60'),
    ("N-37-Ж", '"Ж" after N-37 is none of А Б В Г, I to XXXVI, 1 to 144'),
    ("N-37-4-В-а-4-1", "nothing follows a 1:10 000 name such as N-37-4-В-а-4"),
])
def test_bad_names_say_what_is_wrong(name, message):
    with pytest.raises(ValueError) as caught:
        bounds(name)
    assert str(caught.value) == message


def test_sheet_records_tell_the_hemisphere():
    south = sheetpick.sheet("I-56-75 (ЮП)")
    assert south == ("I-56-75", "I-56-75 (Ю.П.)", True, 100_000,
                     *bounds("I-56-75 (Ю.П.)"))
    assert south.hemisphere == "S" and sheetpick.sheet("I-56-75").hemisphere == "N"
    joined = sheetpick.sheet("P-47,48 (ЮП)")
    assert (joined.name, joined.marked_name, joined.scale) == (
        "P-47, 48", "P-47, 48 (Ю.П.)", 1_000_000)
    assert (joined.south, joined.north) == (-64, -60)


@pytest.mark.parametrize("name,message", [
    (b"N-37-\xc6", '"Ж" after N-37 is none of А Б В Г, I to XXXVI, 1 to 144'),
    ("T-45-А,В", '"T-45-А,В" is not a sheet as issued: T-45-А is issued as "T-45-А, Б, 46-А, Б"'),
    ("T-45-A,Б (ЮП)", '"T-45-A,Б (ЮП)" is not a sheet as issued: T-45-А is issued as '
                      '"T-45-А, Б, 46-А, Б"'),
])
def test_messages_quoting_names_are_text(name, message):
    # The core quotes names in code page 1251; Python gets them as text.
    with pytest.raises(ValueError) as caught:
        sheetpick.sheet(name)
    assert str(caught.value) == message


def test_names_must_be_text():
    with pytest.raises(TypeError, match="a sheet name is a str"):
        bounds(37)


def test_neighbours_in_order_across_the_180th_meridian_and_near_the_pole():
    assert neighbours("N-37") == ["O-36", "O-37", "O-38", "N-36", "N-38", "M-36", "M-37", "M-38"]
    assert neighbours("N-1") == ["O-60", "O-1", "O-2", "N-60", "N-2", "M-60", "M-1", "M-2"]
    # The equator: the southern twins carry the same names, and the southern
    # mark tells them apart.
    assert neighbours("A-31") == ["B-30", "B-31", "B-32", "A-30", "A-32", "A-30 (Ю.П.)",
                                  "A-31 (Ю.П.)", "A-32 (Ю.П.)"]
    # North of a southern sheet of row A lies the equator and the north's row A.
    assert neighbours("A-31 (Ю.П.)") == ["A-30", "A-31", "A-32", "A-30 (Ю.П.)", "A-32 (Ю.П.)",
                                         "B-30 (Ю.П.)", "B-31 (Ю.П.)", "B-32 (Ю.П.)"]
    # Row W's sheets reach the pole: no northern neighbours.
    assert neighbours("W-31") == ["W-30", "W-32", "V-30", "V-31", "V-32"]
    assert neighbours("N-37-4-В-а-4") == [
        "N-37-4-В-а-1", "N-37-4-В-а-2", "N-37-4-В-б-1", "N-37-4-В-а-3", "N-37-4-В-б-3",
        "N-37-4-В-в-1", "N-37-4-В-в-2", "N-37-4-В-г-1"]


def test_parent_by_default_the_next_coarser_scale():
    assert parent("N-37-4-В-а-4") == "N-37-4-В-а"
    assert parent("N-37-4-В-а-4", "1M") == "N-37"
    assert parent("N-37-4-В-а-4", "200k") == "N-37-II"
    assert parent("N-37-4-(180-и)") == "N-37-4-(180)"
    assert parent("N-37-4-(180)") == "N-37-4-В-а-4"
    assert parent("N-37-4", 100_000) == "N-37-4"
    assert parent("F-23-46-Б-в-1 (Ю.П.)", "1M") == "F-23 (Ю.П.)"
    assert children("F-23-46-Б-в (Ю.П.)", "10k")[0] == "F-23-46-Б-в-3 (Ю.П.)"
    with pytest.raises(ValueError, match="none is coarser"):
        parent("N-37")
    with pytest.raises(ValueError, match="is not coarser"):
        parent("N-37-4", "10k")


def test_children_in_the_library_order():
    # Columns from the west, each from the equator: SW, NW, SE, NE.
    assert children("N-37-4-В", "25k") == ["N-37-4-В-в", "N-37-4-В-а", "N-37-4-В-г",
                                           "N-37-4-В-б"]
    assert len(children("N-37", "100k")) == 144
    # Depth first through 1:500 000 and 1:200 000: the south-western 1:200 000
    # sheet's four first.
    assert children("N-37", "100k")[:5] == ["N-37-133", "N-37-121", "N-37-134", "N-37-122",
                                            "N-37-109"]
    assert len(children("N-37-4", 5000)) == 256
    assert children("N-37-4", "10k")[0] == "N-37-4-В-в-3"
    assert children("N-37-4", "1:100000") == ["N-37-4"]
    assert all(parent(c, "100k") == "N-37-4" for c in children("N-37-4", 2000))
    with pytest.raises(ValueError, match="is not finer"):
        children("N-37-4", "1M")
