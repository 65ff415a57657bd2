"""The extension takes a geometry in any SRID to the sheets' datum by the
transformation sheetpick-cli --from takes: points given in several CRSs get
the same sheets at every scale from both, and sheet_of gives the sheet that
holds each point.

Needs SHEETPICK_CLI (the tool) and SHEETPICK_PG (the folder of the server
postgres/tests/Server.sh started); ctest sets both.
"""
import json
import os
import random
import subprocess

import pytest

from server import psql

CLI = os.environ.get("SHEETPICK_CLI", "sheetpick-cli")
SCALES = [1000000, 500000, 200000, 100000, 50000, 25000, 10000, 5000, 2000]
# SRID, whether the tool reads it north first (a projected CRS's own axis
# order, or latitude then longitude), and where to scatter points: within
# the area of use of the transformations to SK-42 and, for a Gauss-Kruger or
# UTM zone, near that zone.
CRSS = [
    (4284, True, (41, 70), (20, 60)),
    (4326, True, (41, 70), (20, 60)),
    (3857, False, (41, 70), (20, 60)),
    (28407, True, (45, 65), (37, 41)),
    (32637, False, (45, 65), (37, 41)),
]


@pytest.mark.parametrize("srid,north_first,lats,lons", CRSS, ids=[str(c[0]) for c in CRSS])
def test_database_and_cli_choose_the_same_sheets(srid, north_first, lats, lons):
    psql("CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;")
    rng = random.Random(srid)
    places = [(rng.uniform(*lats), rng.uniform(*lons)) for _ in range(200)]
    # The points in the CRS, by PostGIS (only the inputs: both sides then
    # start from the same numbers).
    values = ",".join("(%d, %r, %r)" % (i, lon, lat) for i, (lat, lon) in enumerate(places))
    rows = psql("SELECT i, ST_X(g), ST_Y(g) FROM (SELECT i, ST_Transform(ST_SetSRID("
                "ST_MakePoint(lon, lat), 4284), %d) AS g FROM (VALUES %s) AS v(i, lon, lat)) AS p "
                "ORDER BY i;" % (srid, values))
    points = [(float(x), float(y)) for _, x, y in rows]

    lines = ["%r %r" % ((y, x) if north_first else (x, y)) for x, y in points]
    done = subprocess.run([CLI, "--from", "EPSG:%d" % srid, "--south-mark", "--format", "json",
                           "--scale", ",".join(map(str, SCALES))],
                          input="\n".join(lines) + "\n", capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    by_cli = [json.loads(line) for line in done.stdout.splitlines()]
    assert len(by_cli) == len(points)

    values = ",".join("(%d, %r, %r)" % (i, x, y) for i, (x, y) in enumerate(points))
    rows = psql("SELECT p.i, s.scale, s.name, sheetpick.sheet_of(p.g, 10000) FROM "
                "(SELECT i, ST_SetSRID(ST_MakePoint(x, y), %d) AS g FROM (VALUES %s) AS v(i, x, y)) AS p, "
                "sheetpick.sheets(p.g, ARRAY[%s]) AS s;" % (srid, values, ",".join(map(str, SCALES))))
    by_database = [{scale: set() for scale in SCALES} for _ in points]
    sheet_of = {}
    for i, scale, name, one in rows:
        by_database[int(i)][int(scale)].add(name)
        sheet_of[int(i)] = one

    for i, answer in enumerate(by_cli):
        assert "error" not in answer, answer
        for scale in SCALES:
            assert by_database[i][scale] == set(answer["1:%d" % scale]), (lines[i], scale)
        assert sheet_of[i] in answer["1:10000"], lines[i]
