"""What the three algorithms share: the sheetpick module, the seven scales,
sheet polygons, and the sheets that a geometry chooses.

Coordinates here are degrees in the sheets' geographic CRS, longitude as x
and latitude as y, the way QGIS holds them; the sheetpick module takes
latitude first.
"""

import math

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
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QCoreApplication, QVariant

try:
    import sheetpick as module
    MODULE_ERROR = None
except ImportError as error:  # the provider still loads and says what is missing
    module = None
    MODULE_ERROR = str(error)

# The seven scales a choice of sheets is made at, coarse to fine: the first
# seven of the module's scales (the same seven when the module is missing,
# so that the algorithms still show their choices and then say what is wrong).
CHOICE_SCALES = 7
DENOMINATORS = tuple(getattr(module, 'SCALES', ()))[:CHOICE_SCALES] or (
    1_000_000, 500_000, 200_000, 100_000, 50_000, 25_000, 10_000)

# No piece of a sheet's edge is longer than this, so that the outline bends
# as it should when the map shows it in another CRS.
DENSIFY_STEP_DEGREES = 0.25
DENSIFY_MIN_PIECES = 4

# The area cover joins each vertex of a ring to the next the short way round
# the earth; QGIS draws a polygon's edge straight in longitude and latitude,
# however long. An edge longer than this in longitude is cut into pieces, so
# that both read the polygon alike (a band round most of the earth stays one).
MAX_RING_STEP_DEGREES = 90.0

# More sheets than this are refused rather than left to fill the memory and
# the disk: the whole of Russia at 1:10 000 is about a million.
MAX_SHEETS = 500_000

DEFAULT_SHEETS_CRS = 'EPSG:4284'  # Pulkovo 1942 (SK-42), the datum of the sheets
POLE = 90.0
# What the module writes after the name of a southern sheet where a list may
# hold both twins (the area cover's answers); the plugin's rows go without it.
SOUTH_MARK = ' (Ю.П.)'


def tr(text):
    return QCoreApplication.translate('SheetPick', text)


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
        crs = QgsCoordinateReferenceSystem(DEFAULT_SHEETS_CRS)
    if not crs.isGeographic():
        raise QgsProcessingException(
            tr('The sheets\' CRS must be geographic (latitude and longitude), '
               'not {}.').format(crs.authid() or crs.description()))
    return crs


def sheet_fields(extra=()):
    fields = QgsFields()
    fields.append(QgsField('name', QVariant.String, len=32))
    fields.append(QgsField('scale', QVariant.String, len=16))
    fields.append(QgsField('denominator', QVariant.Int))
    for field in extra:
        fields.append(field)
    return fields


def _pieces(length):
    return max(DENSIFY_MIN_PIECES, math.ceil(length / DENSIFY_STEP_DEGREES - 1e-9))


def sheet_outline(edges):
    """The polygon of a sheet with edges (south, west, north, east), its
    edges cut into pieces no longer than DENSIFY_STEP_DEGREES. The sheets
    of row W reach 92 degrees; their outline stops at the pole."""
    south, west, north, east = edges
    south, north = max(south, -POLE), min(north, POLE)
    across = _pieces(east - west)
    along = _pieces(north - south)
    ring = []
    for i in range(across):  # south edge, west to east
        ring.append(QgsPointXY(west + (east - west) * i / across, south))
    for i in range(along):  # east edge, northward
        ring.append(QgsPointXY(east, south + (north - south) * i / along))
    for i in range(across):  # north edge, eastward to west
        ring.append(QgsPointXY(east - (east - west) * i / across, north))
    for i in range(along):  # west edge, southward
        ring.append(QgsPointXY(west, north - (north - south) * i / along))
    ring.append(QgsPointXY(west, south))
    return QgsGeometry.fromPolygonXY([ring])


def edges_of(name, southern=False):
    """A sheet's edges (south, west, north, east) in degrees. A name does not
    tell the hemisphere (the southern sheets mirror the northern ones, names
    and all), so the caller says which twin it means."""
    south, west, north, east = require_module().bounds(name)
    if southern:
        return (-north, west, -south, east)
    return (south, west, north, east)


def twins_touched(name, low, high):
    """The edges of the twin(s) of `name` whose band of latitude meets
    low..high, the latitudes a part of a geometry spans: the northern sheet,
    the southern one, or both for a part on or across the equator."""
    north = edges_of(name)
    south = edges_of(name, southern=True)
    touched = [edges for edges in (north, south) if low <= edges[2] and high >= edges[0]]
    if not touched:  # a great circle that bulges past its vertices' latitudes
        touched = [north if low + high >= 0 else south]
    return touched


def canonical(name):
    """The sheet a written name stands for: (its name as the grid spells it,
    its denominator, its edges in the northern hemisphere). The scale is the
    one whose sheet at the name's centre has the same edges. Raises
    ValueError for a bad name."""
    sp = require_module()
    edges = edges_of(name)
    lat = (edges[0] + edges[2]) / 2
    lon = (edges[1] + edges[3]) / 2
    for denominator in DENOMINATORS:
        found = sp.sheet_of(lat, lon, denominator)
        if edges_of(found) == edges:
            return found, denominator, edges
    raise ValueError(tr('{} is not a sheet of the seven scales').format(name))


def grid(south, west, north, east, denominator, feedback=None):
    """Every sheet of one scale that an extent overlaps, row by row from the
    south-west: (name, edges). A sheet that only touches the extent's edge
    is left out; an extent of zero size gives the sheet that holds it. Each
    step lands in the middle of the next sheet, so that no rounding of an
    edge can give the same sheet twice."""
    sp = require_module()
    lat = south
    while True:
        lon = west
        row = []
        while True:
            if feedback is not None and feedback.isCanceled():
                return
            name = sp.sheet_of(lat, lon, denominator)
            edges = edges_of(name, southern=lat < 0)
            row.append((name, edges))
            if edges[3] >= east:
                break
            lon = edges[3] + (edges[3] - edges[1]) / 2
        # South of the equator a point on a parallel belongs to the sheet
        # below it: a row that ends at the extent's south edge is not in it.
        if not (edges[2] <= south < north):
            yield from row
        if edges[2] >= north:
            break
        lat = edges[2] + (edges[2] - edges[0]) / 2


def grid_size(south, west, north, east, denominator):
    """How many sheets grid() gives, from the size of the first one."""
    sp = require_module()
    edges = sp.bounds(sp.sheet_of(south, west, denominator))
    rows = max(1, math.ceil((north - south) / (edges[2] - edges[0])) + 1)
    columns = max(1, math.ceil((east - west) / (edges[3] - edges[1])) + 1)
    return rows * columns


class Chosen:
    """Sheets chosen scale by scale, each once, in the order first chosen."""

    def __init__(self, denominators):
        self.wanted = set(denominators)
        self.sheets = {}
        self.seen = set()

    def add(self, denominator, name, edges):
        if denominator in self.wanted and (name, edges) not in self.seen:
            self.seen.add((name, edges))
            self.sheets.setdefault(denominator, []).append((name, edges))

    def add_answer(self, answer, low, high):
        """A module's answer for a part spanning latitudes low..high."""
        for denominator, names in answer.items():  # {denominator: [names]}
            if denominator in self.wanted:
                for name in names:
                    for edges in twins_touched(name, low, high):
                        self.add(denominator, name, edges)

    def by_scale(self):
        return {d: self.sheets[d] for d in DENOMINATORS if d in self.sheets}


def _route(chosen, points, sphere):
    sp = require_module()
    if not points:
        return
    lats = [p.y() for p in points]
    if len(points) == 1:
        answer = sp.sheets(points[0].y(), points[0].x(), errors='raise')
    else:
        answer = sp.sheets_for_route([(p.y(), p.x()) for p in points], sphere=sphere,
                                     errors='raise')  # a NaN is an error, not a gap
    chosen.add_answer(answer, min(lats), max(lats))


def _polygons_of(part):
    """The polygons of one part, valid as the area cover needs them: a ring
    that crosses itself is taken as GEOS mends it (the polygons of the mended
    geometry; its lines and points have no inside and choose nothing)."""
    if part.isGeosValid():
        return [part]
    found, pending = [], [part.makeValid()]
    while pending:
        piece = pending.pop()
        if piece.isEmpty():
            continue
        if piece.isMultipart():  # a multipolygon or a collection, maybe nested
            pending.extend(QgsGeometry(p.clone()) for p in piece.constParts())
        elif QgsWkbTypes.geometryType(piece.wkbType()) == QgsWkbTypes.PolygonGeometry:
            found.append(piece)
    return found


def _ring(points):
    """(lat, lon) pairs of a ring as QGIS draws it, no step in longitude
    longer than MAX_RING_STEP_DEGREES."""
    ring = []
    for i, point in enumerate(points):
        if i:
            before = points[i - 1]
            pieces = math.ceil(abs(point.x() - before.x()) / MAX_RING_STEP_DEGREES)
            for k in range(1, pieces):
                ring.append((before.y() + (point.y() - before.y()) * k / pieces,
                             before.x() + (point.x() - before.x()) * k / pieces))
        ring.append((point.y(), point.x()))
    return ring


def _area(chosen, polygon):
    """Every sheet whose inside overlaps the polygon's inside with some area,
    from the module's area cover: a sheet that only touches it along an edge
    or at a corner is not chosen, so a sheet's own outline chooses that sheet
    alone. Southern sheets come with the southern mark; they are written
    without it, as the sheets of points and lines are, and drawn in the
    south."""
    sp = require_module()
    for part in _polygons_of(polygon):
        rings = [_ring(ring) for ring in part.asPolygon()]
        answer = sp.sheets_for_polygon(rings, sorted(chosen.wanted))
        for denominator, names in answer.items():
            for name in names:
                southern = name.endswith(SOUTH_MARK)
                if southern:
                    name = name[:-len(SOUTH_MARK)]
                chosen.add(denominator, name, edges_of(name, southern=southern))


def _check_size(polygon, denominator):
    """Refuses a polygon that would take more than MAX_SHEETS sheets."""
    centre = polygon.boundingBox().center()
    edges = edges_of(require_module().sheet_of(centre.y(), centre.x(), denominator))
    expected = polygon.area() / ((edges[2] - edges[0]) * (edges[3] - edges[1]))
    if expected > MAX_SHEETS:
        raise ValueError(tr('it covers about {} sheets of {}, more than {}').format(
            int(expected), scale_title(denominator), MAX_SHEETS))


def sheets_of_geometry(geometry, denominators, sphere):
    """The sheets a geometry in the sheets' CRS chooses, scale by scale:
    {denominator: [(name, edges)]}. Points and lines as the library chooses
    them (a point on an edge touches every sheet around it; lines traced in
    the plane or on the sphere); polygons by the module's area cover: every
    sheet whose inside shares some area with theirs, holes left out."""
    sp = require_module()
    chosen = Chosen(denominators)
    if QgsWkbTypes.isCurvedType(geometry.wkbType()):
        geometry = QgsGeometry(geometry.constGet().segmentize())
    if geometry.isMultipart():
        parts = [QgsGeometry(part.clone()) for part in geometry.constParts()]
    else:
        parts = [geometry]
    kind = QgsWkbTypes.geometryType(geometry.wkbType())
    for part in parts:
        if part.isEmpty():
            continue
        if kind == QgsWkbTypes.PointGeometry:
            point = part.asPoint()
            chosen.add_answer(sp.sheets(point.y(), point.x(), errors='raise'),
                              point.y(), point.y())
        elif kind == QgsWkbTypes.LineGeometry:
            _route(chosen, part.asPolyline(), sphere)
        elif kind == QgsWkbTypes.PolygonGeometry:
            _check_size(part, max(chosen.wanted, key=DENOMINATORS.index))
            _area(chosen, part)
    return chosen.by_scale()


def add_sheet(sink, fields, name, denominator, edges, extra=()):
    feature = QgsFeature(fields)
    feature.setGeometry(sheet_outline(edges))
    feature.setAttributes([name, scale_title(denominator), denominator, *extra])
    if not sink.addFeature(feature, QgsFeatureSink.FastInsert):
        raise QgsProcessingException(tr('Could not write sheet {} to the output.').format(name))
