"""Map sheets for features: the sheets that each feature of a layer needs."""

from qgis.core import (
    QgsFeatureRequest,
    QgsField,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingFeatureSource,
    QgsProcessingFeatureSourceDefinition,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QVariant

from . import core
from .algorithm import SheetAlgorithm


class MapSheetsForFeatures(SheetAlgorithm):
    ID = 'mapsheetsforfeatures'
    ICON = 'features.svg'
    INPUT = 'INPUT'
    SCALES = 'SCALES'
    PROJECTION = 'PROJECTION'
    SHEETS_CRS = 'SHEETS_CRS'
    ROWS = 'ROWS'
    COPY_ATTRIBUTES = 'COPY_ATTRIBUTES'
    OUTPUT = 'OUTPUT'

    PLANE, SPHERE = 0, 1
    PER_FEATURE, PER_SHEET = 0, 1

    def displayName(self):
        return self.tr('Map sheets for features')

    def shortHelpString(self):
        return self.tr(
            'Finds the topographic map sheets that the features of a layer need, at the '
            'chosen scales, and writes their outlines.\n\n'
            'Input: any vector layer of points, lines or polygons, in any CRS; tick '
            '"Selected features only" to take just the selection. Each feature goes in its '
            'layer\'s CRS to the sheetpick module, which moves it into the sheets\' CRS by '
            'PROJ with the transformation the command-line tool uses (not the project\'s), '
            'so that both give the same sheets. Sheets south of the equator are sheets of '
            'their own. A point on a sheet edge takes every sheet around it; a line takes every '
            'sheet it crosses, its segments drawn straight in latitude and longitude '
            '(plane) or along great circles (sphere); a polygon takes every sheet whose '
            'inside shares some area with its own, holes left out, its edges drawn straight '
            'in latitude and longitude; a sheet that only touches it along an edge or at a '
            'corner is not taken, so the outline of a sheet takes that sheet alone.\n\n'
            'Output: a polygon layer of sheets in the sheets\' CRS (SK-42, EPSG:4284, by '
            'default), edges densified, with fields name, scale, denominator and hemisphere '
            '(N or S: south of the equator the names repeat those of the north), and '
            'either one row per sheet and feature with the feature\'s id (feature_id), '
            'or one row per sheet with the ids of all features that chose it '
            '(feature_ids, separated by commas). With "Copy the input\'s attributes" each '
            'row of a sheet and a feature also carries the feature\'s attributes (a field '
            'whose name is taken gets the prefix input_).\n\n'
            'Example: a GPS track from 55°45\'N 37°37\'E to 55°47\'N 37°20\'E at 1:100 000 '
            'gives N-37-4 and N-37-3.')

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, self.tr('Input layer'), [QgsProcessing.TypeVectorAnyGeometry]))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALES, self.tr('Scales'), options=core.scale_options(),
            allowMultiple=True, defaultValue=list(range(core.DEFAULT_SCALES))))
        self.addParameter(QgsProcessingParameterEnum(
            self.PROJECTION, self.tr('Lines between vertices'),
            options=[self.tr('Plane: straight in latitude and longitude'),
                     self.tr('Sphere: great circles')],
            defaultValue=self.PLANE))
        self.addParameter(core.sheets_crs_parameter(self.SHEETS_CRS))
        self.addParameter(QgsProcessingParameterEnum(
            self.ROWS, self.tr('Rows'),
            options=[self.tr('One row per sheet and feature'),
                     self.tr('One row per sheet, with the list of feature ids')],
            defaultValue=self.PER_FEATURE))
        self.addParameter(QgsProcessingParameterBoolean(
            self.COPY_ATTRIBUTES, self.tr('Copy the input\'s attributes (one row per sheet '
                                          'and feature)'), defaultValue=False))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, self.tr('Sheets'), QgsProcessing.TypeVectorPolygon))

    def processAlgorithm(self, parameters, context, feedback):
        core.require_module()
        source = self.parameterAsSource(parameters, self.INPUT, context)
        if source is None:
            raise QgsProcessingException(self.invalidSourceError(parameters, self.INPUT))
        scales = self.parameterAsEnums(parameters, self.SCALES, context)
        if not scales:
            raise QgsProcessingException(self.tr('Choose at least one scale.'))
        denominators = [core.DENOMINATORS[i] for i in sorted(set(scales))]
        sphere = self.parameterAsEnum(parameters, self.PROJECTION, context) == self.SPHERE
        sheets_crs = core.sheets_crs(self.parameterAsCrs(parameters, self.SHEETS_CRS, context))
        per_sheet = self.parameterAsEnum(parameters, self.ROWS, context) == self.PER_SHEET
        copy = self.parameterAsBoolean(parameters, self.COPY_ATTRIBUTES, context)
        if copy and per_sheet:
            raise QgsProcessingException(self.tr(
                'The input\'s attributes are copied to rows of one sheet and one feature; '
                'choose those rows, or leave the attributes out.'))

        if per_sheet:
            fields = core.sheet_fields([QgsField('feature_ids', QVariant.String)])
        else:
            fields = core.sheet_fields([QgsField('feature_id', QVariant.LongLong)])
        if copy:
            fields = core.joined_fields(fields, core.copied_fields(source.fields(), fields))
        sink, dest_id = self.parameterAsSink(
            parameters, self.OUTPUT, context, fields, QgsWkbTypes.Polygon, sheets_crs)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, self.OUTPUT))

        frame = core.Frame(source.sourceCrs(), sheets_crs)
        request = QgsFeatureRequest()
        if not copy:
            request.setSubsetOfAttributes([])
        # Invalid geometries are checked here rather than by the source: an
        # exception thrown from inside QGIS's iterator into this Python loop
        # leaves QGIS to crash on a later run.
        features = source.getFeatures(
            request, QgsProcessingFeatureSource.FlagSkipGeometryValidityChecks)
        chosen_by, skipped = self._choose(
            features, source.featureCount(), self._geometry_check(parameters, context),
            frame, denominators, sphere, per_sheet, copy, sink, fields, feedback)
        if per_sheet:
            for denominator in denominators:
                for sheet, ids in chosen_by.items():
                    if sheet.scale == denominator:
                        core.add_sheet(sink, fields, sheet, [','.join(str(i) for i in ids)])
        if skipped:
            feedback.pushInfo(self.tr('{} features skipped.').format(skipped))
        return {self.OUTPUT: dest_id}

    def _geometry_check(self, parameters, context):
        """What to do with an invalid geometry: the input's own setting, else
        the one of Processing."""
        value = parameters.get(self.INPUT)
        if (isinstance(value, QgsProcessingFeatureSourceDefinition) and value.flags
                & QgsProcessingFeatureSourceDefinition.FlagOverrideDefaultGeometryCheck):
            return value.geometryCheck
        return context.invalidGeometryCheck()

    def _choose(self, features, total, check, frame, denominators, sphere, per_sheet, copy,
                sink, fields, feedback):
        """Writes a row per sheet and feature, or gathers the features of each
        sheet: {Sheet: [feature ids]}, in the order first chosen. Returns that
        and the number of features skipped."""
        step = 100.0 / total if total > 0 else 0
        chosen_by = {}
        skipped = 0
        for current, feature in enumerate(features):
            if feedback.isCanceled():
                break
            feedback.setProgress(current * step)
            geometry = feature.geometry()
            if geometry is None or geometry.isNull() or geometry.isEmpty():
                continue
            if check != QgsFeatureRequest.GeometryNoCheck and not geometry.isGeosValid():
                if check == QgsFeatureRequest.GeometryAbortOnInvalid:
                    raise QgsProcessingException(self.tr(
                        'Feature {} has an invalid geometry; fix it, or let Processing ignore '
                        'invalid features in its settings.').format(feature.id()))
                feedback.reportError(self.tr('Feature {} skipped: its geometry is '
                                             'invalid.').format(feature.id()))
                skipped += 1
                continue
            try:
                sheets = core.sheets_of_geometry(geometry, frame, denominators, sphere)
            except ValueError as error:
                # Also a polygon that crosses or touches itself, which the
                # module refuses as the command-line tool does.
                core.report(feedback, error,
                            lambda why: self.tr('Feature {} skipped: {}').format(feature.id(), why),
                            self.tr('Feature {} skipped: the sheetpick module refused its '
                                    'geometry (an invalid ring, or a position outside the '
                                    'transformation\'s reach).').format(feature.id()))
                skipped += 1
                continue
            for found in sheets.values():
                for sheet in found:
                    if per_sheet:
                        chosen_by.setdefault(sheet, []).append(feature.id())
                    else:
                        core.add_sheet(sink, fields, sheet, [feature.id()] + (
                            feature.attributes() if copy else []))
        return chosen_by, skipped
