"""Sheet grid for an extent: every sheet of one scale over an extent."""

from qgis.core import (
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterEnum,
    QgsProcessingParameterExtent,
    QgsProcessingParameterFeatureSink,
    QgsWkbTypes,
)

from . import core
from .algorithm import SheetAlgorithm


class SheetGridForExtent(SheetAlgorithm):
    ID = 'sheetgridforextent'
    ICON = 'grid.svg'
    EXTENT = 'EXTENT'
    SCALE = 'SCALE'
    SHEETS_CRS = 'SHEETS_CRS'
    OUTPUT = 'OUTPUT'

    def displayName(self):
        return self.tr('Sheet grid for an extent')

    def shortHelpString(self):
        return self.tr(
            'Draws every map sheet of one scale that an extent overlaps: an index map '
            'for printing or for planning.\n\n'
            'Input: an extent in any CRS (it is transformed to the sheets\' CRS, so its '
            'outline may grow), the scale, and the sheets\' CRS. A sheet that only touches '
            'the north or east edge of the extent is left out.\n\n'
            'Output: a polygon layer of sheets in the sheets\' CRS (SK-42, EPSG:4284, by '
            'default), edges densified, with fields name, scale and denominator, row by row '
            'from the south-west.\n\n'
            'Example: the extent 37°E..38°E, 55°20\'N..56°N at 1:100 000 gives the four '
            'sheets N-37-15, N-37-16, N-37-3 and N-37-4.')

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterExtent(self.EXTENT, self.tr('Extent')))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALE, self.tr('Scale'), options=core.scale_options(),
            defaultValue=core.DENOMINATORS.index(100_000)))
        self.addParameter(core.sheets_crs_parameter(self.SHEETS_CRS))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, self.tr('Sheets'), QgsProcessing.TypeVectorPolygon))

    def processAlgorithm(self, parameters, context, feedback):
        core.require_module()
        denominator = core.DENOMINATORS[self.parameterAsEnum(parameters, self.SCALE, context)]
        sheets_crs = core.sheets_crs(self.parameterAsCrs(parameters, self.SHEETS_CRS, context))
        extent = self.parameterAsExtent(parameters, self.EXTENT, context, sheets_crs)
        if extent.isNull() or not extent.isFinite():
            raise QgsProcessingException(self.tr('The extent is empty.'))
        south = max(-90.0, extent.yMinimum())
        north = min(90.0, extent.yMaximum())
        west = max(-180.0, extent.xMinimum())
        east = min(180.0, extent.xMaximum())
        if south > north or west > east:
            raise QgsProcessingException(self.tr('The extent lies off the earth.'))
        expected = core.grid_size(south, west, north, east, denominator)
        if expected > core.MAX_SHEETS:
            raise QgsProcessingException(self.tr(
                'The extent holds about {} sheets of {}, more than {}: choose a smaller '
                'extent or a coarser scale.').format(
                    expected, core.scale_title(denominator), core.MAX_SHEETS))

        fields = core.sheet_fields()
        sink, dest_id = self.parameterAsSink(
            parameters, self.OUTPUT, context, fields, QgsWkbTypes.Polygon, sheets_crs)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, self.OUTPUT))
        for count, (name, edges) in enumerate(core.grid(
                south, west, north, east, denominator, feedback)):
            feedback.setProgress(min(100.0, 100.0 * count / expected))
            core.add_sheet(sink, fields, name, denominator, edges)
        return {self.OUTPUT: dest_id}
