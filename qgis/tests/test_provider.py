"""The provider inside a QGIS started here without a display: loaded as
QGIS loads a plugin, its algorithms run through processing.run on memory
layers in SK-42, so that the edge rules show without a datum shift."""

import sys

import pytest
import sheetpick
from qgis.core import (
    QgsApplication,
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
from reference import SEVEN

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
    return [(f['denominator'], f['name'], f.attributes()[3]) for f in layer.getFeatures()]


def test_provider_lists_three_algorithms_with_icons_and_help(qgis):
    provider = QgsApplication.processingRegistry().providerById('sheetpick')
    assert provider is not None
    assert provider.icon().pixmap(16, 16).size().width() == 16
    ids = sorted(a.id() for a in provider.algorithms())
    assert ids == ['sheetpick:mapsheetsforfeatures', 'sheetpick:sheetgridforextent',
                   'sheetpick:sheetoutlinefromnames']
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
    """{(denominator, name, south, west, north, east)} of the rows written."""
    found = set()
    for feature in layer.getFeatures():
        box = feature.geometry().boundingBox()
        found.add((feature['denominator'], feature['name'],
                   *(round(v, 9) for v in (box.yMinimum(), box.xMinimum(),
                                           box.yMaximum(), box.xMaximum()))))
    return found


def rounded(denominator, name, edges):
    return (denominator, name, *(round(v, 9) for v in edges))


@pytest.mark.parametrize('where', [(55.8, 37.7), (-0.1, 37.1), (0.1, 179.9)])
def test_a_sheet_outline_chooses_that_sheet_alone(qgis, where):
    # The outline of a 1:100 000 sheet, its edges as the module gives them
    # (a third of a degree is no exact double): that sheet, its own 1:10 000
    # sheets and its 1:1 000 000 sheet, none of the neighbours it touches.
    # In Moscow; south of the equator, touching it; by the 180th meridian.
    lat, lon = where
    name = sheetpick.sheet_of(lat, lon, SEVEN[3])
    mark = ' (Ю.П.)' if lat < 0 else ''
    edges = sheetpick.bounds(name + mark)
    layer = memory_layer('Polygon', [outline(edges)])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 3, 6], 'OUTPUT': 'memory:'})
    got = drawn(result['OUTPUT'])

    def mirrored(edges):  # a southern sheet is drawn in the south
        s, w, n, e = edges
        return (-n, w, -s, e) if lat < 0 else edges

    expected = {rounded(SEVEN[3], name, edges)}
    million = sheetpick.sheet_of(lat, lon, SEVEN[0])
    expected.add(rounded(SEVEN[0], million, mirrored(sheetpick.bounds(million))))
    for child in sheetpick.children(name, SEVEN[6]):
        expected.add(rounded(SEVEN[6], child, mirrored(sheetpick.bounds(child))))
    assert got == expected
    assert len([row for row in got if row[0] == SEVEN[6]]) == 64
    at_100k = {row[1:] for row in got if row[0] == SEVEN[3]}
    assert at_100k == {(name, *(round(v, 9) for v in edges))}
    for neighbour in sheetpick.neighbours(name + mark):
        s, w, n, e = sheetpick.bounds(neighbour)
        assert not any(row[1:] == (neighbour.replace(' (Ю.П.)', ''),
                                   *(round(v, 9) for v in (s, w, n, e))) for row in got)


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
    # rows carry no southern mark, as those of points do.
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
            (feature['denominator'], feature['name'],
             round(box.yMinimum(), 9), round(box.yMaximum(), 9)))
    # The Cape polygon's sheets are the mirror images of those its mirror
    # image in the north has, found by Shapely.
    wanted = {SEVEN[0], SEVEN[3], SEVEN[5]}
    mirror = [(x, -y) for x, y in cape]
    expected = set()
    for d, name in reference.inside_pairs([mirror], wanted):
        s, _, n, _ = sheetpick.bounds(name)
        expected.add((d, name, round(-n, 9), round(-s, 9)))
    assert by_feature[1] == expected
    assert all(' (' not in name for _, name, _, _ in by_feature[1])
    million = {(name, south, north) for d, name, south, north in by_feature[2] if d == SEVEN[0]}
    assert million == {('A-37', -4.0, 0.0)}
    million = {(name, south, north) for d, name, south, north in by_feature[3] if d == SEVEN[0]}
    assert million == {('A-37', -4.0, 0.0), ('A-37', 0.0, 4.0)}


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
    # Names do not tell the hemisphere: the southern twin of a sheet has the
    # northern one's name, and the plugin draws the twin the feature touches.
    layer = memory_layer('Point', ['Point (18.41 -33.91)', 'Point (37.1 0)'])
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': layer, 'SCALES': [0, 2, 6], 'OUTPUT': 'memory:'})
    cape, equator = [], []
    for feature in result['OUTPUT'].getFeatures():
        box = feature.geometry().boundingBox()
        (cape if feature['feature_id'] == 1 else equator).append(
            (feature['name'], box.yMinimum(), box.yMaximum()))
    assert sorted(n for n, _, _ in cape) == sorted(
        n for names in sheetpick.sheets(-33.91, 18.41, scales=[1_000_000, 200_000, 10_000]).values()
        for n in names)
    for name, south, north in cape:
        s, _, n, _ = sheetpick.bounds(name)
        assert (south, north) == pytest.approx((-n, -s), abs=1e-12)
        assert south <= -33.91 <= north
    # On the equator a point touches both twins of each sheet.
    by_name = {}
    for name, south, north in equator:
        by_name.setdefault(name, []).append((round(south, 9), round(north, 9)))
    assert sorted(by_name['A-37']) == [(-4.0, 0.0), (0.0, 4.0)]

    result = qgis.run('sheetpick:sheetgridforextent', {
        'EXTENT': '18.0,19.0,-34.5,-33.5 [EPSG:4284]', 'SCALE': 2, 'OUTPUT': 'memory:'})
    boxes = [(f['name'], f.geometry().boundingBox()) for f in result['OUTPUT'].getFeatures()]
    assert [(n, round(b.yMinimum(), 9), round(b.yMaximum(), 9), b.xMinimum(), b.xMaximum())
            for n, b in boxes] == [
        (sheetpick.sheet_of(-34.3, 18.5, 200_000), round(-34 - 2 / 3, 9), -34.0, 18.0, 19.0),
        (sheetpick.sheet_of(-33.7, 18.5, 200_000), -34.0, round(-33 - 1 / 3, 9), 18.0, 19.0)]
    # An extent whose south edge is a southern sheet's north edge leaves that sheet out.
    result = qgis.run('sheetpick:sheetgridforextent', {
        'EXTENT': '18.0,19.0,-34.0,-33.5 [EPSG:4284]', 'SCALE': 2, 'OUTPUT': 'memory:'})
    assert [f['name'] for f in result['OUTPUT'].getFeatures()] == [boxes[1][0]]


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
    # Processing stops at an invalid geometry unless told to let it through,
    # as here; the plugin then takes the inside as GEOS mends it: the two
    # triangles, with no area at the knot.
    layer = memory_layer('Polygon', ['Polygon ((37 55, 38 56, 38 55, 37 56, 37 55))'])
    with pytest.raises(QgsProcessingException):
        qgis.run('sheetpick:mapsheetsforfeatures', {
            'INPUT': layer, 'SCALES': [4], 'OUTPUT': 'memory:'})

    def checked(how):
        return QgsProcessingFeatureSourceDefinition(
            layer.id(), False, -1,
            QgsProcessingFeatureSourceDefinition.FlagOverrideDefaultGeometryCheck, how)

    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': checked(QgsFeatureRequest.GeometrySkipInvalid), 'SCALES': [4],
        'OUTPUT': 'memory:'})
    assert result['OUTPUT'].featureCount() == 0
    result = qgis.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': checked(QgsFeatureRequest.GeometryNoCheck), 'SCALES': [4],
        'OUTPUT': 'memory:'})
    got = {f['name'] for f in result['OUTPUT'].getFeatures()}
    triangles = [[(37, 55), (37.5, 55.5), (37, 56)], [(38, 55), (38, 56), (37.5, 55.5)]]
    assert got == {n for triangle in triangles
                   for _, n in reference.polygon_pairs([triangle], {50_000})}
    inside = {sheetpick.sheet_of(55.5, 37.1, 50_000), sheetpick.sheet_of(55.5, 37.9, 50_000)}
    above_the_knot = sheetpick.sheet_of(55.9, 37.5, 50_000)
    assert inside <= got
    assert above_the_knot not in got
    # The sheets west of 37°E and east of 38°E only touch the sides: none is chosen.
    assert all(37 <= sheetpick.bounds(name)[1] and sheetpick.bounds(name)[3] <= 38
               for name in got)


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
