"""Add sheet name field: the input layer with a field naming, for each
feature, its map sheet of one scale; every feature and attribute kept."""

from qgis.core import (
    QgsField,
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingFeatureBasedAlgorithm,
    QgsProcessingParameterEnum,
    QgsProcessingParameterString,
)
from qgis.PyQt.QtCore import QVariant

from . import core
from .algorithm import Texts


class AddSheetNameField(Texts, QgsProcessingFeatureBasedAlgorithm):
    ID = 'addsheetnamefield'
    ICON = 'features.svg'
    SCALE = 'SCALE'
    FIELD = 'FIELD'

    def displayName(self):
        return self.tr('Add sheet name field')

    def shortHelpString(self):
        return self.tr(
            'Adds a field with the name of the map sheet of one scale to every feature of a '
            'layer, keeping its geometry and attributes: one row per feature, as a spatial '
            'join would give but without a layer of sheets.\n\n'
            'A point gets the one sheet that holds it (a point on an edge belongs to the sheet '
            'east of it and on the side away from the equator: north of it in the northern '
            'hemisphere, south of it in the southern; a point on the equator to the northern '
            'sheet; so every point gets exactly one); a multipoint the sheets of its '
            'points; a line or a polygon every sheet it takes, as "Map sheets for features" '
            'finds them, separated by "; ". A sheet south of the equator is named with the '
            'southern mark (Ю.П.). A feature without a geometry, or with a position outside '
            'the transformation\'s reach, gets an empty field (reported). The same is at hand '
            'in expressions as sheet_of($geometry, 10000).\n\n'
            'Example: a point at 55°45\'N 37°37\'12"E in SK-42 at 1 : 10 000 gets '
            'N-37-4-В-а-4.')

    def inputLayerTypes(self):
        return [QgsProcessing.TypeVectorAnyGeometry]

    def outputName(self):
        return self.tr('With sheet names')

    def initParameters(self, config=None):
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALE, self.tr('Scale'), options=core.scale_options(),
            defaultValue=core.DENOMINATORS.index(10_000)))
        self.addParameter(QgsProcessingParameterString(
            self.FIELD, self.tr('Field name'), defaultValue='sheet'))

    def prepareAlgorithm(self, parameters, context, feedback):
        core.require_module()
        self.denominator = core.DENOMINATORS[
            self.parameterAsEnum(parameters, self.SCALE, context)]
        self.field = (self.parameterAsString(parameters, self.FIELD, context) or '').strip()
        if not self.field:
            raise QgsProcessingException(self.tr('Give the name of the new field.'))
        source = self.parameterAsSource(parameters, 'INPUT', context)
        if source is None:
            raise QgsProcessingException(self.invalidSourceError(parameters, 'INPUT'))
        if source.fields().lookupField(self.field) >= 0:
            raise QgsProcessingException(
                self.tr('The layer already has a field {}; choose another name.').format(
                    self.field))
        self.frame = core.Frame(source.sourceCrs(), core.sheets_crs(
            core.QgsCoordinateReferenceSystem()))
        return True

    def outputFields(self, input_fields):
        fields = core.QgsFields(input_fields)
        fields.append(QgsField(self.field, QVariant.String))
        return fields

    def supportInPlaceEdit(self, layer):
        return False

    def processFeature(self, feature, context, feedback):
        try:
            name = core.sheet_names_of_geometry(feature.geometry(), self.frame, self.denominator)
        except ValueError as error:
            core.report(feedback, error,
                        lambda why: self.tr('Feature {} left without a sheet: {}').format(
                            feature.id(), why),
                        self.tr('Feature {} left without a sheet: the sheetpick module refused '
                                'its geometry (an invalid ring, or a position outside the '
                                'transformation\'s reach).').format(feature.id()))
            name = None
        attributes = feature.attributes()
        attributes.append(name)
        feature.setAttributes(attributes)
        return [feature]
