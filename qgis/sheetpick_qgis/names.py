"""Sheet outline from names: the polygons of sheets given by their names."""

import re

from qgis.core import (
    QgsFeatureRequest,
    QgsField,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingFeatureSource,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterString,
    QgsProcessingOutputNumber,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QVariant

from . import core
from .algorithm import SheetAlgorithm

# Lines of names, and semicolons, part lists of names; on each the module
# reads the names as the command-line tool does (apart at blanks and commas,
# joined names of sheets as issued and southern marks kept with their names).
LINES = re.compile(r'[\r\n;]+')


class SheetOutlineFromNames(SheetAlgorithm):
    ID = 'sheetoutlinefromnames'
    ICON = 'names.svg'
    NAMES = 'NAMES'
    TABLE = 'TABLE'
    FIELD = 'FIELD'
    SHEETS_CRS = 'SHEETS_CRS'
    COPY_ATTRIBUTES = 'COPY_ATTRIBUTES'
    OUTPUT = 'OUTPUT'
    BAD_NAMES = 'BAD_NAMES'

    def displayName(self):
        return self.tr('Sheet outline from names')

    def shortHelpString(self):
        return self.tr(
            'Draws the outlines of map sheets given by their names.\n\n'
            'Input: names typed as text, separated by blanks, commas, semicolons or new '
            'lines, or a field of a table (any layer, with or without geometry), or both. '
            'Any of the nine scales from 1:1 000 000 to 1:2 000; the Latin letters A '
            'and a may stand for А and а (a Latin B is refused: В by its look, Б as '
            'transliterated). A name followed by the southern mark (Ю.П.) is the sheet '
            'south of the equator; a joined name of a sheet as issued, such as "P-47, '
            '48", its whole outline. A name that is not a sheet is reported and skipped; '
            'a name given twice gives one sheet.\n\n'
            'Output: a polygon layer of sheets in the sheets\' CRS (SK-42, EPSG:4284, by '
            'default), edges densified, with fields name (as the grid spells it), scale, '
            'denominator, hemisphere (N or S) and input (the name as it was given), and with '
            '"Copy the table\'s attributes" the attributes of the row of the table that named '
            'the sheet (empty for a name typed as text); and the number of names skipped.\n\n'
            'Example: "N-37, N-37-4-В-а-4" gives the sheet of 1:1 000 000 from 52°N 36°E to '
            '56°N 42°E and the sheet N-37-4-В-а-4 of 1:10 000 from 55°45\'N 37°33\'45"E to '
            '55°47\'30"N 37°37\'30"E.')

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterString(
            self.NAMES, self.tr('Sheet names'), multiLine=True, optional=True))
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.TABLE, self.tr('Table of names'), [QgsProcessing.TypeVector], optional=True))
        self.addParameter(QgsProcessingParameterField(
            self.FIELD, self.tr('Field of names'), parentLayerParameterName=self.TABLE,
            type=QgsProcessingParameterField.String, optional=True))
        self.addParameter(core.sheets_crs_parameter(self.SHEETS_CRS))
        self.addParameter(QgsProcessingParameterBoolean(
            self.COPY_ATTRIBUTES, self.tr('Copy the table\'s attributes'), defaultValue=False))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, self.tr('Sheets'), QgsProcessing.TypeVectorPolygon))
        self.addOutput(QgsProcessingOutputNumber(self.BAD_NAMES, self.tr('Names skipped')))

    def _given_names(self, parameters, context, table):
        """The names given, each with the attributes of its table row (None
        for a name typed as text)."""
        sp = core.require_module()
        text = self.parameterAsString(parameters, self.NAMES, context) or ''
        names = [(n, None) for line in LINES.split(text) for n in sp.names_on_line(line)]
        if table is not None:
            field = self.parameterAsString(parameters, self.FIELD, context)
            if not field:
                raise QgsProcessingException(self.tr('Choose the field that holds the names.'))
            index = table.fields().lookupField(field)
            if index < 0:
                raise QgsProcessingException(
                    self.tr('The table has no field {}.').format(field))
            request = QgsFeatureRequest().setFlags(QgsFeatureRequest.NoGeometry)
            for feature in table.getFeatures(
                    request, QgsProcessingFeatureSource.FlagSkipGeometryValidityChecks):
                value = feature.attributes()[index]
                if value is not None and str(value).strip() and str(value) != 'NULL':
                    names.append((str(value).strip(), feature.attributes()))
        return names

    def processAlgorithm(self, parameters, context, feedback):
        sp = core.require_module()
        table = self.parameterAsSource(parameters, self.TABLE, context)
        names = self._given_names(parameters, context, table)
        copy = table is not None and self.parameterAsBoolean(
            parameters, self.COPY_ATTRIBUTES, context)
        if not names:
            raise QgsProcessingException(
                self.tr('Give the sheet names as text or as a field of a table.'))
        sheets_crs = core.sheets_crs(self.parameterAsCrs(parameters, self.SHEETS_CRS, context))
        fields = core.sheet_fields([QgsField('input', QVariant.String)])
        if copy:
            fields = core.joined_fields(fields, core.copied_fields(table.fields(), fields))
            blank = [None] * table.fields().count()
        sink, dest_id = self.parameterAsSink(
            parameters, self.OUTPUT, context, fields, QgsWkbTypes.Polygon, sheets_crs)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, self.OUTPUT))

        seen = set()
        bad = 0
        for current, (given, attributes) in enumerate(names):
            if feedback.isCanceled():
                break
            feedback.setProgress(100.0 * current / len(names))
            try:
                sheet = sp.sheet(given)
            except ValueError as error:
                core.report(feedback, error,
                            lambda why: self.tr('{}: not a sheet name ({})').format(given, why),
                            self.tr('{}: not a sheet name').format(given))
                bad += 1
                continue
            if sheet in seen:
                continue
            seen.add(sheet)
            extra = [given] + ((attributes or blank) if copy else [])
            core.add_sheet(sink, fields, sheet, extra)
        if bad:
            feedback.pushInfo(self.tr('{} names skipped.').format(bad))
        return {self.OUTPUT: dest_id, self.BAD_NAMES: bad}
