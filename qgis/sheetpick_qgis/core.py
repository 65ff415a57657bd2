"""What the algorithms share: the sheetpick module, the nine scales,
the sheets' CRS, sheet outlines and rows.

Which sheets a geometry chooses is the module's answer, the core's one
choice, as the command-line tool gives it: hemispheres, the equator, the
180th meridian and edges are decided there, not here. Positions go to the
module in their layer's own CRS (x east, y north, as QGIS holds them), so
that it moves them into the sheets' datum with the tool's transformation;
sheets come back as records with their name, hemisphere and edges in the
sheets' CRS.
"""

from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsFeature,
    QgsFeatureSink,
    QgsField,
    QgsFields,
    QgsGeometry,
    QgsPointXY,
    QgsProcessingException,
    QgsProcessingParameterCrs,
    QgsRectangle,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QCoreApplication, QVariant

try:
    import sheetpick as module
    MODULE_ERROR = None
except ImportError as error:  # the provider still loads and says what is missing
    module = None
    MODULE_ERROR = str(error)

# The scales the algorithms offer, coarse to fine: all nine of the module's,
# 1:1 000 000 to 1:2 000 (the same nine when the module is missing, so that
# the algorithms still show their choices and then say what is wrong).
CHOICE_SCALES = 9
DENOMINATORS = tuple(getattr(module, 'SCALES', ()))[:CHOICE_SCALES] or (
    1_000_000, 500_000, 200_000, 100_000, 50_000, 25_000, 10_000, 5_000, 2_000)
# Chosen unless the user says otherwise: 1:1 000 000 to 1:10 000 (the finer
# two multiply the rows by 4 and 36).
DEFAULT_SCALES = 7

# More sheets than this are refused rather than left to fill the memory and
# the disk: the whole of Russia at 1:10 000 is about a million.
MAX_SHEETS = 500_000

# The datum of the sheets, Pulkovo 1942 (SK-42), as the module names it (none
# when the module is missing: the algorithms then say so before they use it).
DEFAULT_SHEETS_CRS = getattr(module, 'SHEETS_CRS', None)


def tr(text):
    return QCoreApplication.translate('SheetPick', text)


def english():
    """Whether the plugin's texts are English (no translation loaded)."""
    return tr('Sheets\' CRS') == 'Sheets\' CRS'


def reason(error):
    """The module's message for a refused name or position, which is
    English: given as it is when the plugin's texts are English, else None
    (see report)."""
    return str(error) if english() else None


def report(feedback, error, with_reason, without_reason):
    """Reports a refusal: in English one line, with_reason(the module's
    reason); in
    another language the translated line without it, then the module's
    English reason on a line of its own, so that each line keeps to one
    language and nothing is lost."""
    why = reason(error)
    if why:
        feedback.reportError(with_reason(why))
        return
    feedback.reportError(without_reason)
    feedback.pushInfo(str(error))


def require_module():
    if module is None:
        raise QgsProcessingException(
            tr('The Python module sheetpick is not installed: {}').format(MODULE_ERROR))
    return module


def scale_title(denominator):
    """A scale as the product's lists title it: 1 : 10 000."""
    return '1 : ' + format(denominator, ',').replace(',', ' ')


def scale_options():
    return [scale_title(d) for d in DENOMINATORS]


def sheets_crs_parameter(name):
    """The sheets' CRS, SK-42 when left empty. (Optional, so that a run that
    leaves it out gets the default: QGIS 3.22 refuses a missing CRS value
    even when the parameter has a default.)"""
    return QgsProcessingParameterCrs(name, tr('Sheets\' CRS'),
                                     defaultValue=DEFAULT_SHEETS_CRS, optional=True)


def sheets_crs(crs):
    """The CRS the sheets are drawn in: a geographic one, SK-42 by default."""
    if not crs.isValid():
        crs = QgsCoordinateReferenceSystem(require_module().SHEETS_CRS)
    if not crs.isGeographic():
        raise QgsProcessingException(
            tr('The sheets\' CRS must be geographic (latitude and longitude), '
               'not {}.').format(crs.authid() or crs.description()))
    return crs


def crs_text(crs):
    """A QGIS CRS as the module reads it: its authority code, else its WKT."""
    if crs.authid():
        return crs.authid()
    return crs.toWkt(QgsCoordinateReferenceSystem.WKT2_2019)


def sheet_fields(extra=()):
    """name (as the grid spells it), scale, denominator, and hemisphere ('N'
    or 'S': south of the equator the names repeat those of the north)."""
    fields = QgsFields()
    fields.append(QgsField('name', QVariant.String, len=32))
    fields.append(QgsField('scale', QVariant.String, len=16))
    fields.append(QgsField('denominator', QVariant.Int))
    fields.append(QgsField('hemisphere', QVariant.String, len=1))
    for field in extra:
        fields.append(field)
    return fields


def sheet_outline(sheet):
    """The polygon of a sheet (a module's Sheet record, edges stopped at the
    poles) as the sheet model draws it: a vertex every minute along every
    edge, so that it stays within 0.1 m of the true outline when the map
    shows it in another CRS."""
    ring = [QgsPointXY(lon, lat) for lon, lat in require_module().outline(sheet)]
    return QgsGeometry.fromPolygonXY([ring])


def add_sheet(sink, fields, sheet, extra=()):
    """Writes a module's Sheet record as a row."""
    feature = QgsFeature(fields)
    feature.setGeometry(sheet_outline(sheet))
    feature.setAttributes([sheet.name, scale_title(sheet.scale), sheet.scale, sheet.hemisphere,
                           *extra])
    if not sink.addFeature(feature, QgsFeatureSink.FastInsert):
        raise QgsProcessingException(
            tr('Could not write sheet {} to the output.').format(sheet.marked_name))


def copied_fields(input_fields, taken):
    """The input's fields for an output that already has the fields
    ``taken``: a name already there, or "fid", gets the prefix "input_"
    (then a number), so that no field is lost."""
    fields = QgsFields()
    # "fid" too: a GeoPackage keeps its own there, and the input's would clash.
    names = {f.name().lower() for f in taken} | {'fid'}
    for field in input_fields:
        copy = QgsField(field)
        name, n = field.name(), 1
        while name.lower() in names:
            name = 'input_' + field.name() + ('' if n == 1 else '_%d' % n)
            n += 1
        copy.setName(name)
        names.add(name.lower())
        fields.append(copy)
    return fields


def joined_fields(first, second):
    fields = QgsFields(first)
    for field in second:
        fields.append(field)
    return fields


class Frame:
    """Where positions come from and where the sheets go: the source CRS
    (a layer's or an extent's) and the sheets' CRS, as the module reads them."""

    def __init__(self, source_crs, sheets_crs):
        self.source = crs_text(source_crs)
        self.sheets = crs_text(sheets_crs)
        self.geographic = source_crs.isGeographic()

    def choice(self, denominators, sphere=False):
        return require_module().Choice('sphere' if sphere else 'plane', denominators,
                                       sheets_crs=self.sheets)


def _rings(polygon):
    """(lat, lon) positions (northing, easting in a projected CRS) of the
    rings of a polygon, outer ring first, as the layer holds them: the module
    takes each edge as drawn and refuses a ring that crosses or touches
    itself, as the command-line tool does (nothing here mends or cuts it)."""
    return [[(point.y(), point.x()) for point in ring] for ring in polygon.asPolygon()]


def _check_size(rings, frame, denominator):
    """Refuses a polygon that would take more than MAX_SHEETS sheets, by its
    area in the sheets' datum against the size of the sheet at its first
    vertex."""
    lat, lon = require_module().transform([p[0] for p in rings[0]], [p[1] for p in rings[0]],
                                          frame.source, sheets_crs=frame.sheets, errors='raise')
    area = abs(sum(lon[i - 1] * lat[i] - lon[i] * lat[i - 1] for i in range(len(lat)))) / 2
    corner = frame.choice([denominator])
    corner.add_point(lat[0], lon[0])
    first = corner.sheets()[denominator][0]
    expected = area / ((first.north - first.south) * (first.east - first.west) or 1)
    if expected > MAX_SHEETS:
        raise ValueError(tr('it covers about {} sheets of {}, more than {}').format(
            int(expected), scale_title(denominator), MAX_SHEETS))


def sheets_of_geometry(geometry, frame, denominators, sphere):
    """The sheets a geometry in the frame's source CRS chooses, by the
    module's choice: {denominator: [Sheet]}. Raises ValueError (with the
    module's message) for a position it refuses."""
    choice = frame.choice(denominators, sphere)
    if QgsWkbTypes.isCurvedType(geometry.wkbType()):
        geometry = QgsGeometry(geometry.constGet().segmentize())
    if geometry.isMultipart():
        parts = [QgsGeometry(part.clone()) for part in geometry.constParts()]
    else:
        parts = [geometry]
    kind = QgsWkbTypes.geometryType(geometry.wkbType())
    parts = [part for part in parts if not part.isEmpty()]
    if kind == QgsWkbTypes.PointGeometry:
        points = [part.asPoint() for part in parts]
        choice.add_point([p.y() for p in points], [p.x() for p in points], crs=frame.source,
                         errors='raise')
    elif kind == QgsWkbTypes.LineGeometry:
        routes = [[(p.y(), p.x()) for p in part.asPolyline()] for part in parts]
        choice.add_route(routes, crs=frame.source, errors='raise')
    elif kind == QgsWkbTypes.PolygonGeometry:
        finest = max(denominators, key=DENOMINATORS.index)
        for part in parts:
            rings = _rings(part)
            _check_size(rings, frame, finest)
            choice.add_polygon(rings, crs=frame.source)
    return choice.sheets()


# Between the names of the sheets a line or a polygon takes, in one field (a
# joined name of a sheet as issued holds a comma).
NAME_SEPARATOR = '; '


def sheet_names_of_geometry(geometry, frame, denominator):
    """The names (southern ones with the southern mark) of the sheets of one
    scale for a geometry in the frame's source CRS, as one text: for points
    the one sheet that holds each point (the module's sheet_of: a point on an
    edge belongs to one sheet), for lines and polygons every sheet they take
    (sheets_of_geometry), joined by NAME_SEPARATOR in the listing order.
    None for an empty geometry. Raises ValueError with the module's message
    for a position it refuses."""
    sp = require_module()
    if geometry is None or geometry.isNull() or geometry.isEmpty():
        return None
    if QgsWkbTypes.geometryType(geometry.wkbType()) == QgsWkbTypes.PointGeometry:
        parts = geometry.constParts() if geometry.isMultipart() else [geometry.constGet()]
        points = [p for p in parts if not p.isEmpty()]
        found = sp.sheet_of([p.y() for p in points], [p.x() for p in points], denominator,
                            crs=frame.source, sheets_crs=frame.sheets, errors='raise')
        names = list(dict.fromkeys(found))
    else:
        sheets = sheets_of_geometry(geometry, frame, [denominator], False)[denominator]
        names = [sheet.marked_name for sheet in sheets]
    return NAME_SEPARATOR.join(names) if names else None
