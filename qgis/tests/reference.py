"""What the plugin's answers are checked against: the sheetpick module
itself, called on the same geometry in the sheets' datum (transformed by
GDAL/OSR or PROJ's cs2cs, not by QGIS); the sheets of polygons by the
module's area cover, itself checked here sheet by sheet against Shapely's
GEOS. Sheets are compared by their names with the southern mark, which the
module writes and the plugin's rows spell as name and hemisphere."""

import math
import os

import sheetpick
from osgeo import ogr, osr
from shapely.geometry import Polygon, box

SEVEN = (1_000_000, 500_000, 200_000, 100_000, 50_000, 25_000, 10_000)
SOUTH_MARK = ' (Ю.П.)'


def marked(name, hemisphere):
    """A row's sheet as the module names it."""
    return name + (SOUTH_MARK if hemisphere == 'S' else '')


def pairs(answer, wanted):
    """{(denominator, name)} of a module's answer, at the wanted scales."""
    return {(d, n) for d, names in answer.items() for n in names if d in wanted}


def to_sheets_datum(epsg, xy):
    """Longitude-latitude in EPSG:4284 of points (x, y) in `epsg`."""
    source, target = osr.SpatialReference(), osr.SpatialReference()
    source.ImportFromEPSG(epsg)
    target.ImportFromEPSG(4284)
    for srs in (source, target):
        srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    transform = osr.CoordinateTransformation(source, target)
    return [transform.TransformPoint(x, y)[:2] for x, y in xy]


def route_pairs(lonlat, wanted, sphere=False):
    return pairs(sheetpick.sheets_for_route([(lat, lon) for lon, lat in lonlat],
                                            sphere=sphere), wanted)


def inside_pairs(rings, wanted):
    """Sheets whose inside shares area with the polygon: every sheet of the
    polygon's bounding box, found from the first sheet's size, tried by
    Shapely."""
    polygon = Polygon(rings[0], rings[1:])
    west, south, east, north = polygon.bounds
    found = set()
    for d in wanted:
        s, w, n, e = sheetpick.bounds(sheetpick.sheet_of(south, west, d))
        height, width = n - s, e - w
        rows = math.ceil((north - s) / height)
        columns = math.ceil((east - w) / width)
        for i in range(rows):
            for j in range(columns):
                name = sheetpick.sheet_of(s + (i + 0.5) * height, w + (j + 0.5) * width, d)
                bs, bw, bn, be = sheetpick.bounds(name)
                # Doubles leave slivers of 1e-28 square degrees where an edge
                # runs exactly through a corner; a real overlap is far larger.
                if polygon.intersection(box(bw, bs, be, bn)).area > 1e-12:
                    found.add((d, name))
    return found


def polygon_pairs(rings, wanted):
    """The sheets a polygon (rings of longitude-latitude, the shell first)
    chooses: those whose inside shares area with the polygon's, as the
    module's area cover finds them, and the same as Shapely finds them."""
    answer = sheetpick.sheets_for_polygon(Polygon(rings[0], rings[1:]), sorted(wanted))
    found = pairs(answer, wanted)
    assert found == inside_pairs(rings, wanted)
    return found


def grid_pairs(south, west, north, east, d):
    """Every sheet with some area inside the extent, by sampling the
    extent at a quarter of a sheet's size."""
    s, w, n, e = sheetpick.bounds(sheetpick.sheet_of(south, west, d))
    height, width = n - s, e - w
    found = set()
    lat = south
    while lat < north:
        lon = west
        while lon < east:
            found.add((d, sheetpick.sheet_of(lat + 1e-9, lon + 1e-9, d)))
            lon += width / 4
        lat += height / 4
    return found


def read_layer(path):
    """[(attributes dict, (west, east, south, north), vertex count)] of a
    layer written by the plugin, and its field names and EPSG code."""
    source = ogr.Open(path)
    layer = source.GetLayer(0)
    definition = layer.GetLayerDefn()
    fields = [definition.GetFieldDefn(i).GetName() for i in range(definition.GetFieldCount())]
    rows = []
    for feature in layer:
        geometry = feature.GetGeometryRef()
        ring = geometry.GetGeometryRef(0)
        rows.append(({f: feature.GetField(f) for f in fields}, geometry.GetEnvelope(),
                     ring.GetPointCount()))
    srs = layer.GetSpatialRef()
    srs.AutoIdentifyEPSG()
    return rows, fields, srs.GetAuthorityCode(None)


def check_sheet_rows(rows):
    """Each row's polygon is its sheet: edges at the module's bounds, the
    vertices of the sheet model's outline (one at least every minute along
    each edge), scale, denominator and hemisphere agreeing."""
    for attributes, (west, east, south, north), count in rows:
        name = marked(attributes['name'], attributes['hemisphere'])
        s, w, n, e = sheetpick.bounds(name)
        assert (west, east, south, north) == pytest_approx((w, e, s, n)), attributes
        assert count == len(sheetpick.outline(name)), attributes
        minutes = 2 * (math.ceil((n - s) * 60 - 1e-9) + math.ceil((e - w) * 60 - 1e-9))
        assert count == minutes + 1, attributes
        d = attributes['denominator']
        assert attributes['scale'] == '1 : ' + format(d, ',').replace(',', ' ')
        assert sheetpick.sheet_of((s + n) / 2, (w + e) / 2, d) == name
        assert attributes['hemisphere'] == ('S' if n <= 0 else 'N')


def pytest_approx(values):
    import pytest
    return pytest.approx(values, abs=1e-9)


PLUGIN_PARENT = os.environ.get('SHEETPICK_QGIS_PLUGIN_PARENT', '')
