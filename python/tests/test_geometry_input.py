"""Geometries as callers hand them over: z and m values dropped, multi-part
lines as routes of their own, messages naming the caller's own part and
vertex, and a bad part adding nothing."""

import numpy as np
import pytest

import sheetpick
from grid_reference import met
from sheetpick import Choice, sheets_for_polygon, sheets_for_route

shapely = pytest.importorskip("shapely.geometry")

# A field in N-37-4 (55d40'..56d, 37d30'..38d), four corners and the first
# again: five positions.
FIELD = [(37.52, 55.71), (37.78, 55.72), (37.75, 55.88), (37.55, 55.85), (37.52, 55.71)]


@pytest.mark.parametrize("extra", [(), (143.5,), (143.5, 7.0)], ids=["xy", "xyz", "xyzm"])
def test_z_and_m_are_dropped(extra):
    ring = [list(p) + list(extra) for p in FIELD]
    polygon = {"type": "Polygon", "coordinates": [ring]}
    assert sheets_for_polygon(polygon, ["1M", "100k"]) == {1_000_000: ["N-37"],
                                                          100_000: ["N-37-4"]}
    line = {"type": "LineString", "coordinates": ring}
    assert sheets_for_route(line, scales="50k") == sheets_for_route(
        [(y, x) for x, y in FIELD], scales="50k")
    # Latitude first, with a height.
    assert sheets_for_route([(y, x) + tuple(extra) for x, y in FIELD], scales="50k") == \
        sheets_for_route(line, scales="50k")
    if extra[:1]:
        assert sheets_for_polygon(shapely.Polygon([(x, y, extra[0]) for x, y in FIELD]),
                                  "25k") == sheets_for_polygon(shapely.Polygon(FIELD), "25k")


def test_positions_of_mixed_lengths_and_bad_ones():
    mixed = [(55.71, 37.52), (55.72, 37.78, 150.0), (55.88, 37.75)]
    assert sheets_for_route(mixed, scales="50k") == sheets_for_route(
        [p[:2] for p in mixed], scales="50k")
    for bad in ([(55.7,), (55.8,)], [(1, 2, 3, 4, 5)], [(55.7, 37.5), (55.8,)]):
        with pytest.raises(ValueError, match="positions of 2, 3 or 4 numbers"):
            sheets_for_route(bad)


def test_each_part_of_a_multi_part_line_is_a_route_of_its_own():
    parts = [[(55.71, 37.52), (55.75, 37.60)], [(55.90, 37.90), (55.95, 37.97), (55.99, 37.99)]]
    lines = shapely.MultiLineString([[(x, y) for y, x in part] for part in parts])
    expected = set()
    for part in parts:
        expected |= met(shapely.LineString([(x, y) for y, x in part]), 10_000)
    for given in (parts, lines, lines.__geo_interface__):
        got = sheets_for_route(given, scales="10k", errors="raise")
        assert sorted(got[10_000]) == sorted(expected)
    # Joined, the gap between the parts would choose more.
    joined = sheets_for_route(parts[0] + parts[1], scales="10k")[10_000]
    assert set(joined) > expected


@pytest.mark.parametrize("given,message", [
    ([[(55.7, 37.5), (55.8, 37.6)], [(55.9, 37.9), (np.nan, 37.95)]],
     r"^route coordinate nan at index 1 of part 1 is not a number"),
    (shapely.MultiLineString([[(37.5, 55.7), (37.6, 55.8)], [(37.9, 55.9), (37.95, 55.95),
                                                             (400, 55.99)]]),
     r"^route longitude 400.0 at index 2 of part 1 is outside"),
    ({"type": "FeatureCollection", "features": [
        {"type": "Feature", "id": "road-7", "properties": {},
         "geometry": {"type": "LineString", "coordinates": [[37.5, 55.7], [37.6, 95.0]]}}]},
     r"^route latitude 95.0 at index 1 of feature road-7 is outside"),
    ([(55.7, 37.5), (55.8, 37.6), (np.nan, 37.7)], r"^route coordinate nan at index 2 is"),
])
def test_messages_name_the_callers_part_and_vertex(given, message):
    with pytest.raises(ValueError, match=message):
        sheets_for_route(given, errors="raise")


def test_polygon_messages_name_the_ring_and_the_vertex():
    area = {"type": "MultiPolygon", "coordinates": [
        [FIELD], [[(37.1, 55.1), (37.2, 55.1), (37.2, 55.2)], [(37.12, 55.11), (np.nan, 55.12),
                                                                (37.13, 55.13)]]]}
    with pytest.raises(ValueError, match="^polygon coordinate nan at vertex 1 of ring 1 of "
                                         "polygon 1 is not a number"):
        sheets_for_polygon(area, "1M")


def test_a_nan_ends_a_route_and_the_next_begins_after_it():
    gap = sheets_for_route([(10, 10), (10, 10.5), (np.nan, np.nan), (10, 40)], scales="1M")
    assert gap == {1_000_000: ["C-32", "C-37"]}


def test_a_geometry_of_every_kind_and_nothing_added_from_bad_input():
    collection = {"type": "GeometryCollection", "geometries": [
        {"type": "Point", "coordinates": [30.5, 50.5]},
        {"type": "LineString", "coordinates": [[37.6, 55.7], [37.7, 55.8]]},
        {"type": "MultiPolygon", "coordinates": [[FIELD]]}]}
    one = Choice(scales="10k")
    one.add_point(50.5, 30.5)
    one.add_route([(55.7, 37.6), (55.8, 37.7)])
    one.add_polygon(shapely.Polygon(FIELD))
    assert sheetpick.sheets_for_geometry(collection, "10k") == one.lists()

    before = one.lists()
    bad = {"type": "GeometryCollection", "geometries": [
        {"type": "Point", "coordinates": [20.5, 40.5]},
        {"type": "Polygon", "coordinates": [[(0, 0), (1, 1), (1, 0), (0, 1), (0, 0)]]}]}
    with pytest.raises(ValueError, match="not valid"):
        one.add_geometry(bad)
    off_the_earth = {"type": "MultiPoint", "coordinates": [[20.5, 40.5], [20.5, 140.5]]}
    with pytest.raises(ValueError, match="latitude 140.5 at index 1"):
        one.add_geometry(off_the_earth)
    assert one.lists() == before


EMPTIES = ["POINT EMPTY", "LINESTRING EMPTY", "POLYGON EMPTY", "MULTIPOINT EMPTY",
           "MULTILINESTRING EMPTY", "MULTIPOLYGON EMPTY", "GEOMETRYCOLLECTION EMPTY"]


@pytest.mark.parametrize("wkt", EMPTIES)
def test_an_empty_geometry_chooses_nothing_by_every_entry(wkt):
    shapely_wkt = pytest.importorskip("shapely.wkt")
    geometry = shapely_wkt.loads(wkt)
    nothing = {1000000: []}
    assert sheetpick.sheets_for_geometry(geometry, "1M") == nothing
    assert sheetpick.sheets_for_polygon(geometry, "1M") == nothing
    assert sheetpick.sheets_for_route(geometry, scales="1M") == nothing
    choice = Choice(scales="1M")
    choice.add_geometry(geometry)
    assert choice.lists() == nothing
    # The same geometry as GeoJSON mappings write it.
    kind = geometry.geom_type
    mapping = ({"type": kind, "geometries": []} if kind == "GeometryCollection"
               else {"type": kind, "coordinates": []})
    assert sheetpick.sheets_for_geometry(mapping, "1M") == nothing


def test_empty_parts_are_left_out_and_the_rest_chosen():
    shapely_wkt = pytest.importorskip("shapely.wkt")
    mixed = shapely_wkt.loads("GEOMETRYCOLLECTION (POINT EMPTY, POINT (37.62 55.75), "
                              "POLYGON EMPTY, LINESTRING EMPTY)")
    assert sheetpick.sheets_for_geometry(mixed, "1M") == {1000000: ["N-37"]}
    areas = {"type": "MultiPolygon", "coordinates": [[[]], [[[31, 41], [32, 41], [32, 42], [31, 41]]]]}
    assert sheetpick.sheets_for_polygon(areas, "1M") == {1000000: ["K-36"]}
