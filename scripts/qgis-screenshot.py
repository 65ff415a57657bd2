#!/usr/bin/python3
"""Draws docs/qgis-sheets.png: a GPS track and the map sheets the SheetPick
plugin chooses for it, rendered without a display by QGIS's own layout
renderer, in Gauss-Krüger zone 7 so that the sheets' densified edges show.

    scripts/qgis-screenshot.py [BUILD_FOLDER] [OUTPUT_PNG]

Run it with Debian's Python (the one that imports qgis) after building:
the plugin is taken from BUILD_FOLDER/qgis and the sheetpick module from
BUILD_FOLDER/python.
"""

import os
import sys
import tempfile

os.environ.setdefault('QT_QPA_PLATFORM', 'offscreen')
# A QGIS profile of its own, so that drawing the picture leaves the user's alone.
PROFILE = tempfile.TemporaryDirectory(prefix='sheetpick-qgis-')
os.environ.setdefault('QGIS_CUSTOM_CONFIG_PATH', PROFILE.name)
HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', 'build'))
OUTPUT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                         os.path.join(HERE, '..', 'docs', 'qgis-sheets.png'))
sys.path[:0] = [os.path.join(BUILD, 'python'), os.path.join(BUILD, 'qgis'),
                '/usr/share/qgis/python/plugins']

from qgis.core import (  # noqa: E402
    QgsApplication, QgsCoordinateReferenceSystem, QgsFeature, QgsGeometry,
    QgsLayout, QgsLayoutExporter, QgsLayoutItemLabel, QgsLayoutItemLegend, QgsLayoutItemMap,
    QgsLayoutPoint, QgsLayoutSize, QgsPalLayerSettings, QgsPointXY, QgsProject, QgsRuleBasedLabeling,
    QgsTextFormat, QgsUnitTypes, QgsVectorLayer,
    QgsFillSymbol, QgsLineSymbol, QgsRuleBasedRenderer, QgsCoordinateTransform,
)
from osgeo import gdal  # noqa: E402
from qgis.PyQt.QtGui import QColor, QFont  # noqa: E402

# A drive from the Moscow ring road westward past Zvenigorod (WGS 84).
TRACK = [(37.3690, 55.7160), (37.2950, 55.7050), (37.2160, 55.6980), (37.1420, 55.7110),
         (37.0660, 55.7280), (36.9880, 55.7220), (36.9110, 55.7320), (36.8530, 55.7290),
         (36.7900, 55.7190), (36.7300, 55.7010), (36.6600, 55.6880), (36.5970, 55.6720)]

MAP_WIDTH, MAP_HEIGHT = 248, 130  # millimetres


def main():
    QgsApplication.setPrefixPath('/usr', True)
    application = QgsApplication([], False)
    application.initQgis()
    from processing.core.Processing import Processing
    Processing.initialize()
    import processing
    import sheetpick_qgis
    plugin = sheetpick_qgis.classFactory(None)
    plugin.initProcessing()

    project = QgsProject.instance()
    track = QgsVectorLayer('LineString?crs=EPSG:4326', 'GPS track', 'memory')
    feature = QgsFeature()
    feature.setGeometry(QgsGeometry.fromPolylineXY([QgsPointXY(x, y) for x, y in TRACK]))
    track.dataProvider().addFeatures([feature])
    track.setRenderer(track.renderer().clone())
    track.renderer().setSymbol(QgsLineSymbol.createSimple(
        {'line_color': '200,30,40', 'line_width': '0.9', 'capstyle': 'round'}))

    result = processing.run('sheetpick:mapsheetsforfeatures', {
        'INPUT': track, 'SCALES': [3, 4], 'ROWS': 1, 'OUTPUT': 'memory:'})
    sheets = result['OUTPUT']
    sheets.setName('Sheets (SK-42)')
    root = QgsRuleBasedRenderer.Rule(None)
    for denominator, title, fill, outline, width in (
            (50_000, '1 : 50 000', '250,220,120,110', '150,110,40', '0.3'),
            (100_000, '1 : 100 000', '0,0,0,0', '90,60,20', '0.8')):
        symbol = QgsFillSymbol.createSimple({'color': fill, 'outline_color': outline,
                                             'outline_width': width})
        root.appendChild(QgsRuleBasedRenderer.Rule(symbol, 0, 0,
                                                   f'"denominator" = {denominator}', title))
    sheets.setRenderer(QgsRuleBasedRenderer(root))
    label_rules = QgsRuleBasedLabeling.Rule(None)
    for denominator, size, bold in ((100_000, 11, True), (50_000, 8.5, False)):
        labels = QgsPalLayerSettings()
        labels.fieldName = 'name'
        labels.placement = QgsPalLayerSettings.OverPoint
        text = QgsTextFormat()
        font = QFont('DejaVu Sans')
        font.setBold(bold)
        text.setFont(font)
        text.setSize(size)
        text.setColor(QColor(70, 45, 10))
        text.buffer().setEnabled(True)
        text.buffer().setSize(0.8)
        labels.setFormat(text)
        rule = QgsRuleBasedLabeling.Rule(labels)
        rule.setFilterExpression(f'"denominator" = {denominator}')
        label_rules.appendChild(rule)
    sheets.setLabeling(QgsRuleBasedLabeling(label_rules))
    sheets.setLabelsEnabled(True)
    project.addMapLayers([sheets, track])

    layout = QgsLayout(project)
    layout.initializeDefaults()
    page = layout.pageCollection().page(0)
    page.setPageSize(QgsLayoutSize(260, 150, QgsUnitTypes.LayoutMillimeters))

    title = QgsLayoutItemLabel(layout)
    title.setText('A track and its sheets at 1 : 100 000 and 1 : 50 000 '
                  '(SheetPick: Map sheets for features)')
    title.setFont(QFont('DejaVu Sans', 13))
    layout.addLayoutItem(title)
    title.attemptMove(QgsLayoutPoint(6, 4, QgsUnitTypes.LayoutMillimeters))
    title.attemptResize(QgsLayoutSize(248, 9, QgsUnitTypes.LayoutMillimeters))

    map_item = QgsLayoutItemMap(layout)
    layout.addLayoutItem(map_item)
    map_item.attemptMove(QgsLayoutPoint(6, 14, QgsUnitTypes.LayoutMillimeters))
    map_item.attemptResize(QgsLayoutSize(MAP_WIDTH, MAP_HEIGHT, QgsUnitTypes.LayoutMillimeters))
    gauss_kruger = QgsCoordinateReferenceSystem('EPSG:28407')
    map_item.setCrs(gauss_kruger)
    map_item.setLayers([track, sheets])
    to_map = QgsCoordinateTransform(sheets.crs(), gauss_kruger, project)
    extent = to_map.transformBoundingBox(sheets.extent())
    extent.scale(1.04)
    # Widen the extent to the frame's proportions, so that the frame keeps its size.
    aspect = MAP_WIDTH / MAP_HEIGHT
    if extent.width() < extent.height() * aspect:
        grown = extent.height() * aspect
        extent.setXMinimum(extent.center().x() - grown / 2)
        extent.setXMaximum(extent.xMinimum() + grown)
    else:
        grown = extent.width() / aspect
        extent.setYMinimum(extent.center().y() - grown / 2)
        extent.setYMaximum(extent.yMinimum() + grown)
    map_item.setExtent(extent)
    map_item.setFrameEnabled(True)

    legend = QgsLayoutItemLegend(layout)
    legend.setLinkedMap(map_item)
    legend.setTitle('')
    legend.setBackgroundColor(QColor(255, 255, 255, 230))
    layout.addLayoutItem(legend)
    legend.attemptMove(QgsLayoutPoint(203, 17, QgsUnitTypes.LayoutMillimeters))

    # GDAL cannot add georeferencing to a PNG in place; the picture needs none.
    gdal.PushErrorHandler('CPLQuietErrorHandler')
    exporter = QgsLayoutExporter(layout)
    settings = QgsLayoutExporter.ImageExportSettings()
    settings.dpi = 120
    settings.exportMetadata = False
    status = exporter.exportToImage(OUTPUT, settings)
    plugin.unload()
    application.exitQgis()
    PROFILE.cleanup()
    if status != QgsLayoutExporter.Success:
        sys.exit(f'could not write {OUTPUT}: {exporter.errorMessage()}')
    print(OUTPUT)


if __name__ == '__main__':
    main()
