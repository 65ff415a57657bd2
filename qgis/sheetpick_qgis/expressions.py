"""The expression function sheet_of(geometry, scale): the name of the map
sheet of a scale for a geometry of the layer the expression runs on, as the
algorithm "Add sheet name field" writes it."""

from qgis.core import QgsCoordinateReferenceSystem, QgsExpression, QgsProject, qgsfunction

from . import core

NAME = 'sheet_of'


@qgsfunction(args='auto', group='SheetPick', register=False, usesgeometry=False,
             referenced_columns=[])
def sheet_of(geometry, scale, feature, parent, context):
    """<h3>sheet_of(geometry, scale)</h3>
    The name of the topographic map sheet of <i>scale</i> (its denominator,
    such as 10000, or text such as '10k' or '1:2000') that holds a point;
    for a line or a polygon the names of every sheet it takes, separated by
    "; ". The geometry is read in the layer's CRS, whether it has an EPSG
    code or not (SK-42, EPSG:4284, when there is no layer); southern sheets
    carry the mark (Ю.П.).
    <h4>Example</h4>
    <code>sheet_of($geometry, 10000)</code> &rarr; 'N-37-4-В-а-4'"""
    try:
        sp = core.require_module()
        denominator = sp.SCALES[sp.scale_index(scale)]
        frame = core.Frame(layer_crs(context),
                           QgsCoordinateReferenceSystem(core.DEFAULT_SHEETS_CRS))
        return core.sheet_names_of_geometry(geometry, frame, denominator)
    except (TypeError, ValueError, core.QgsProcessingException) as error:
        parent.setEvalErrorString(str(error))
        return None


def layer_crs(context):
    """The CRS of the layer the expression runs on, as an object, so that a
    CRS without an authority code (a PROJ string, a local system) is read as
    it is: the context's CRS of the layer, else the layer found by its id;
    SK-42 when there is no layer."""
    if context is not None:
        crs = context.variable('_layer_crs')
        if isinstance(crs, QgsCoordinateReferenceSystem) and crs.isValid():
            return crs
        layer = QgsProject.instance().mapLayer(context.variable('layer_id') or '')
        if layer is not None and layer.crs().isValid():
            return layer.crs()
        text = context.variable('layer_crs')
        if isinstance(text, str) and text:
            return QgsCoordinateReferenceSystem(text)
    return QgsCoordinateReferenceSystem(core.DEFAULT_SHEETS_CRS)


def register():
    if not QgsExpression.isFunctionName(NAME):
        QgsExpression.registerFunction(sheet_of)


def unregister():
    QgsExpression.unregisterFunction(NAME)
