"""Sheet grid for an extent: every sheet of one scale over an extent."""

import math
import re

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
            'Input: an extent in any CRS (its edges are given vertices and moved into the '
            'sheets\' CRS as the command-line tool moves a box, so its outline may bend), '
            'the scale, and the sheets\' CRS. An extent across the 180th meridian is given '
            'in degrees as text, west edge first, the way the command-line tool\'s --bbox '
            'takes it: "170,-170,61,62 [EPSG:4284]" (west 170°E, east 170°W) or '
            '"170,190,61,62 [EPSG:4284]" (an east edge beyond 180°). A sheet that only '
            'touches the extent along an edge is left out.\n\n'
            'Output: a polygon layer of sheets in the sheets\' CRS (SK-42, EPSG:4284, by '
            'default), edges densified, with fields name, scale, denominator and hemisphere '
            '(N or S), in the order of the sheet lists.\n\n'
            'Example: the extent 37°E..38°E, 55°20\'N..56°N at 1:100 000 gives the four '
            'sheets N-37-15, N-37-3, N-37-16 and N-37-4; the extent 175°E..185°E, '
            '61°N..62°N at 1:1 000 000 gives P-1 and P-60.')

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
        extent = self.parameterAsExtent(parameters, self.EXTENT, context)
        if extent.isNull() or not extent.isFinite():
            raise QgsProcessingException(self.tr('The extent is empty.'))
        frame = core.Frame(self.parameterAsExtentCrs(parameters, self.EXTENT, context)
                           if self._extent_has_crs(parameters, context) else sheets_crs,
                           sheets_crs)
        shown = self.parameterAsExtent(parameters, self.EXTENT, context, sheets_crs)
        across = self._across_180(parameters.get(self.EXTENT), frame)
        if across is not None:
            extent = across
            shown = core.QgsRectangle(across.xMinimum(), shown.yMinimum(),
                                      across.xMaximum(), shown.yMaximum())
        expected = self._expected_sheets(shown, frame, denominator)
        if expected > core.MAX_SHEETS:
            raise QgsProcessingException(self.tr(
                'The extent holds about {} sheets of {}, more than {}: choose a smaller '
                'extent or a coarser scale.').format(
                    expected, core.scale_title(denominator), core.MAX_SHEETS))
        choice = frame.choice([denominator])
        try:
            self._add_extent(choice, extent, frame)
        except ValueError as error:
            if core.english():
                raise QgsProcessingException(
                    self.tr('The extent cannot be taken to the sheets\' CRS: {}').format(error))
            feedback.pushInfo(str(error))  # the module's English reason, on its own line
            raise QgsProcessingException(
                self.tr('The extent cannot be taken to the sheets\' CRS.'))
        sheets = choice.sheets()[denominator]

        fields = core.sheet_fields()
        sink, dest_id = self.parameterAsSink(
            parameters, self.OUTPUT, context, fields, QgsWkbTypes.Polygon, sheets_crs)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, self.OUTPUT))
        for count, sheet in enumerate(sheets):
            if feedback.isCanceled():
                break
            feedback.setProgress(100.0 * count / len(sheets))
            core.add_sheet(sink, fields, sheet)
        return {self.OUTPUT: dest_id}

    @staticmethod
    def _expected_sheets(extent, frame, denominator):
        """About how many sheets the extent (as QGIS shows it in the sheets'
        CRS) holds, from the size of the sheet at its south-west corner."""
        corner = frame.choice([denominator])
        corner.add_point(max(-90.0, min(90.0, extent.yMinimum())), extent.xMinimum())
        first = corner.sheets()[denominator][0]
        rows = math.ceil(extent.height() / max(first.north - first.south, 1e-9)) + 1
        columns = math.ceil(extent.width() / (first.east - first.west)) + 1
        return rows * columns

    # An extent as Processing writes it in text: xmin,xmax,ymin,ymax [CRS].
    EXTENT_TEXT = re.compile(r'^\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,\s*([^,\s]+)\s*,'
                             r'\s*([^,\s\[]+)\s*(\[.*\])?\s*$')

    @classmethod
    def _across_180(cls, value, frame):
        """The extent given as text with its west edge east of its east edge
        (170,-170,...) in degrees, which QGIS would turn round to -170..170:
        as the tool's --bbox takes it, across the 180th meridian, its east
        edge a turn further on. None for anything else."""
        if not isinstance(value, str) or not frame.geographic:
            return None
        found = cls.EXTENT_TEXT.match(value)
        if not found:
            return None
        try:
            west, east, south, north = (float(found.group(i)) for i in range(1, 5))
        except ValueError:
            return None
        if not west > east:
            return None
        return core.QgsRectangle(west, min(south, north), east + 360, max(south, north))

    def _extent_has_crs(self, parameters, context):
        return self.parameterAsExtentCrs(parameters, self.EXTENT, context).isValid()

    @staticmethod
    def _add_extent(choice, extent, frame):
        """The extent as a box of the module's choice: the sheets whose inside
        shares some area with it (a box west to east, across the 180th
        meridian where its east edge lies beyond 180 degrees); an extent of
        no area chooses the sheets its line or point meets."""
        south, west = extent.yMinimum(), extent.xMinimum()
        north, east = extent.yMaximum(), extent.xMaximum()
        if south < north and west < east:
            choice.add_box(south, west, north, east, crs=frame.source)
        else:
            choice.add_segment(south, west, north, east, crs=frame.source, errors='raise')
