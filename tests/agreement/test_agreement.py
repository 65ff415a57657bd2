"""One table of cases (cases.json), answered by every front end.

Each case is written once as a GIS file (GeoJSON, with its CRS named) and,
where it is a point or a segment in the sheets' datum, as a typed line. The
command-line tool answers it as text, as JSON lines, as a GeoPackage layer
and typed;
the Python package through its functions; the desktop map window through
the file it opens (SHEETPICK_MAP_ANSWERS); the web page, where it is built
(SHEETPICK_WITH_WEB), in one headless Chromium for the whole table (page.py);
the database extension, when a
test server is running (SHEETPICK_PG), through sheetpick.sheets(). All must
give the same sheets, written with the southern mark so that a southern
sheet never passes for its northern namesake, and the cases worked out by
hand must give exactly those.

Run with SHEETPICK_CLI pointing at the tool and PYTHONPATH at the built
Python package (ctest sets both).
"""
import json
import os
import pathlib
import subprocess

import pytest

HERE = pathlib.Path(__file__).parent
CASES = json.loads((HERE / "cases.json").read_text(encoding="utf-8"))["cases"]
ANSWERED = [c for c in CASES if not c.get("refused")]
REFUSED = [c for c in CASES if c.get("refused")]
CLI = os.environ.get("SHEETPICK_CLI", "sheetpick-cli")
DENOMINATORS = {"1M": 1000000, "500k": 500000, "200k": 200000, "100k": 100000, "50k": 50000,
                "25k": 25000, "10k": 10000, "5k": 5000, "2k": 2000}


def cli(*args):
    done = subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout


def outline(case):
    """The case's rings, [lat, lon(, z)] in its own CRS."""
    if "outline_of" not in case:
        return case["coords"]
    from osgeo import osr
    bounds = json.loads(cli("--format", "json", "--bounds", case["outline_of"]))
    # The edges to the last bit (whole half arc-seconds), not as printed to
    # eight decimals, so that the way there and back is all that moves them.
    s, w, n, e = (round(bounds[k] * 7200) / 7200 for k in ("south", "west", "north", "east"))
    sk42, through = osr.SpatialReference(), osr.SpatialReference()
    sk42.ImportFromEPSG(4284)
    through.SetFromUserInput(case["through"])
    for srs in (sk42, through):
        srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    to = osr.CoordinateTransformation(sk42, through)
    ring = [to.TransformPoint(lon, lat)[:2] for lat, lon in ((s, w), (s, e), (n, e), (n, w), (s, w))]
    return [[[y, x] for x, y in ring]]  # [north, east] as the table writes positions


def crs_of(case):
    return case.get("through") or case.get("crs") or "EPSG:4284"


def geojson(case):
    def xy(p):
        return [p[1], p[0], *p[2:]]
    kind, coords = case["kind"], outline(case)
    if kind == "point":
        geometry = {"type": "Point", "coordinates": xy(coords[0])}
    elif kind == "points":
        geometry = {"type": "MultiPoint", "coordinates": [xy(p) for p in coords]}
    elif kind in ("segment", "route"):
        geometry = {"type": "LineString", "coordinates": [xy(p) for p in coords]}
    elif kind == "multiline":
        geometry = {"type": "MultiLineString", "coordinates": [[xy(p) for p in part] for part in coords]}
    elif kind == "polygon":
        geometry = {"type": "Polygon", "coordinates": [[xy(p) for p in ring] for ring in coords]}
    else:
        return None  # boxes are typed
    return {"type": "FeatureCollection",
            "crs": {"type": "name", "properties": {"name": crs_of(case)}},
            "features": [{"type": "Feature", "properties": {"name": "case"}, "geometry": geometry}]}


def scale_args(case):
    args = ["--south-mark", "--scale", ",".join(case["scales"])]
    if case.get("sphere"):
        args.append("--sphere")
    if case.get("issued"):
        args.append("--issued")
    return args


def from_text(text, case):
    """The tool's plain text: a title line before each scale's names where
    several scales are asked, a blank line between results."""
    by_denominator = {DENOMINATORS[s]: s for s in case["scales"]}
    found = {s: set() for s in case["scales"]}
    scale = case["scales"][0]
    for line in text.splitlines():
        if line.startswith("1 : "):
            scale = by_denominator[int(line[4:].replace(" ", ""))]
        elif line and not line.startswith("#"):
            found[scale].add(line)
    return found


def from_json_lines(text, case):
    found = {s: set() for s in case["scales"]}
    for line in text.splitlines():
        result = json.loads(line)
        assert "error" not in result, result
        for s in case["scales"]:
            found[s] |= set(result["1:%d" % DENOMINATORS[s]])
    return found


def cli_answers(case, tmp_path):
    """Every way the tool answers the case: name of the way -> {scale: set of names}."""
    answers = {}
    args = scale_args(case)
    crs = crs_of(case)
    doc = geojson(case)
    if doc is not None:
        path = tmp_path / "case.geojson"
        path.write_text(json.dumps(doc), encoding="utf-8")
        answers["cli text"] = from_text(cli(*args, "--input-file", str(path)), case)
        answers["cli json"] = from_json_lines(cli(*args, "--format", "json", "--input-file", str(path)), case)
        from osgeo import ogr
        gpkg = tmp_path / "out.gpkg"
        cli(*args, "--input-file", str(path), "--output-file", str(gpkg))
        dataset = ogr.Open(str(gpkg))  # kept: its layers die with it
        layer = dataset.GetLayerByName("sheets")
        found = {s: set() for s in case["scales"]}
        by_denominator = {DENOMINATORS[s]: s for s in case["scales"]}
        for feature in layer:
            found[by_denominator[feature.GetField("denominator")]].add(feature.GetField("name"))
        answers["cli geopackage"] = found
    typed = None
    if case["kind"] in ("point", "segment") and crs == "EPSG:4284":
        typed = " ".join("%r %r" % (p[0], p[1]) for p in case["coords"])
    elif case["kind"] == "box":
        (s, w), (n, e) = case["coords"]
        answers["cli --bbox"] = from_json_lines(
            cli(*args, "--format", "json", "--bbox", str(s), str(w), str(n), str(e)), case)
    if typed:
        answers["cli typed"] = from_json_lines(cli(*args, "--format", "json", typed), case)
        answers["cli typed text"] = from_text(cli(*args, typed), case)
    return answers


def python_answers(case):
    """The Python package's answers: the GeoJSON geometry with its CRS, and the
    typed forms through the functions for points, segments and boxes."""
    if os.environ.get("SHEETPICK_PYTHON", "1").upper() in ("0", "OFF", "FALSE"):
        return {}
    import sheetpick
    answers = {}
    denominators = [DENOMINATORS[s] for s in case["scales"]]
    by_denominator = {DENOMINATORS[s]: s for s in case["scales"]}

    def by_scale(lists):
        return {by_denominator[d]: set(names) for d, names in lists.items()}

    sphere, issued = bool(case.get("sphere")), bool(case.get("issued"))
    doc = geojson(case)
    if doc is not None:
        geometry = doc["features"][0]["geometry"]
        answers["python geometry"] = by_scale(sheetpick.sheets_for_geometry(
            geometry, denominators, sphere=sphere, crs=crs_of(case), errors="raise", issued=issued))
    coords = case.get("coords")
    if case["kind"] == "point" and crs_of(case) == "EPSG:4284":
        answers["python sheets"] = by_scale(
            sheetpick.sheets(coords[0][0], coords[0][1], denominators, issued=issued))
    elif case["kind"] == "segment" and crs_of(case) == "EPSG:4284":
        (lat1, lon1), (lat2, lon2) = coords
        answers["python segment"] = by_scale(sheetpick.sheets_for_segment(
            lat1, lon1, lat2, lon2, sphere=sphere, scales=denominators, issued=issued))
    elif case["kind"] == "box":
        (s, w), (n, e) = coords
        answers["python box"] = by_scale(
            sheetpick.sheets_for_box(s, w, n, e, denominators, issued=issued))
    return answers


def desktop_answers(case, tmp_path):
    """The desktop map window's answer to the case's GeoJSON, opened as
    "Открыть…" opens it (SHEETPICK_MAP_ANSWERS: the answering program)."""
    program = os.environ.get("SHEETPICK_MAP_ANSWERS")
    doc = geojson(case)
    if not program or doc is None or case.get("sphere"):
        return {}  # files' lines are straight on the map, never great circles
    path = tmp_path / "desktop.geojson"
    path.write_text(json.dumps(doc), encoding="utf-8")
    args = [program] + (["--issued"] if case.get("issued") else []) + [str(path)]
    args += [str(DENOMINATORS[s]) for s in case["scales"]]
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    by_denominator = {DENOMINATORS[s]: s for s in case["scales"]}
    found = {s: set() for s in case["scales"]}
    for line in done.stdout.splitlines():
        denominator, name = line.split("\t")
        found[by_denominator[int(denominator)]].add(name)
    return {"desktop map window": found}


_page = []  # the one page of the session, once started


def the_page():
    """The page in its browser, started at the first case that asks it; None
    where the page is not built."""
    if os.environ.get("SHEETPICK_WITH_WEB", "0").upper() in ("", "0", "OFF", "FALSE"):
        return None
    if not _page:
        from page import Page
        _page.append(Page(os.environ["SHEETPICK_WEB_LAUNCHER"]))
    return _page[0]


@pytest.fixture(scope="session", autouse=True)
def close_the_page():
    yield
    while _page:
        _page.pop().close()


# The CRSs the page takes: its datum table shifts WGS 84 to the sheets' datum
# and nothing else, so a file is read in WGS 84 (RFC 7946) or, where its
# "crs" member names it, in the sheets' datum; a file in any other CRS is
# refused with a message, never misread as degrees.
PAGE_CRSS = ("EPSG:4284", "EPSG:4326")


def page_asks(case):
    """What the page is asked for the case: name of the way -> the question
    (see page.py), none where the page cannot take it."""
    crs = crs_of(case)
    common = {"scales": ["1:%d" % DENOMINATORS[s] for s in case["scales"]],
              "issued": bool(case.get("issued")), "sphere": bool(case.get("sphere"))}
    asks = {}
    doc = geojson(case)
    if doc is not None:
        asks["page file"] = dict(common, way="file", text=json.dumps(doc))
    if crs not in PAGE_CRSS:
        return asks
    if not case.get("issued"):  # the search box lists single sheets
        datum = "sk42" if crs == "EPSG:4284" else "wgs84"
        if case["kind"] in ("point", "segment"):
            texts = [" ".join("%r %r" % (p[0], p[1]) for p in case["coords"])]
        elif case["kind"] == "points":
            texts = ["%r %r" % (p[0], p[1]) for p in case["coords"]]
        else:
            texts = None
        if texts:
            asks["page typed"] = dict(common, way="typed", datum=datum, texts=texts)
    if case["kind"] == "box":
        (s, w), (n, e) = case["coords"]
        asks["page box"] = dict(common, way="box", box=[s, w, n, e])
    return asks


def page_answers(case):
    """The web page's answers: name of the way -> {scale: set of names}."""
    page = the_page()
    if page is None:
        return {}
    by_key = {"1:%d" % DENOMINATORS[s]: s for s in case["scales"]}
    answers = {}
    for way, ask in page_asks(case).items():
        answer = page.ask(**ask)
        if crs_of(case) not in PAGE_CRSS:
            assert "coordinate system" in answer.get("refused", ""), "%s took %s" % (way, answer)
            continue
        assert "refused" not in answer, "%s: %s" % (way, answer["refused"])
        answers[way] = {by_key[key]: set(names) for key, names in answer.items()}
    return answers


def psql(sql, **variables):
    """Rows of a query (fields apart at |) on the test server in SHEETPICK_PG."""
    scratch = os.path.realpath(os.environ["SHEETPICK_PG"])
    port = (pathlib.Path(scratch) / "port").read_text().strip()
    args = ["psql", "-X", "-At", "-F", "|", "-v", "ON_ERROR_STOP=1", "-h", scratch, "-p", port,
            "-U", "postgres", "-d", "postgres"]
    for name, value in variables.items():
        args += ["-v", "%s=%s" % (name, value)]
    done = subprocess.run(args, input=sql, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return [line.split("|") for line in done.stdout.splitlines() if line]


def database_answers(case):
    """The extension's answer: {scale: set of names}, or nothing to compare."""
    if not os.environ.get("SHEETPICK_PG") or case.get("sphere") or case.get("issued"):
        return {}  # great circles and joined names are not asked of the database
    doc = geojson(case)
    if doc is None:
        return {}
    if not crs_of(case).startswith("EPSG:"):
        return {}  # a geometry's SRID is an EPSG code here
    psql("CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;")
    srid = int(crs_of(case).split(":")[1])
    scales = ",".join(str(DENOMINATORS[s]) for s in case["scales"])
    rows = psql("SELECT scale, name FROM sheetpick.sheets("
                "ST_SetSRID(ST_GeomFromGeoJSON(:'geometry'), :srid), ARRAY[%s]);" % scales,
                geometry=json.dumps(doc["features"][0]["geometry"]), srid=srid)
    by_denominator = {DENOMINATORS[s]: s for s in case["scales"]}
    found = {s: set() for s in case["scales"]}
    for scale, name in rows:
        found[by_denominator[int(scale)]].add(name)
    return {"database": found}


@pytest.mark.parametrize("case", ANSWERED, ids=[c["name"] for c in ANSWERED])
def test_every_front_end_gives_the_same_sheets(case, tmp_path):
    answers = cli_answers(case, tmp_path)
    answers.update(python_answers(case))
    answers.update(database_answers(case))
    answers.update(desktop_answers(case, tmp_path))
    answers.update(page_answers(case))
    assert answers
    first_way, first = next(iter(answers.items()))
    for way, found in answers.items():
        assert found == first, "%s and %s differ" % (way, first_way)
    for scale, names in case.get("expect", {}).items():
        assert first[scale] == set(names), scale


def refusals(case, tmp_path):
    """How each front end refuses the case's GeoJSON: name of the way -> its
    message, or None where the way took the input."""
    path = tmp_path / "case.geojson"
    path.write_text(json.dumps(geojson(case)), encoding="utf-8")
    done = subprocess.run([CLI, *scale_args(case), "--format", "json", "--input-file", str(path)],
                          capture_output=True, text=True, timeout=120)
    errors = [json.loads(line)["error"] for line in done.stdout.splitlines()
              if "error" in json.loads(line)]
    found = {"cli json": errors[0] if done.returncode != 0 and errors else None}
    if os.environ.get("SHEETPICK_PYTHON", "1").upper() not in ("0", "OFF", "FALSE"):
        import sheetpick
        try:
            sheetpick.sheets_for_geometry(geojson(case)["features"][0]["geometry"],
                                          [DENOMINATORS[s] for s in case["scales"]],
                                          crs=crs_of(case), errors="raise")
            found["python geometry"] = None
        except ValueError as e:
            found["python geometry"] = str(e)
    program = os.environ.get("SHEETPICK_MAP_ANSWERS")
    if program:
        done = subprocess.run([program, str(path)] + [str(DENOMINATORS[s]) for s in case["scales"]],
                              capture_output=True, text=True, timeout=120)
        found["desktop map window"] = done.stderr.strip() if done.returncode == 1 else None
    page = the_page()
    if page is not None:
        for way, ask in page_asks(case).items():
            found[way] = page.ask(**ask).get("refused")
    return found


@pytest.mark.parametrize("case", REFUSED, ids=[c["name"] for c in REFUSED])
def test_every_front_end_refuses_the_same_inputs(case, tmp_path):
    for way, message in refusals(case, tmp_path).items():
        assert message and "valid" in message, "%s took %s" % (way, case["name"])


# The sheet model: outlines, records, sizes, projected edges and the southern
# mark, each table answered by the front ends that write or count it.

TABLE = json.loads((HERE / "cases.json").read_text(encoding="utf-8"))
OUTLINES = [(o["sheet"], to, o["within"]) for o in TABLE["outlines"] for to in o["to"]]


def transform_to(target):
    from osgeo import osr
    sk42, to = osr.SpatialReference(), osr.SpatialReference()
    sk42.ImportFromEPSG(4284)
    to.SetFromUserInput(target)
    for srs in (sk42, to):
        srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return osr.CoordinateTransformation(sk42, to)


def farthest(samples, drawn):
    """The largest distance from a sample to the line through `drawn`."""
    import numpy as np
    a, b = np.array(drawn[:-1]), np.array(drawn[1:])
    d = b - a
    length2 = np.maximum((d ** 2).sum(axis=1), 1e-300)
    worst = 0.0
    for p in np.array(samples):
        t = np.clip(((p - a) * d).sum(axis=1) / length2, 0, 1)
        gap = np.hypot(*(a + t[:, None] * d - p).T).min()
        worst = max(worst, gap)
    return worst


def true_outline(sheet, to):
    """The sheet's edges every few seconds in SK-42, taken to `to` one by one."""
    b = json.loads(cli("--format", "json", "--bounds", sheet))
    s, w, n, e = (b[k] for k in ("south", "west", "north", "east"))
    step = min(10 / 3600, (n - s) / 8)
    ring = []
    for (lat0, lon0), (lat1, lon1) in [((s, w), (s, e)), ((s, e), (n, e)), ((n, e), (n, w)), ((n, w), (s, w))]:
        k = max(1, int(round(max(abs(lat1 - lat0), abs(lon1 - lon0)) / step)))
        ring += [(lon0 + (lon1 - lon0) * i / k, lat0 + (lat1 - lat0) * i / k) for i in range(k)]
    return [to.TransformPoint(x, y)[:2] for x, y in ring]


def written_outline(sheet, crs, tmp_path):
    from osgeo import ogr
    path = tmp_path / "outline.gpkg"
    cli("--bounds", sheet, "--to", crs, "--output-file", str(path))
    dataset = ogr.Open(str(path))  # each kept while what it holds is read
    layer = dataset.GetLayerByName("sheets")
    feature = layer.GetNextFeature()
    ring = feature.GetGeometryRef().GetGeometryRef(0)
    return [ring.GetPoint_2D(i) for i in range(ring.GetPointCount())]


@pytest.mark.parametrize("sheet,to,within", OUTLINES, ids=["%s in %s" % o[:2] for o in OUTLINES])
def test_outlines_stay_within_a_tenth_of_a_metre_of_the_true_ones(sheet, to, within, tmp_path):
    transform = transform_to(to)
    truth = true_outline(sheet, transform)
    drawn = {"cli layer": written_outline(sheet, to, tmp_path)}
    drawn["cli layer in SK-42, kept"] = [transform.TransformPoint(x, y)[:2]
                                         for x, y in written_outline(sheet, "EPSG:4284", tmp_path)]
    if os.environ.get("SHEETPICK_PG"):
        psql("CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;")
        [[wkt]] = psql("SELECT ST_AsText(ST_Transform(sheetpick.sheet_geom(:'name'), %d));"
                       % int(to.split(":")[1]), name=sheet)
        drawn["database, kept"] = [tuple(map(float, p.split())) for p in
                                   wkt[wkt.index("((") + 2:wkt.index("))")].split(",")]
    for way, ring in drawn.items():
        assert farthest(truth, ring) <= within, way


def test_records_hold_one_field_list_in_every_layer(tmp_path):
    from osgeo import ogr
    records = TABLE["records"]
    for name, fields in (("s.gpkg", records["fields"]), ("s.shp", records["shapefile"])):
        path = tmp_path / name
        cli("--south-mark", "--bounds", records["sheet"], "--output-file", str(path))
        dataset = ogr.Open(str(path))  # kept: its layers die with it
        layer = dataset.GetLayer(0)
        definition = layer.GetLayerDefn()
        assert [definition.GetFieldDefn(i).GetName() for i in range(definition.GetFieldCount())] == fields
        feature = layer.GetNextFeature()
        for field, value in records["values"].items():
            got = feature.GetField(fields[records["fields"].index(field)])
            assert got == pytest.approx(value) if isinstance(value, float) else got == value, field


@pytest.mark.parametrize("size", TABLE["sizes"], ids=[str(s["bbox"]) for s in TABLE["sizes"]])
def test_request_sizes_are_counted_before_the_work(size):
    args = ["--format", "json", "--scale", ",".join(size["scales"]), "--bbox", *map(str, size["bbox"])]
    done = subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120)
    grouped = "{:,}".format(size["count"]).replace(",", " ")
    for way, answer in page_sizes(size).items():
        if size.get("refused"):
            assert "the request chooses %s sheets" % grouped in answer.get("refused", ""), (way, answer)
        else:
            assert sum(len(names) for names in answer.values()) == size["count"], way
    if size.get("refused"):
        assert done.returncode == 1
        assert "the request chooses %s sheets" % grouped in done.stderr
        return
    assert done.returncode == 0, done.stderr
    [result] = [json.loads(line) for line in done.stdout.splitlines()]
    assert sum(len(result["1:%d" % DENOMINATORS[s]]) for s in size["scales"]) == size["count"]


def page_sizes(size):
    """The page's answers to a size's box: drawn as an area in a file in the
    sheets' datum, and through the box binding."""
    page = the_page()
    if page is None:
        return {}
    s, w, n, e = size["bbox"]
    doc = {"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "EPSG:4284"}},
           "features": [{"type": "Feature", "properties": {}, "geometry": {
               "type": "Polygon", "coordinates": [[[w, s], [e, s], [e, n], [w, n], [w, s]]]}}]}
    common = {"scales": ["1:%d" % DENOMINATORS[k] for k in size["scales"]], "issued": False, "sphere": False}
    return {"page file": page.ask(way="file", text=json.dumps(doc), **common),
            "page box": page.ask(way="box", box=[s, w, n, e], **common)}


@pytest.mark.parametrize("block", TABLE["projected_edges"], ids=[b["crs"] for b in TABLE["projected_edges"]])
def test_projected_edges_are_straight_in_their_own_crs(block, tmp_path):
    corners = block["corners_xy"] + block["corners_xy"][:1]
    dense = []
    for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
        k = max(1, int(max(abs(x1 - x0), abs(y1 - y0)) / block["step"]))
        dense += [[x0 + (x1 - x0) * i / k, y0 + (y1 - y0) * i / k] for i in range(k)]
    answers = {}
    for way, ring in (("corners", corners), ("dense", dense + dense[:1])):
        doc = {"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": block["crs"]}},
               "features": [{"type": "Feature", "properties": {"name": way},
                             "geometry": {"type": "Polygon", "coordinates": [ring]}}]}
        path = tmp_path / (way + ".geojson")
        path.write_text(json.dumps(doc))
        answers[way] = from_json_lines(cli("--format", "json", "--scale", ",".join(block["scales"]),
                                           "--input-file", str(path)), block)
    assert answers["corners"] == answers["dense"]
    assert len(answers["corners"][block["scales"][0]]) > 500


def test_the_southern_mark_by_default():
    mark = TABLE["southern_mark"]
    lat, lon = mark["point"]
    assert cli("--scale", mark["scale"], "%r %r" % (lat, lon)).split() == [mark["tool"]]
    if os.environ.get("SHEETPICK_PYTHON", "1").upper() in ("0", "OFF", "FALSE"):
        return
    import sheetpick
    denominator = DENOMINATORS[mark["scale"]]
    assert sheetpick.sheets(lat, lon, [denominator])[denominator] == [mark["python"]]
