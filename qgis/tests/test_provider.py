"""The provider inside a QGIS started here without a display: loaded as
QGIS loads a plugin, its algorithms run through processing.run on memory
layers, most in SK-42, so that the edge rules show without a datum shift,
and one in WGS 84 near sheet edges, where the plugin must agree with PROJ's
cs2cs and the module rather than with QGIS's own choice of transformation."""

import os
import subprocess
import sys

import numpy as np
import pytest
import sheetpick
from qgis.core import (
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsFeature,
    QgsFeatureRequest,
    QgsGeometry,
    QgsPointXY,
    QgsProcessingException,
    QgsProcessingFeatureSourceDefinition,
    QgsProject,
    QgsVectorLayer,
)

import reference
from reference import SEVEN, SOUTH_MARK, marked

sys.path.insert(0, '/usr/share/qgis/python/plugins')
sys.path.insert(0, reference.PLUGIN_PARENT)


@pytest.fixture(scope='module')
def qgis():
    QgsApplication.setPrefixPath('/usr', True)
    application = QgsApplication([], False)
    application.initQgis()
    from processing.core.Processing import Processing
    Processing.initialize()
    import sheetpick_qgis
    plugin = sheetpick_qgis.classFactory(None)
    plugin.initProcessing()
    import processing
    yield processing
    plugin.unload()


def memory_layer(kind, wkts, crs='EPSG:4284'):
    layer = QgsVectorLayer(f'{kind}?crs={crs}', 'input', 'memory')
    features = []
    for wkt in wkts:  # WKT, or a QgsGeometry whose doubles must stay exact
        feature = QgsFeature()
        feature.setGeometry(wkt if isinstance(wkt, QgsGeometry) else QgsGeometry.fromWkt(wkt))
        features.append(feature)
    layer.dataProvider().addFeatures(features)
    QgsProject.instance().addMapLayer(layer)
    return layer


def rows_of(layer):
    """(denominator, name with the southern mark, feature id or ids) of the rows."""
    return [(f['denominator'], marked(f['name'], f['hemisphere']), f.attributes()[-1])
            for f in layer.getFeatures()]


def test_provider_lists_four_algorithms_with_icons_and_help(qgis):
    provider = QgsApplication.processingRegistry().providerById('sheetpick')
    assert provider is not None
    assert provider.icon().pixmap(16, 16).size().width() == 16
    ids = sorted(a.id() for a in provider.algorithms())
    assert ids == ['sheetpick:addsheetnamefield', 'sheetpick:mapsheetsforfeatures',
                   'sheetpick:sheetgridforextent', 'sheetpick:sheetoutlinefromnames']
    for algorithm in provider.algorithms():
        assert algorithm.icon().pixmap(16, 16).size().width() == 16
        assert 'Example' in algorithm.shortHelpString() or 'Пример' in algorithm.shortHelpString()


def test_points_on_edges_and_selection(qgis):
    # The corner of four 1:10 000 sheets (55°45'N 37°37'30"E), a point inside
    # one, and a point left out of the selection.
    layer = memory_layer('Point', ['Point (37.625 55.75)', 'Point (37.61 55.76)',
                                   'Point (30.1 50.1)'])
    layer.selectByIds([1, 2])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': QgsProcessingFeatureSourceDefinition(layer.id(), selectedFeaturesOnly=True),
        'SCALES': [6], 'OUTPUT': 'memory:'})
    got = rows_of(result['OUTPUT'])
    expected = [(d, n, 1) for d, n in sorted(reference.pairs(
        sheetpick.sheets(55.75, 37.625), {SEVEN[6]}))]
    expected += [(d, n, 2) for d, n in sorted(reference.pairs(
        sheetpick.sheets(55.76, 37.61), {SEVEN[6]}))]
    assert sorted(got) == sorted(expected)
    assert len([r for r in got if r[2] == 1]) == 4


def test_polygon_with_a_hole_and_a_multipolygon(qgis):
    shell = [(37.05, 55.05), (37.95, 55.10), (37.90, 55.90), (37.10, 55.80), (37.05, 55.05)]
    hole = [(37.30, 55.30), (37.70, 55.30), (37.70, 55.62), (37.30, 55.62), (37.30, 55.30)]
    tiny = [(39.01, 54.01), (39.02, 54.01), (39.02, 54.02), (39.01, 54.01)]

    def wkt(ring):
        return '(' + ', '.join(f'{x} {y}' for x, y in ring) + ')'

    layer = memory_layer('MultiPolygon', [
        f'MultiPolygon ((({wkt(shell)[1:-1]}), ({wkt(hole)[1:-1]})), (({wkt(tiny)[1:-1]})))'])
    wanted = {SEVEN[2], SEVEN[3], SEVEN[5]}
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [2, 3, 5], 'ROWS': 1, 'OUTPUT': 'memory:'})
    got = {(d, n) for d, n, _ in rows_of(result['OUTPUT'])}
    expected = reference.polygon_pairs([shell, hole], wanted) | reference.polygon_pairs(
        [tiny], wanted)
    assert got == expected
    # A 1:25 000 sheet wholly inside the hole is not chosen.
    assert (SEVEN[5], sheetpick.sheet_of(55.46, 37.5, SEVEN[5])) not in got


def outline(edges):
    """The four corners of a sheet's edges (south, west, north, east), exact."""
    south, west, north, east = edges
    return QgsGeometry.fromPolygonXY([[QgsPointXY(west, south), QgsPointXY(east, south),
                                       QgsPointXY(east, north), QgsPointXY(west, north),
                                       QgsPointXY(west, south)]])


def drawn(layer):
    """{(denominator, name with the southern mark, south, west, north, east)}
    of the rows written."""
    found = set()
    for feature in layer.getFeatures():
        box = feature.geometry().boundingBox()
        found.add((feature['denominator'], marked(feature['name'], feature['hemisphere']),
                   *(round(v, 9) for v in (box.yMinimum(), box.xMinimum(),
                                           box.yMaximum(), box.xMaximum()))))
    return found


def rounded(denominator, name):
    return (denominator, name, *(round(v, 9) for v in sheetpick.bounds(name)))


@pytest.mark.parametrize('where', [(55.8, 37.7), (-0.1, 37.1), (0.1, 179.9)])
def test_a_sheet_outline_chooses_that_sheet_alone(qgis, where):
    # The outline of a 1:100 000 sheet, its edges as the module gives them
    # (a third of a degree is no exact double): that sheet, its own 1:10 000
    # sheets and its 1:1 000 000 sheet, none of the neighbours it touches.
    # In Moscow; south of the equator, touching it; by the 180th meridian.
    lat, lon = where
    name = sheetpick.sheet_of(lat, lon, SEVEN[3])
    layer = memory_layer('Polygon', [outline(sheetpick.bounds(name))])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 3, 6], 'OUTPUT': 'memory:'})
    got = drawn(result['OUTPUT'])
    expected = {rounded(SEVEN[3], name), rounded(SEVEN[0], sheetpick.sheet_of(lat, lon, SEVEN[0]))}
    expected |= {rounded(SEVEN[6], child) for child in sheetpick.children(name, SEVEN[6])}
    assert got == expected
    assert len([row for row in got if row[0] == SEVEN[6]]) == 64
    assert all(row[1].endswith(SOUTH_MARK) == (lat < 0) for row in got)
    for neighbour in sheetpick.neighbours(name):
        assert rounded(SEVEN[3], neighbour) not in got


def test_a_band_round_most_of_the_earth_is_taken_as_qgis_draws_it(qgis):
    # QGIS draws the edges straight in longitude and latitude: this is a band
    # from 179.9°W east to 179.9°E, not a strip across the 180th meridian.
    layer = memory_layer('Polygon', ['Polygon ((-179.9 0.5, 179.9 0.5, 179.9 1, -179.9 1, '
                                     '-179.9 0.5))'])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0], 'OUTPUT': 'memory:'})
    got = sorted(f['name'] for f in result['OUTPUT'].getFeatures())
    assert got == sorted(f'A-{zone}' for zone in range(1, 61))


def test_southern_polygons_are_drawn_in_the_south(qgis):
    # Near Cape Town; from the equator southward; across the equator. The
    # rows name the sheets as the grid spells them, hemisphere S.
    cape = [(18.3, -34.2), (18.9, -34.1), (18.7, -33.7), (18.3, -34.2)]
    below = [(37.1, -1), (37.2, -1), (37.2, 0), (37.1, 0), (37.1, -1)]
    across = [(37.1, -1), (37.2, -1), (37.2, 1), (37.1, 1), (37.1, -1)]

    def wkt(ring):
        return 'Polygon ((' + ', '.join(f'{x} {y}' for x, y in ring) + '))'

    layer = memory_layer('Polygon', [wkt(cape), wkt(below), wkt(across)])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 3, 5], 'OUTPUT': 'memory:'})
    by_feature = {}
    for feature in result['OUTPUT'].getFeatures():
        box = feature.geometry().boundingBox()
        by_feature.setdefault(feature['feature_id'], set()).add(
            (feature['denominator'], feature['name'], feature['hemisphere'],
             round(box.yMinimum(), 9), round(box.yMaximum(), 9)))
    # The Cape polygon's sheets are the mirror images of those its mirror
    # image in the north has, found by Shapely.
    wanted = {SEVEN[0], SEVEN[3], SEVEN[5]}
    mirror = [(x, -y) for x, y in cape]
    expected = set()
    for d, name in reference.inside_pairs([mirror], wanted):
        s, _, n, _ = sheetpick.bounds(name)
        expected.add((d, name, 'S', round(-n, 9), round(-s, 9)))
    assert by_feature[1] == expected
    million = {row[1:] for row in by_feature[2] if row[0] == SEVEN[0]}
    assert million == {('A-37', 'S', -4.0, 0.0)}
    million = {row[1:] for row in by_feature[3] if row[0] == SEVEN[0]}
    assert million == {('A-37', 'S', -4.0, 0.0), ('A-37', 'N', 0.0, 4.0)}


def test_outline_from_names_and_grid(qgis):
    names = [sheetpick.sheet_of(55.75, 37.62, d) for d in SEVEN]
    result = qgis.run('sheetpick:sheetoutlinefromnames', {
        'NAMES': '\n'.join(names + ['nonsense']), 'OUTPUT': 'memory:'})
    assert result['BAD_NAMES'] == 1
    layer = result['OUTPUT']
    assert [(f['name'], f['denominator']) for f in layer.getFeatures()] == list(zip(names, SEVEN))
    for feature in layer.getFeatures():
        s, w, n, e = sheetpick.bounds(feature['name'])
        box = feature.geometry().boundingBox()
        assert (box.xMinimum(), box.yMinimum(), box.xMaximum(), box.yMaximum()) == \
            pytest.approx((w, s, e, n), abs=1e-12)

    # The grid over an extent given in WGS 84 with a sheet edge inside it.
    result = qgis.run('sheetpick:sheetgridforextent', {
        'EXTENT': '37.2,37.9,55.6,55.75 [EPSG:4326]', 'SCALE': 4, 'OUTPUT': 'memory:'})
    layer = result['OUTPUT']
    assert layer.crs().authid() == 'EPSG:4284'
    got = {(SEVEN[4], f['name']) for f in layer.getFeatures()}
    # The extent in SK-42 is a little larger than the same numbers in WGS 84:
    # every sheet of the untransformed extent is there, and no more than a
    # row and a column besides.
    inner = reference.grid_pairs(55.6005, 37.2025, 55.7495, 37.8975, SEVEN[4])
    assert inner <= got
    assert len(got) <= len(inner) + 8 + 3 + 1


def test_bad_parameters_raise(qgis):
    layer = memory_layer('Point', ['Point (37.6 55.7)'])
    with pytest.raises(QgsProcessingException):
        qgis.run('sheetpick:mapsheetsforfeatures', {
            'INPUT': layer, 'SHEETS_CRS': 'EPSG:3857', 'OUTPUT': 'memory:'})
    with pytest.raises(QgsProcessingException):
        qgis.run('sheetpick:sheetoutlinefromnames', {'NAMES': '', 'OUTPUT': 'memory:'})
    with pytest.raises(QgsProcessingException):
        qgis.run('sheetpick:sheetgridforextent', {
            'EXTENT': '-180,180,-80,80 [EPSG:4284]', 'SCALE': 6, 'OUTPUT': 'memory:'})


def test_southern_sheets_are_drawn_in_the_south(qgis):
    # Names repeat in the south: the hemisphere field tells the two sheets
    # apart, and each is drawn in its own hemisphere.
    layer = memory_layer('Point', ['Point (18.41 -33.91)', 'Point (37.1 0)'])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 2, 6], 'OUTPUT': 'memory:'})
    cape, equator = [], []
    for feature in result['OUTPUT'].getFeatures():
        box = feature.geometry().boundingBox()
        (cape if feature['feature_id'] == 1 else equator).append(
            (feature['name'], feature['hemisphere'], box.yMinimum(), box.yMaximum()))
    assert sorted(n for n, _, _, _ in cape) == sorted(
        n for names in sheetpick.sheets(-33.91, 18.41, scales=[1_000_000, 200_000, 10_000],
                                        south_mark=False).values()
        for n in names)
    for name, hemisphere, south, north in cape:
        assert hemisphere == 'S'
        assert (south, north) == pytest.approx(sheetpick.bounds(name + SOUTH_MARK)[::2],
                                               abs=1e-12)
        assert south <= -33.91 <= north
    # On the equator a point touches the sheets on both sides of it.
    assert sorted((n, h, s, e) for n, h, s, e in equator if n == 'A-37') == [
        ('A-37', 'N', 0.0, 4.0), ('A-37', 'S', -4.0, 0.0)]

    # I-34 (32..36S, 18..24E) at 1:200 000: sheets 40' by 1 degree, numbered
    # from the corner far from the equator: rows 2 and 3 of column 0, XIII
    # (34d..34d40'S) and XIX (33d20'..34dS).
    result = qgis.run('sheetpick:sheetgridforextent', {
        'EXTENT': '18.0,19.0,-34.5,-33.5 [EPSG:4284]', 'SCALE': 2, 'OUTPUT': 'memory:'})
    rows = [(f['name'], f['hemisphere'], *(round(v, 9) for v in (
        f.geometry().boundingBox().yMinimum(), f.geometry().boundingBox().yMaximum())))
        for f in result['OUTPUT'].getFeatures()]
    assert sorted(rows) == [('I-34-XIII', 'S', round(-34 - 2 / 3, 9), -34.0),
                            ('I-34-XIX', 'S', -34.0, round(-33 - 1 / 3, 9))]
    # An extent whose south edge is a sheet's north edge leaves that sheet out.
    result = qgis.run('sheetpick:sheetgridforextent', {
        'EXTENT': '18.0,19.0,-34.0,-33.5 [EPSG:4284]', 'SCALE': 2, 'OUTPUT': 'memory:'})
    assert [f['name'] for f in result['OUTPUT'].getFeatures()] == ['I-34-XIX']


def test_the_grid_across_the_180th_meridian(qgis):
    # Row Q spans 64..68N; zone 60 is 174..180E, zone 1 180..174W.
    for extent, names in (('175,185,65,66', {'Q-60', 'Q-1'}), ('175,185,61,62', {'P-60', 'P-1'}),
                          ('179.5,180.5,65,66', {'Q-60', 'Q-1'})):
        result = qgis.run('sheetpick:sheetgridforextent', {
            'EXTENT': extent + ' [EPSG:4284]', 'SCALE': 0, 'OUTPUT': 'memory:'})
        got = {f['name']: f.geometry().boundingBox() for f in result['OUTPUT'].getFeatures()}
        assert set(got) == names, extent
        for name, box in got.items():
            assert (box.xMinimum(), box.xMaximum()) == (
                (174, 180) if name.endswith('-60') else (-180, -174))


def test_outline_from_names_reads_the_southern_mark_and_joined_names(qgis):
    result = qgis.run('sheetpick:sheetoutlinefromnames', {
        'NAMES': 'I-56-75 (Ю.П.); I-56-75 I-56-75 (ЮП)\nP-47, 48', 'OUTPUT': 'memory:'})
    assert result['BAD_NAMES'] == 0
    rows = [(f['name'], f['hemisphere'], f['input'], f.geometry().boundingBox())
            for f in result['OUTPUT'].getFeatures()]
    # I-56 spans 32..36 degrees and 150..156E; its 75th 1:100 000 sheet,
    # row 6 and column 2 from the corner far from the equator, covers
    # 33d40'..34d and 151..151d30'E, in the south the mirror image.
    assert [(n, h, i) for n, h, i, _ in rows] == [
        ('I-56-75', 'S', 'I-56-75 (Ю.П.)'), ('I-56-75', 'N', 'I-56-75'),
        ('P-47, 48', 'N', 'P-47, 48')]
    edges = [(b.yMinimum(), b.xMinimum(), b.yMaximum(), b.xMaximum()) for *_, b in rows]
    assert edges[0] == pytest.approx((-34, 151, -33 - 2 / 3, 151.5), abs=1e-12)
    assert edges[1] == pytest.approx((33 + 2 / 3, 151, 34, 151.5), abs=1e-12)
    assert edges[2] == pytest.approx((60, 96, 64, 108), abs=1e-12)


def test_points_in_wgs84_agree_with_cs2cs_not_with_qgis_own_transformation(qgis):
    # Points a metre or so from the edges of 1:10 000 sheets in SK-42 (a
    # 1:10 000 sheet is 2'30" by 3'45"), given in WGS 84 by cs2cs.
    rng = np.random.default_rng(11)
    count = 300
    lat = 55 + rng.integers(0, 48, count) / 24 + 1 / 48
    lon = 36 + rng.integers(0, 64, count) / 16 + rng.choice([-1, 1], count) * rng.uniform(
        0.5e-5, 3e-5, count)
    wgs_lat, wgs_lon = cs2cs(lat, lon, 'EPSG:4284', 'EPSG:4326')
    sk_lat, sk_lon = cs2cs(wgs_lat, wgs_lon, 'EPSG:4326', 'EPSG:4284')
    layer = memory_layer('Point', ['Point (%.12f %.12f)' % p for p in zip(wgs_lon, wgs_lat)],
                         crs='EPSG:4326')
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [6], 'OUTPUT': 'memory:'})
    got = {}
    for d, name, fid in rows_of(result['OUTPUT']):
        got.setdefault(fid, set()).add(name)
    expected = {i + 1: {n} for i, n in enumerate(sheetpick.sheet_of(sk_lat, sk_lon, '10k'))}
    assert got == expected
    # QGIS's own transformation picks another operation: some points would
    # land in other sheets by it.
    transform = QgsCoordinateTransform(QgsCoordinateReferenceSystem('EPSG:4326'),
                                       QgsCoordinateReferenceSystem('EPSG:4284'),
                                       QgsProject.instance())
    by_qgis = [transform.transform(QgsPointXY(x, y)) for x, y in zip(wgs_lon, wgs_lat)]
    other = sheetpick.sheet_of([p.y() for p in by_qgis], [p.x() for p in by_qgis], '10k')
    assert sum({n} != expected[i + 1] for i, n in enumerate(other)) > 10


def cs2cs(first, second, source, target):
    """PROJ's cs2cs on latitude-longitude positions: the two columns."""
    lines = ''.join('%.12f %.12f\n' % p for p in zip(first, second))
    out = subprocess.run(['cs2cs', '-d', '12', source, target], input=lines,
                         capture_output=True, text=True, check=True).stdout
    table = np.array([line.split()[:2] for line in out.splitlines()], dtype=float)
    return table[:, 0], table[:, 1]


def test_a_polygon_of_too_many_sheets_is_skipped_and_the_rest_done(qgis):
    layer = memory_layer('Polygon', ['Polygon ((30 40, 100 40, 100 70, 30 70, 30 40))',
                                     'Polygon ((37.61 55.76, 37.62 55.76, 37.62 55.77, '
                                     '37.61 55.76))'])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 6], 'OUTPUT': 'memory:'})
    ids = {f['feature_id'] for f in result['OUTPUT'].getFeatures()}
    assert ids == {2}


def test_a_ring_that_crosses_itself(qgis):
    # A bow tie: two triangles meeting at 55°30'N 37°30'E.
    # Processing stops at an invalid geometry unless told to let it through;
    # let through, the module refuses it, as the command-line tool does:
    # nothing mends it into two triangles.
    layer = memory_layer('Polygon', ['Polygon ((37 55, 38 56, 38 55, 37 56, 37 55))'])
    with pytest.raises(QgsProcessingException):
        qgis.run('sheetpick:mapsheetsforfeatures', {
            'INPUT': layer, 'SCALES': [4], 'OUTPUT': 'memory:'})

    def checked(how):
        return QgsProcessingFeatureSourceDefinition(
            layer.id(), False, -1,
            QgsProcessingFeatureSourceDefinition.FlagOverrideDefaultGeometryCheck, how)

    for how in (QgsFeatureRequest.GeometrySkipInvalid, QgsFeatureRequest.GeometryNoCheck):
        result = qgis.run('sheetpick:mapsheetsforfeatures', {
            'INPUT': checked(how), 'SCALES': [4], 'OUTPUT': 'memory:'})
        assert result['OUTPUT'].featureCount() == 0, how


def test_features_off_the_earth_are_skipped_and_the_rest_done(qgis):
    # A layer that claims SK-42 but holds metres: latitudes far past the pole.
    layer = memory_layer('LineString', ['LineString (7400000 6200000, 7410000 6210000)',
                                        'LineString (37.61 55.76, 37.62 55.77)',
                                        'LineString (37.6 95, 37.7 55.7)'])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0], 'OUTPUT': 'memory:'})
    assert [(f['feature_id'], f['name']) for f in result['OUTPUT'].getFeatures()] == [
        (2, 'N-37')]


def test_sheets_by_the_pole_stop_at_it(qgis):
    layer = memory_layer('Point', ['Point (37.6 89.5)'])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0], 'OUTPUT': 'memory:'})
    (feature,) = result['OUTPUT'].getFeatures()
    assert feature.geometry().boundingBox().yMaximum() == 90
    assert feature.geometry().isGeosValid()


class Recorded:
    """A Processing feedback that keeps what the algorithm reports."""

    def __new__(cls):
        from qgis.core import QgsProcessingFeedback

        class Feedback(QgsProcessingFeedback):
            def __init__(self):
                super().__init__()
                self.errors, self.infos = [], []

            def reportError(self, error, fatalError=False):
                self.errors.append(error)

            def pushInfo(self, info):
                self.infos.append(info)
        return Feedback()


def run_with_check(qgis, algorithm, parameters, check):
    from qgis.core import QgsProcessingContext
    context = QgsProcessingContext()
    context.setProject(QgsProject.instance())
    context.setInvalidGeometryCheck(check)
    feedback = Recorded()
    return qgis.run(algorithm, parameters, context=context, feedback=feedback), feedback


BOW_TIE = 'Polygon ((37 55, 38 56, 38 55, 37 56, 37 55))'


def test_an_invalid_polygon_is_refused_as_the_module_refuses_it(qgis):
    layer = memory_layer('Polygon', [BOW_TIE, 'Polygon ((37.1 55.1, 37.2 55.1, 37.2 55.2, 37.1 55.1))'])
    with pytest.raises(ValueError, match='not valid'):  # the module, as the tool
        sheetpick.sheets_for_polygon(
            {'type': 'Polygon', 'coordinates': [[(37, 55), (38, 56), (38, 55), (37, 56), (37, 55)]]},
            '1M')
    # Without Processing's check the module decides, and mends nothing.
    result, feedback = run_with_check(qgis, 'sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 3], 'OUTPUT': 'memory:'}, QgsFeatureRequest.GeometryNoCheck)
    assert {f['feature_id'] for f in result['OUTPUT'].getFeatures()} == {2}
    assert any('Feature 1 skipped' in e and 'not valid' in e for e in feedback.errors), \
        feedback.errors
    # Processing told to skip invalid features says it skipped it.
    result, feedback = run_with_check(qgis, 'sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0], 'OUTPUT': 'memory:'},
        QgsFeatureRequest.GeometrySkipInvalid)
    assert {f['feature_id'] for f in result['OUTPUT'].getFeatures()} == {2}
    assert feedback.errors == ['Feature 1 skipped: its geometry is invalid.']
    result, feedback = run_with_check(qgis, 'sheetpick:addsheetnamefield', {
        'INPUT': layer, 'SCALE': 0, 'OUTPUT': 'memory:'}, QgsFeatureRequest.GeometryNoCheck)
    assert [f['sheet'] for f in result['OUTPUT'].getFeatures()] == [None, 'N-37']


def test_a_ring_drawn_the_long_way_round_is_taken_as_drawn(qgis):
    ring = [(170, 61), (-170, 61), (-170, 62), (170, 62), (170, 61)]
    wkt = 'Polygon ((' + ', '.join(f'{x} {y}' for x, y in ring) + '))'
    for crs in ('EPSG:4284', 'EPSG:4326'):
        layer = memory_layer('Polygon', [wkt], crs=crs)
        result = qgis.run('sheetpick:mapsheetsforfeatures', {
            'INPUT': layer, 'SCALES': [0], 'OUTPUT': 'memory:'})
        got = sorted(f['name'] for f in result['OUTPUT'].getFeatures())
        expected = sheetpick.sheets_for_polygon({'type': 'Polygon', 'coordinates': [ring]}, '1M',
                                                crs=crs)[1_000_000]
        assert len(expected) == 58 and got == sorted(expected), crs


def test_an_extent_across_180_degrees_is_taken_west_edge_first(qgis, tmp_path):
    tool = subprocess.run([os.environ['SHEETPICK_CLI'], '--scale', '200k', '--bbox', '61', '170', '62', '-170'],
                          capture_output=True, text=True, check=True).stdout.split('\n')
    expected = sorted(line for line in tool if line and not line.startswith('#'))
    for extent in ('170,-170,61,62 [EPSG:4284]', '170,190,61,62 [EPSG:4284]'):
        result = qgis.run('sheetpick:sheetgridforextent', {
            'EXTENT': extent, 'SCALE': 2, 'OUTPUT': 'memory:'})
        assert sorted(f['name'] for f in result['OUTPUT'].getFeatures()) == expected, extent
    # West edge west of the east edge: the extent as written, the long way.
    result = qgis.run('sheetpick:sheetgridforextent', {
        'EXTENT': '-170,170,61,62 [EPSG:4284]', 'SCALE': 0, 'OUTPUT': 'memory:'})
    assert len(list(result['OUTPUT'].getFeatures())) == 58


def expression_on(layer, text):
    from qgis.core import QgsExpression, QgsExpressionContext, QgsExpressionContextUtils
    context = QgsExpressionContext(QgsExpressionContextUtils.globalProjectLayerScopes(layer))
    expression = QgsExpression(text)
    answers = []
    for feature in layer.getFeatures():
        context.setFeature(feature)
        answers.append((expression.evaluate(context), expression.evalErrorString()))
    return answers


def test_the_expression_reads_a_layer_crs_that_has_no_code(qgis):
    from osgeo import osr
    # A WGS 84 look-alike given by its PROJ string, and a local Gauss-Kruger
    # system on Krassovsky's ellipsoid with the SK-42 shift (as local MSKs are).
    local = ('+proj=tmerc +lat_0=0 +lon_0=37.5 +k=1 +x_0=1300000 +y_0=-6100000 +ellps=krass '
             '+towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +units=m +no_defs')
    sk42, there = osr.SpatialReference(), osr.SpatialReference()
    sk42.ImportFromEPSG(4284)
    there.ImportFromProj4(local)
    for srs in (sk42, there):
        srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    x, y = osr.CoordinateTransformation(sk42, there).TransformPoint(37.61, 55.76)[:2]
    for proj, point, crs in (
            ('+proj=longlat +ellps=WGS84 +towgs84=0,0,0.001,0,0,0,0', (37.624, 55.77), None),
            (local, (x, y), local)):
        layer = QgsVectorLayer('Point', 'input', 'memory')
        layer.setCrs(QgsCoordinateReferenceSystem.fromProj(proj))
        assert layer.crs().isValid() and not layer.crs().authid()
        feature = QgsFeature()
        feature.setGeometry(QgsGeometry.fromPointXY(QgsPointXY(*point)))
        layer.dataProvider().addFeatures([feature])
        answer, error = expression_on(layer, 'sheet_of($geometry, 10000)')[0]
        module = sheetpick.sheet_of(point[1], point[0], '10k', crs=layer.crs())
        field = qgis.run('sheetpick:addsheetnamefield', {
            'INPUT': layer, 'SCALE': 6, 'OUTPUT': 'memory:'})['OUTPUT']
        assert (answer, error) == (module, ''), proj
        assert [f['sheet'] for f in field.getFeatures()] == [module]
    assert module == sheetpick.sheet_of(55.76, 37.61, '10k')


def test_refusals_keep_each_line_in_one_language(qgis, monkeypatch):
    from sheetpick_qgis import core

    feedback = Recorded()
    error = ValueError('latitude 95.0 is outside -90.0..90.0 degrees')
    core.report(feedback, error, lambda why: 'Feature 3 skipped: ' + why, 'Объект 3 пропущен.')
    assert feedback.errors == ['Feature 3 skipped: latitude 95.0 is outside -90.0..90.0 degrees']
    monkeypatch.setattr(core, 'english', lambda: False)
    feedback = Recorded()
    core.report(feedback, error, lambda why: 'Feature 3 skipped: ' + why, 'Объект 3 пропущен.')
    assert feedback.errors == ['Объект 3 пропущен.']
    assert feedback.infos == ['latitude 95.0 is outside -90.0..90.0 degrees']


def test_the_help_says_where_a_point_on_an_edge_goes(qgis):
    from qgis.core import QgsApplication as Application
    help_text = Application.processingRegistry().algorithmById(
        'sheetpick:addsheetnamefield').shortHelpString()
    assert 'north-east' not in help_text and 'south of it in the southern' in help_text
    # As the module decides it: on the parallel -34 degrees the southern sheet below.
    assert sheetpick.sheet_of(-34.0, 151.5, '1M') == sheetpick.sheet_of(-34.5, 151.7, '1M')
    grid = Application.processingRegistry().algorithmById(
        'sheetpick:sheetgridforextent').shortHelpString()
    assert '170,-170,61,62' in grid
