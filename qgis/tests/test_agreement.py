"""The shared table of cases (tests/agreement/cases.json) answered by the
plugin's "sheets of features" algorithm through qgis_process: each case's
GeoJSON file, in its own CRS, must give the sheets the table's other
answers give (tests/agreement/test_agreement.py), at the scales the
algorithm offers."""

import importlib.util
import os

import pytest
from osgeo import ogr

from test_qgis_process import qgis, run_algorithm  # noqa: F401 (a fixture)
from reference import marked, read_layer

# The table's own runner, loaded under a name of its own (this file has its name).
_spec = importlib.util.spec_from_file_location('agreement_table', os.path.join(
    os.environ['SHEETPICK_QGIS_SOURCE'], '..', 'tests', 'agreement', 'test_agreement.py'))
table = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(table)

OFFERED = (1_000_000, 500_000, 200_000, 100_000, 50_000, 25_000, 10_000, 5_000, 2_000)


@pytest.mark.parametrize('case', [c for c in table.ANSWERED if table.geojson(c) is not None],
                         ids=lambda c: c['name'])
def test_the_plugin_answers_the_table_as_the_tool_does(case, qgis, tmp_path):  # noqa: F811
    shown = [s for s in case['scales'] if table.DENOMINATORS[s] in OFFERED]
    if not shown:
        pytest.skip('no scale the algorithm offers')
    if case.get('issued'):
        pytest.skip('the algorithm writes single sheets, not sheets as issued')
    case = dict(case, scales=shown)
    expected = table.cli_answers(case, tmp_path)['cli json']
    path = tmp_path / 'case.geojson'
    path.write_text(table.json.dumps(table.geojson(case)), encoding='utf-8')
    results = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': str(path), 'SCALES': [OFFERED.index(table.DENOMINATORS[s]) for s in shown],
        'PROJECTION': 1 if case.get('sphere') else 0, 'ROWS': 0,
        'OUTPUT': str(tmp_path / 'sheets.gpkg')})
    rows, fields, epsg = read_layer(results['OUTPUT'])
    by_denominator = {table.DENOMINATORS[s]: s for s in shown}
    found = {s: set() for s in shown}
    for attributes, _, _ in rows:
        found[by_denominator[attributes['denominator']]].add(
            marked(attributes['name'], attributes['hemisphere']))
    assert found == expected


@pytest.mark.parametrize('case', [c for c in table.ANSWERED if c['kind'] == 'box'],
                         ids=lambda c: c['name'])
def test_the_grid_answers_the_tables_boxes_as_the_tool_does(case, qgis, tmp_path):  # noqa: F811
    (south, west), (north, east) = case['coords']
    expected = table.cli_answers(case, tmp_path)['cli --bbox']
    for scale in case['scales']:
        results = run_algorithm(qgis, 'sheetgridforextent', {
            'EXTENT': f'{west!r},{east!r},{south!r},{north!r} [EPSG:4284]',
            'SCALE': OFFERED.index(table.DENOMINATORS[scale]),
            'OUTPUT': str(tmp_path / f'grid-{scale}.gpkg')})
        rows, _, _ = read_layer(results['OUTPUT'])
        assert {marked(a['name'], a['hemisphere']) for a, _, _ in rows} == expected[scale]


@pytest.mark.parametrize('case', table.REFUSED, ids=lambda c: c['name'])
def test_the_plugin_refuses_the_tables_refused_inputs(case, qgis, tmp_path):  # noqa: F811
    # By Processing's geometry check, or without it by the module, as the
    # tool refuses them (test_provider.py runs them without the check): the
    # feature is reported and gets no sheet.
    path = tmp_path / 'case.geojson'
    path.write_text(table.json.dumps(table.geojson(case)), encoding='utf-8')
    done = run_algorithm(qgis, 'mapsheetsforfeatures', {
        'INPUT': str(path), 'SCALES': [OFFERED.index(table.DENOMINATORS[s]) for s in case['scales']],
        'OUTPUT': str(tmp_path / 'sheets.gpkg')}, check=False)
    output = done.stdout + done.stderr
    assert done.returncode != 0 or 'skipped' in output, output
    if done.returncode == 0:
        rows, _, _ = read_layer(table.json.loads(done.stdout)['results']['OUTPUT'])
        assert rows == []


@pytest.mark.parametrize('case', [c for c in table.ANSWERED if c.get('expression')],
                         ids=lambda c: c['name'])
def test_the_expression_answers_the_tables_points(case, qgis, tmp_path):  # noqa: F811
    path = tmp_path / 'case.geojson'
    path.write_text(table.json.dumps(table.geojson(case)), encoding='utf-8')
    for scale in case['scales']:
        done = qgis('--json', 'run', 'native:fieldcalculator', '--',
                    f'INPUT={path}', 'FIELD_NAME=sheet', 'FIELD_TYPE=2', 'FIELD_LENGTH=0',
                    f'FORMULA=sheet_of($geometry, {table.DENOMINATORS[scale]})',
                    f'OUTPUT={tmp_path / "named.gpkg"}')
        named = ogr.Open(table.json.loads(done.stdout)['results']['OUTPUT'])
        assert [f.GetField('sheet') for f in named.GetLayer(0)] == case['expect'][scale]
