"""A sheet's outline from the database is the one sheetpick-cli writes:
sheet_geom and grid give, vertex for vertex, the polygon the tool writes for
the same sheet in the sheets' datum (--bounds NAME --to EPSG:4284 into a
GeoPackage), a vertex every 1' along each edge (the core's sheet model).

Needs SHEETPICK_CLI (the tool) and SHEETPICK_PG (the folder of the server
postgres/tests/Server.sh started); ctest sets both.
"""
import csv
import os
import re
import subprocess

import pytest

from server import psql

CLI = os.environ.get("SHEETPICK_CLI", "sheetpick-cli")
NAMES = ["N-37", "N-37-4", "N-37-4-В-а-4", "N-37-4-(180-и)", "I-56-75 (Ю.П.)", "A-37 (Ю.П.)",
         "W-1", "Q-60", "P-47, 48", "T-45, 46, 47, 48"]


def vertices(wkt):
    numbers = [float(v) for v in re.findall(r"-?[0-9.]+(?:e-?[0-9]+)?", wkt)]
    return list(zip(numbers[0::2], numbers[1::2]))


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    """The tool's outlines by name, from a GeoPackage in the sheets' datum."""
    folder = tmp_path_factory.mktemp("outlines")
    gpkg, table = folder / "sheets.gpkg", folder / "sheets.csv"
    subprocess.run([CLI, "--bounds", *NAMES, "--to", "EPSG:4284", "--output-file", str(gpkg)],
                   check=True)
    subprocess.run(["ogr2ogr", "-f", "CSV", str(table), str(gpkg), "-lco", "GEOMETRY=AS_WKT"],
                   check=True)
    with open(table, newline="", encoding="utf-8") as rows:
        return {row["name"]: vertices(row["WKT"]) for row in csv.DictReader(rows)}


def same_ring(got, want):
    assert len(got) == len(want)
    for (x, y), (u, v) in zip(got, want):
        assert abs(x - u) < 1e-9 and abs(y - v) < 1e-9, ((x, y), (u, v))


@pytest.mark.parametrize("name", NAMES)
def test_sheet_geom_is_the_tools_outline(name, written):
    psql("CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;")
    (wkt, srid), = psql("SELECT ST_AsText(sheetpick.sheet_geom('%s')), ST_SRID(sheetpick.sheet_geom('%s'));"
                        % (name, name))
    assert srid == "4284"
    same_ring(vertices(wkt), written[name])


def test_grid_gives_the_same_outlines(written):
    psql("CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;")
    rows = psql("SELECT name, ST_AsText(geom) FROM sheetpick.grid("
                "ST_Buffer(sheetpick.sheet_geom('N-37-4'), -0.01), 100000);")
    assert [name for name, _ in rows] == ["N-37-4"]
    same_ring(vertices(rows[0][1]), written["N-37-4"])


# Sheets whose corners have no exact double (thirds and sixths of a degree),
# with their own corner worked out in whole half arc-seconds: south-west in the
# north, north-west in the south.
CORNERS = [("R-36-XXI", 200000, 249600 * 2, 32 * 7200),
           ("N-37-4", 100000, (55 * 3600 + 40 * 60) * 2, int(37.5 * 7200)),
           ("N-37-16-Г-в-3", 10000, (55 * 3600 + 20 * 60) * 2, (37 * 3600 + 45 * 60) * 2),
           ("N-37-4-(180-и)", 2000, (55 * 3600 + 45 * 60) * 2, 2 * (37 * 3600 + 37 * 60 + 30) - 75),
           ("I-56-75 (Ю.П.)", 100000, -(33 * 3600 + 40 * 60) * 2, 151 * 7200)]


@pytest.mark.parametrize("name, scale, lat, lon", CORNERS, ids=[c[0] for c in CORNERS])
def test_a_sheets_own_corner_names_it(name, scale, lat, lon):
    # The point as the nearest doubles to its corner, written to the last digit.
    point = "ST_SetSRID(ST_MakePoint(%r, %r), 4284)" % (lon / 7200, lat / 7200)
    psql("CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;")
    (got,), = psql("SELECT sheetpick.sheet_of(%s, %d);" % (point, scale))
    assert got == name
