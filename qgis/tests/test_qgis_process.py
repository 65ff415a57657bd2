"""Each algorithm run by qgis_process, as on a server, on layers this test
writes: a GPX track in WGS 84 and polygons in Gauss-Krüger zone 7 of
SK-42 (EPSG:28407). The sheets written are checked against the sheetpick
module's answers for the same geometry transformed to SK-42 by GDAL."""

import json
import os
import subprocess

import pytest
from osgeo import ogr, osr

import sheetpick

import reference
from reference import SEVEN, check_sheet_rows, marked, read_layer

QGIS_PROCESS = os.environ.get('SHEETPICK_QGIS_PROCESS') or 'qgis_process.bin'

# A drive across the north of Moscow and on to the north-east (WGS 84,
# longitude-latitude), in two track segments; no vertex within metres of a
# sheet edge, so that no choice of datum shift can move it across one.
TRACK = [[(37.4012, 55.7031), (37.5517, 55.7613), (37.7043, 55.8021), (37.9519, 55.8334)],
         [(37.9519, 55.8334), (38.2221, 56.0127)]]
# Polygons in SK-42 longitude-latitude, written in Gauss-Krüger zone 7: one
# with a hole across the parallel of 56°N, one small inside a single
# 1:100 000 sheet.
POLYGONS = [
    [[(38.5513, 55.7517), (39.3021, 55.8033), (39.4527, 56.2519), (38.9011, 56.4023),
      (38.6037, 56.1011), (38.5513, 55.7517)],
     [(38.9031, 56.0017), (39.1021, 56.0029), (39.1011, 56.1023), (38.9031, 56.0017)]],
    [[(39.6013, 55.7071), (39.6521, 55.7123), (39.6317, 55.7419), (39.6013, 55.7071)]],
]


@pytest.fixture(scope='module')
def qgis(tmp_path_factory):
    """Runs qgis_process with its own settings, the plugin enabled."""
    config = tmp_path_factory.mktemp('qgis-config')
    env = dict(os.environ, QGIS_CUSTOM_CONFIG_PATH=str(config),
               QGIS_PLUGINPATH=reference.PLUGIN_PARENT)

    def run(*arguments, check=True):
        done = subprocess.run([QGIS_PROCESS, *arguments], env=env, capture_output=True,
                              text=True, timeout=300)
        if check:
            assert done.returncode == 0, done.stdout + done.stderr
        return done

    listed = run('plugins', 'enable', 'sheetpick_qgis')
    assert 'sheetpick_qgis' in listed.stdout + listed.stderr
    return run


def run_algorithm(qgis, algorithm, parameters, check=True):
    arguments = ['--json', 'run', 'sheetpick:' + algorithm, '--']
    for key, value in parameters.items():
        if isinstance(value, list):  # several choices of an enumeration
            value = ','.join(str(v) for v in value)
        arguments.append(f'{key}={value}')
    done = qgis(*arguments, check=check)
    if not check:
        return done
    return json.loads(done.stdout)['results']


@pytest.fixture(scope='module')
def layers(tmp_path_factory):
    folder = tmp_path_factory.mktemp('layers')
    wgs84 = osr.SpatialReference()
    wgs84.ImportFromEPSG(4326)
    gpx_path = str(folder / 'track.gpx')
    gpx = ogr.GetDriverByName('GPX').CreateDataSource(gpx_path)
    tracks = gpx.CreateLayer('tracks', wgs84, ogr.wkbMultiLineString)
    line = ogr.Geometry(ogr.wkbMultiLineString)
    for part in TRACK:
        segment = ogr.Geometry(ogr.wkbLineString)
        for lon, lat in part:
            segment.AddPoint_2D(lon, lat)
        line.AddGeometry(segment)
    feature = ogr.Feature(tracks.GetLayerDefn())
    feature.SetGeometry(line)
    tracks.CreateFeature(feature)
    gpx = None

    gk = osr.SpatialReference()
    gk.ImportFromEPSG(28407)
    gk.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    sk42 = osr.SpatialReference()
    sk42.ImportFromEPSG(4284)
    sk42.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    to_gk = osr.CoordinateTransformation(sk42, gk)
    gpkg_path = str(folder / 'areas.gpkg')
    gpkg = ogr.GetDriverByName('GPKG').CreateDataSource(gpkg_path)
    areas = gpkg.CreateLayer('areas', gk, ogr.wkbPolygon)
    for rings in POLYGONS:
        polygon = ogr.Geometry(ogr.wkbPolygon)
        for ring in rings:
            projected = ogr.Geometry(ogr.wkbLinearRing)
            for lon, lat in ring:
                x, y, _ = to_gk.TransformPoint(lon, lat)
                projected.AddPoint_2D(x, y)
            polygon.AddGeometry(projected)
        feature = ogr.Feature(areas.GetLayerDefn())
        feature.SetGeometry(polygon)
        areas.CreateFeature(feature)
    gpkg = None
    return {'track': gpx_path + '|layername=tracks', 'areas': gpkg_path, 'folder': folder}


def read_back_polygons(path):
    """The polygons' rings, as written in EPSG:28407, back in SK-42."""
    source = ogr.Open(path)
    found = {}
    for feature in source.GetLayer(0):
        polygon = feature.GetGeometryRef()
        rings = []
        for i in range(polygon.GetGeometryCount()):
            ring = polygon.GetGeometryRef(i)
            rings.append(reference.to_sheets_datum(28407, ring.GetPoints()))
        found[feature.GetFID()] = rings
    return found


@pytest.mark.parametrize('sphere', [0, 1])
def test_track_per_sheet_and_feature(qgis, layers, sphere):
    output = str(layers['folder'] / f'track-sheets-{sphere}.gpkg')
    results = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': layers['track'], 'SCALES': [0, 3, 6], 'PROJECTION': sphere,
        'ROWS': 0, 'OUTPUT': output})
    rows, fields, epsg = read_layer(results['OUTPUT'])
    assert fields == ['name', 'scale', 'denominator', 'hemisphere', 'feature_id']
    assert epsg == '4284'
    wanted = {SEVEN[0], SEVEN[3], SEVEN[6]}
    expected = set()
    for part in TRACK:
        expected |= reference.route_pairs(reference.to_sheets_datum(4326, part), wanted,
                                          sphere=bool(sphere))
    got = [(r['denominator'], r['name']) for r, _, _ in rows]
    assert len(got) == len(set(got))
    assert set(got) == expected
    gpx = ogr.Open(layers['track'].split('|')[0])  # held while its layer is read
    track_ids = [f.GetFID() for f in gpx.GetLayerByName('tracks')]
    assert {r['feature_id'] for r, _, _ in rows} == set(track_ids)
    check_sheet_rows(rows)


def test_polygons_dissolved_per_sheet(qgis, layers):
    output = str(layers['folder'] / 'area-sheets.gpkg')
    results = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': layers['areas'], 'SCALES': [0, 3, 4, 6], 'ROWS': 1, 'OUTPUT': output})
    rows, fields, epsg = read_layer(results['OUTPUT'])
    assert fields == ['name', 'scale', 'denominator', 'hemisphere', 'feature_ids']
    assert epsg == '4284'
    wanted = {SEVEN[0], SEVEN[3], SEVEN[4], SEVEN[6]}
    expected = {}
    for fid, rings in read_back_polygons(layers['areas']).items():
        for pair in reference.polygon_pairs(rings, wanted):
            expected.setdefault(pair, []).append(str(fid))
    got = {(r['denominator'], r['name']): r['feature_ids'] for r, _, _ in rows}
    assert len(got) == len(rows)
    assert got == {pair: ','.join(ids) for pair, ids in expected.items()}
    # Both polygons reach into N-37, the first across 56°N into O-37 too.
    assert got[(SEVEN[0], 'N-37')] == '1,2'
    assert got[(SEVEN[0], 'O-37')] == '1'
    check_sheet_rows(rows)


def test_outline_from_names(qgis, layers):
    table = layers['folder'] / 'names.csv'
    table.write_text('name,note\nN-37-4-В-а-4,written in Cyrillic\nM-36-XII,\n', encoding='utf-8')
    output = str(layers['folder'] / 'names.gpkg')
    results = run_algorithm(qgis, 'sheetoutlinefromnames', {
        'NAMES': 'N-37, N-37-4-В-a-4;N-37-4-В-а-4  X-99 N-37-4-B-a-4 N-37-4-В-a-5\n'
                 'N-37-4-(256)',
        'TABLE': str(table), 'FIELD': 'name', 'OUTPUT': output})
    assert results['BAD_NAMES'] == 3  # X-99, a Latin B, and N-37-4-В-a-5
    rows, fields, epsg = read_layer(results['OUTPUT'])
    assert fields == ['name', 'scale', 'denominator', 'hemisphere', 'input']
    assert [(r['name'], r['denominator'], r['input']) for r, _, _ in rows] == [
        ('N-37', 1_000_000, 'N-37'),
        ('N-37-4-В-а-4', 10_000, 'N-37-4-В-a-4'),
        ('N-37-4-(256)', 5_000, 'N-37-4-(256)'),
        ('M-36-XII', 200_000, 'M-36-XII'),
    ]
    check_sheet_rows(rows)


def test_grid_for_an_extent(qgis, layers):
    output = str(layers['folder'] / 'grid.gpkg')
    results = run_algorithm(qgis, 'sheetgridforextent', {
        'EXTENT': '37.0,38.0,55.3334,56.0 [EPSG:4284]', 'SCALE': 3, 'OUTPUT': output})
    rows, fields, epsg = read_layer(results['OUTPUT'])
    assert fields == ['name', 'scale', 'denominator', 'hemisphere']
    got = [r['name'] for r, _, _ in rows]
    assert got == ['N-37-15', 'N-37-3', 'N-37-16', 'N-37-4']  # as the sheet lists run
    assert {(SEVEN[3], n) for n in got} == reference.grid_pairs(
        55.3334, 37.0, 56.0, 38.0, SEVEN[3])
    check_sheet_rows(rows)


def test_bad_input_fails_with_a_message(qgis, layers):
    done = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': layers['areas'], 'SHEETS_CRS': 'EPSG:28407',
        'OUTPUT': str(layers['folder'] / 'never.gpkg')}, check=False)
    assert done.returncode != 0
    assert 'must be geographic' in done.stdout + done.stderr
    assert not (layers['folder'] / 'never.gpkg').exists()


def test_help_in_russian_when_qgis_speaks_russian(qgis, tmp_path):
    english = qgis('help', 'sheetpick:mapsheetsforfeatures').stdout
    assert 'Map sheets for features' in english
    settings = tmp_path / 'profiles' / 'default' / 'QGIS'
    settings.mkdir(parents=True)
    (settings / 'QGIS3.ini').write_text(
        '[locale]\noverrideFlag=true\nuserLocale=ru\n\n[PythonPlugins]\nsheetpick_qgis=true\n')
    env = dict(os.environ, QGIS_CUSTOM_CONFIG_PATH=str(tmp_path),
               QGIS_PLUGINPATH=reference.PLUGIN_PARENT)
    done = subprocess.run([QGIS_PROCESS, 'help', 'sheetpick:mapsheetsforfeatures'], env=env,
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert 'Листы карт для объектов' in done.stdout
    assert 'Пример:' in done.stdout
    assert 'Система координат листов' in done.stdout


def test_the_zip_unpacked_as_the_plugin_manager_does_is_a_working_plugin(tmp_path):
    import zipfile
    plugins = tmp_path / 'plugins'
    with zipfile.ZipFile(os.environ['SHEETPICK_QGIS_PLUGIN_ZIP']) as archive:
        archive.extractall(plugins)
    env = dict(os.environ, QGIS_CUSTOM_CONFIG_PATH=str(tmp_path / 'config'),
               QGIS_PLUGINPATH=str(plugins))
    for arguments in (['plugins', 'enable', 'sheetpick_qgis'],
                      ['run', 'sheetpick:sheetoutlinefromnames', '--', 'NAMES=N-37',
                       f'OUTPUT={tmp_path / "n37.gpkg"}']):
        done = subprocess.run([QGIS_PROCESS, *arguments], env=env, capture_output=True,
                              text=True, timeout=300)
        assert done.returncode == 0, done.stdout + done.stderr
    rows, _, _ = read_layer(str(tmp_path / 'n37.gpkg'))
    assert [r['name'] for r, _, _ in rows] == ['N-37']


# Points in SK-42 (longitude, latitude) with attributes, none within metres of
# a sheet edge of 1:2 000: one in the south, one without a place.
POINTS = [(1, 'depot', (37.6173, 55.7558)), (2, 'field', (38.9123, 56.1207)),
          (3, 'harbour', (151.2093, -33.8688)), (4, 'unknown', None)]


@pytest.fixture(scope='module')
def points(layers):
    sk42 = osr.SpatialReference()
    sk42.ImportFromEPSG(4284)
    sk42.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    path = str(layers['folder'] / 'points.gpkg')
    source = ogr.GetDriverByName('GPKG').CreateDataSource(path)
    layer = source.CreateLayer('points', sk42, ogr.wkbPoint)
    layer.CreateField(ogr.FieldDefn('code', ogr.OFTInteger))
    layer.CreateField(ogr.FieldDefn('label', ogr.OFTString))
    layer.CreateField(ogr.FieldDefn('name', ogr.OFTString))  # taken by the sheet rows
    for code, label, place in POINTS:
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField('code', code)
        feature.SetField('label', label)
        feature.SetField('name', label.upper())
        if place is not None:
            point = ogr.Geometry(ogr.wkbPoint)
            point.AddPoint_2D(*place)
            feature.SetGeometry(point)
        layer.CreateFeature(feature)
    source = None
    return path


def read_table(path):
    """[{field: value}] of every feature of a layer, with its geometry as WKT."""
    source = ogr.Open(path)
    layer = source.GetLayer(0)
    definition = layer.GetLayerDefn()
    fields = [definition.GetFieldDefn(i).GetName() for i in range(definition.GetFieldCount())]
    rows = []
    for feature in layer:
        row = {f: feature.GetField(f) for f in fields}
        geometry = feature.GetGeometryRef()
        row['wkt'] = geometry.ExportToWkt() if geometry is not None else None
        rows.append(row)
    return rows, fields


def expected_sheet(place, denominator):
    """The sheet of an SK-42 place: the one whose edges, as the module gives
    them, hold it (south and west edges in, north and east out)."""
    if place is None:
        return None
    lon, lat = place
    found = [name for name in sheetpick.sheets(lat, lon, denominator)[denominator]
             if (lambda s, w, n, e: s <= lat < n and w <= lon < e)(*sheetpick.bounds(name))]
    assert len(found) == 1
    return found[0]


@pytest.mark.parametrize('scale', [6, 8])
def test_sheet_name_field_keeps_every_feature_and_attribute(qgis, layers, points, scale):
    denominator = (SEVEN + (5_000, 2_000))[scale]
    output = str(layers['folder'] / f'named-{scale}.gpkg')
    results = run_algorithm(qgis, 'addsheetnamefield', {
        'INPUT': points, 'SCALE': scale, 'FIELD': 'sheet', 'OUTPUT': output})
    rows, fields = read_table(results['OUTPUT'])
    assert fields == ['code', 'label', 'name', 'sheet']
    assert [(r['code'], r['label']) for r in rows] == [(c, l) for c, l, _ in POINTS]
    assert [r['sheet'] for r in rows] == [expected_sheet(p, denominator) for _, _, p in POINTS]
    assert rows[2]['sheet'].endswith(' (Ю.П.)')
    # Lines and polygons: every sheet they take, as the module lists them.
    areas = str(layers['folder'] / f'named-areas-{scale}.gpkg')
    results = run_algorithm(qgis, 'addsheetnamefield', {
        'INPUT': layers['areas'], 'SCALE': 3, 'OUTPUT': areas})
    rows, fields = read_table(results['OUTPUT'])
    assert fields[-1] == 'sheet' and len(rows) == len(POLYGONS)
    for row, rings in zip(rows, read_back_polygons(layers['areas']).values()):
        assert {(SEVEN[3], n) for n in row['sheet'].split('; ')} == \
            reference.polygon_pairs(rings, {SEVEN[3]})

    # The expression function gives the same names.
    calculated = str(layers['folder'] / f'calculated-{scale}.gpkg')
    qgis('--json', 'run', 'native:fieldcalculator', '--', f'INPUT={points}',
         'FIELD_NAME=by_expression', 'FIELD_TYPE=2', 'FIELD_LENGTH=0',
         f'FORMULA=sheet_of($geometry, {denominator})', f'OUTPUT={calculated}')
    by_expression, _ = read_table(calculated)
    assert [r['by_expression'] for r in by_expression] == \
        [expected_sheet(p, denominator) for _, _, p in POINTS]


def test_the_finest_scales_and_copied_attributes(qgis, layers, points):
    output = str(layers['folder'] / 'fine.gpkg')
    results = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': points, 'SCALES': [7, 8], 'COPY_ATTRIBUTES': 'true', 'OUTPUT': output})
    rows, fields, _ = read_layer(results['OUTPUT'])
    assert fields == ['name', 'scale', 'denominator', 'hemisphere', 'feature_id',
                      'input_fid', 'code', 'label', 'input_name']
    got = {(r['code'], r['label'], r['input_name'], r['denominator'],
            marked(r['name'], r['hemisphere'])) for r, _, _ in rows}
    expected = set()
    for code, label, place in POINTS:
        for d in (5_000, 2_000):
            if place is not None:
                expected.add((code, label, label.upper(), d, expected_sheet(place, d)))
    assert got == expected
    check_sheet_rows(rows)
    # A grid of 1:2 000 sheets: 3 by 3 of them inside one 1:5 000 sheet.
    grid = str(layers['folder'] / 'grid-2k.gpkg')
    s, w, n, e = sheetpick.bounds('N-37-4-(180)')
    results = run_algorithm(qgis, 'sheetgridforextent', {
        'EXTENT': f'{w},{e},{s},{n} [EPSG:4284]', 'SCALE': 8, 'OUTPUT': grid})
    rows, _, _ = read_layer(results['OUTPUT'])
    assert sorted(r['name'] for r, _, _ in rows) == sorted(
        sheetpick.children('N-37-4-(180)', 2_000))
    # Attributes are copied to rows of one sheet and one feature only.
    done = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': points, 'ROWS': 1, 'COPY_ATTRIBUTES': 'true',
        'OUTPUT': str(layers['folder'] / 'never-copied.gpkg')}, check=False)
    assert done.returncode != 0 and 'attributes are copied' in done.stdout + done.stderr


def test_names_with_the_tables_attributes(qgis, layers):
    table = layers['folder'] / 'names-attributes.csv'
    table.write_text('name,note\nN-37-4-(256-и),fine\nM-36-XII,\n', encoding='utf-8')
    output = str(layers['folder'] / 'names-attributes.gpkg')
    results = run_algorithm(qgis, 'sheetoutlinefromnames', {
        'NAMES': 'N-37', 'TABLE': str(table), 'FIELD': 'name', 'COPY_ATTRIBUTES': 'true',
        'OUTPUT': output})
    rows, fields, _ = read_layer(results['OUTPUT'])
    assert fields == ['name', 'scale', 'denominator', 'hemisphere', 'input', 'input_name',
                      'note']
    assert [(r['name'], r['denominator'], r['input_name'], r['note']) for r, _, _ in rows] == [
        ('N-37', 1_000_000, None, None), ('N-37-4-(256-и)', 2_000, 'N-37-4-(256-и)', 'fine'),
        ('M-36-XII', 200_000, 'M-36-XII', '')]  # as the CSV reader gives an empty value
    check_sheet_rows(rows)
