"""Topographic map sheets for points, lines and areas.

SheetPick names the sheets of the map series at the scales 1:1 000 000 to
1:2 000 (``N-37``, ``N-37-А``, ``N-37-II``, ``N-37-4``, ``N-37-4-В``,
``N-37-4-В-а``, ``N-37-4-В-а-4``, ``N-37-4-(256)``, ``N-37-4-(256-и)``).
This package is the native core of SheetPick with a Python face:

* :func:`sheet_of` tags points with the one sheet that holds each of them
  (scalars or NumPy arrays; the function for tagging data);
* :func:`sheets`, :func:`sheets_for_segment`, :func:`sheets_for_route`,
  :func:`sheets_for_polygon`, :func:`sheets_for_box` and the :class:`Choice`
  class choose sheets exactly as the command-line tool and the desktop
  program do (the core's one choice), at any of the nine scales, single or
  as issued;
* :func:`bounds`, :func:`sheet`, :func:`neighbours`, :func:`parent` and
  :func:`children` go from a name to the sheet's edges and the sheets
  around, above and below it, and :func:`names_on_line` reads a list of
  names;
* :func:`transform` and :func:`transformation` show how positions in another
  CRS reach the sheets' datum.

Coordinates are decimal degrees of SK-42 (Pulkovo 1942, EPSG:4284), the
datum of the sheets, latitude first, north and east positive;
``arcsec=True`` takes exact arc-seconds instead. Positions in another CRS
are moved into SK-42 by PROJ, with the transformation the command-line tool
uses: GPS and web-map degrees (WGS 84) are passed with ``crs="EPSG:4326"``,
Gauss-Krüger metres with, for instance, ``crs="EPSG:28407"`` (northing given
as the latitude, easting as the longitude). GeoSeries and GeoDataFrames
bring their own ``.crs``. Positions may carry a z or an m value, which is
dropped.

South of the equator the sheets repeat the names of the north. The southern
sheet is a sheet of its own: by default its name carries the southern mark
``" (Ю.П.)"`` (``south_mark=True``), so that a northern and a southern sheet
never share a name; ``south_mark=False`` writes the names as the tree spells
them, and a list then names a southern sheet once after its northern twin.
Names read back here (:func:`bounds` and the others) take the mark and give
the southern sheet.

Scales are written as in the command-line tool: ``"1M"``, ``"10k"``,
``"1:10000"``, ``"1:10 000"`` or the denominator ``10000``. Names are
``str`` (Cyrillic letters as such); a name given as ``bytes`` is read as
code page 1251. Every message is UTF-8 text.
"""

from __future__ import annotations

import numbers
from typing import Any, Dict, Iterable, List, NamedTuple, Optional, Tuple, Union

import numpy as np

from . import _core
from . import _geometry as geometry_input
from . import _frames, _tabular

__all__ = [
    "SCALES",
    "SHEETS_CRS",
    "SOUTH_MARK",
    "Choice",
    "Sheet",
    "bounds",
    "children",
    "names_on_line",
    "neighbours",
    "outline",
    "parent",
    "scale_index",
    "sheet",
    "sheet_of",
    "sheets",
    "sheets_for_box",
    "sheets_for_geometries",
    "sheets_frame",
    "frame",
    "sheets_for_geometry",
    "sheets_for_polygon",
    "sheets_for_route",
    "sheets_for_segment",
    "transform",
    "transformation",
]

__version__: str = _core.VERSION

#: Denominators of every scale the grid knows, 1:1 000 000 first.
SCALES: Tuple[int, ...] = tuple(_core.DENOMINATORS)
#: The sheets' datum unless ``sheets_crs=`` names another: SK-42, as the core names it.
SHEETS_CRS: str = _core.SHEETS_CRS
#: What follows a southern sheet's name: " (Ю.П.)".
SOUTH_MARK: str = _core.SOUTH_MARK
# A choice holds the first seven scales unless told otherwise.
_DEFAULT_SCALES = _core.TREE_SCALES

ScaleLike = Union[int, str]
Scales = Union[None, ScaleLike, Iterable[ScaleLike]]
Projection = Union[str, int]
CrsLike = Any  # text ("EPSG:4326", WKT), an EPSG code, a pyproj or QGIS CRS, or None


class Sheet(NamedTuple):
    """One sheet (or one sheet as issued) with its edges in degrees of the
    sheets' datum, stopped at the poles."""
    name: str         #: as the grid spells it, without the southern mark
    marked_name: str  #: with the southern mark if southern
    southern: bool    #: south of the equator
    scale: int        #: its denominator
    south: float
    west: float
    north: float
    east: float

    @property
    def hemisphere(self) -> str:
        """``"S"`` for a southern sheet, else ``"N"``."""
        return "S" if self.southern else "N"


def _scales_known() -> str:
    return ", ".join(
        "1:%d (%s)" % (d, "%dM" % (d // 1000000) if d >= 1000000 else "%dk" % (d // 1000))
        for d in SCALES)


def scale_index(scale: ScaleLike) -> int:
    """Index of a scale in :data:`SCALES` (0 for 1:1 000 000, 8 for 1:2 000).

    ``scale`` is a denominator (``10000``) or text as the tool reads it
    (``"10k"``, ``"1:10000"``, ``"1:10 000"``, ``"1M"``, ``"5k"``). Raises
    ValueError for anything else.
    """
    if isinstance(scale, numbers.Integral) and not isinstance(scale, bool):
        if int(scale) not in SCALES:
            raise ValueError("%r is not one of the scales %s" % (scale, _scales_known()))
        return SCALES.index(int(scale))
    if not isinstance(scale, str):
        raise TypeError("a scale is an int or a str, not %s" % type(scale).__name__)
    geometry_input.valid_text(scale, "the scale")
    if "," in scale:
        raise ValueError("%r is a list of scales; one is wanted here" % (scale,))
    mask = _core.read_scales(scale)
    if mask == 0 or mask & (mask - 1):
        raise ValueError("%r is not one of the scales %s" % (scale, _scales_known()))
    return mask.bit_length() - 1


def _scale_mask(scales: Scales, default: int) -> int:
    """Bit mask of the scales in ``scales``; ``default`` for None."""
    if scales is None:
        return default
    if isinstance(scales, str):
        return _core.read_scales(geometry_input.valid_text(scales, "the scales"))
    if isinstance(scales, numbers.Integral):
        scales = [scales]
    mask = 0
    for scale in scales:
        mask |= 1 << scale_index(scale)
    if mask == 0:
        raise ValueError("no scale given")
    return mask


def _denominators(mask: int) -> Tuple[int, ...]:
    return tuple(d for i, d in enumerate(SCALES) if mask >> i & 1)


def _errors(errors: str) -> bool:
    """True if a NaN must raise."""
    if errors not in ("none", "raise"):
        raise ValueError('errors is "none" (a NaN gives None) or "raise", not %r' % (errors,))
    return errors == "raise"


def _sheet_of_errors(errors: str) -> str:
    if errors not in ("none", "raise", "coerce"):
        raise ValueError('errors is "none" (a missing value gives None), "raise" or "coerce" '
                         '(a bad value gives None too), not %r' % (errors,))
    return errors


def _is_scalar(value: Any) -> bool:
    return np.ndim(value) == 0 and not isinstance(value, np.ndarray)


def _crs(crs: CrsLike) -> Optional[str]:
    return geometry_input.crs_text(crs)


def _fixed(dtype: Any) -> bool:
    """True for fixed-width NumPy strings, False for str objects."""
    if dtype is object or dtype == "O" or dtype == "object":
        return False
    if dtype in ("U", str, np.str_):
        return True
    raise ValueError('dtype is object (str objects, None for NaN) or "U" (fixed-width NumPy '
                     'strings, "" for NaN), not %r' % (dtype,))


def sheet_of(lat: Any, lon: Any, scale: ScaleLike, *, crs: CrsLike = None,
             sheets_crs: CrsLike = None, arcsec: bool = False, errors: str = "none",
             dtype: Any = object, south_mark: bool = True, categorical: bool = False,
             name: Optional[str] = None, reasons: bool = False) -> Any:
    """The one sheet of ``scale`` that holds each point.

    The grid's own rule decides: a sheet covers its south and west edges,
    and a point on a north or east edge belongs to the neighbour, so every
    point gets exactly one sheet and the sheets partition the earth. A point
    south of the equator gets the southern sheet, its name followed by the
    southern mark ``" (Ю.П.)"``, so that it never shares a name with the
    northern sheet; ``south_mark=False`` leaves the mark out (the names of
    the two are then the same). This is the function for tagging data.

    ``lat`` and ``lon`` are decimal degrees of SK-42 (arc-seconds with
    ``arcsec=True``), or of ``crs`` (``crs="EPSG:4326"`` for WGS 84; for a
    projected CRS the northing as ``lat`` and the easting as ``lon``): two
    numbers give a ``str``; arrays (NumPy, lists; broadcast against each
    other) give a NumPy array of ``str`` (dtype object) of their shape (a
    0-d array gives a 0-d array); pandas Series give a Series with the
    input's index, named ``name`` (default ``"sheet"``); a masked array
    gives a masked array, its masked points missing. ``categorical=True``
    gives a pandas Categorical instead (a Series of dtype ``category`` for a
    Series), its categories the distinct names in sorted order, as
    ``pd.Categorical`` of the names gives them, its codes made in C++. ``scale`` is any of the nine scales, 1:1 000 000 to 1:2 000,
    written as ``"10k"``, ``"1:10000"``, ``10000`` or ``"2k"``.
    ``sheets_crs`` names another geographic datum for the sheets (default
    SK-42).

    A missing coordinate (NaN, None, ``pd.NA``, a masked value) gets None,
    or raises ValueError with ``errors="raise"``. A latitude outside -90..90
    or a longitude outside -360..360 degrees (or infinite), or a position
    that the transformation refuses (outside its area of use), raises
    ValueError naming its index and value; with ``errors="coerce"`` it gets
    None instead, and ``reasons=True`` then returns ``(sheets, reasons)``:
    the reasons are of the sheets' shape and container, None for a point
    that got its sheet or had a missing coordinate, else what is wrong with
    it. Array work runs in C++ with the GIL released.

    The points of one sheet share one ``str``, so over a region, where many
    points name each sheet, the default is the fastest form and its memory
    follows the sheets. ``dtype="U"`` gives arrays as fixed-width NumPy
    strings (``<U16``, or ``<U23`` once a marked southern name is among
    them) instead: faster where nearly every point has a sheet of its own
    (points over the globe), the whole call without the GIL, but a missing
    point gets ``""`` there, as such an array cannot hold None (a Series,
    which keeps no fixed-width strings, gets str objects and None all the
    same). ``categorical=True`` takes 1-D coordinates only.

    Coordinates are real numbers: booleans, complex numbers, dates,
    durations and text (in arrays too) raise TypeError, as does a DataFrame
    (give its two columns). For a Series, messages name the row by its index
    label and its position ("at label 12 (row 2)").

    >>> sheet_of(55.75, 37.62, "10k")
    'N-37-4-В-а-4'
    >>> sheet_of(-33.85, 151.2, "100k"), sheet_of(-33.85, 151.2, "100k", south_mark=False)
    ('I-56-75 (Ю.П.)', 'I-56-75')
    """
    if (crs is None and sheets_crs is None and errors == "none" and dtype is object
            and not (arcsec or categorical or reasons)):
        # Two plain numbers are answered in C++; anything else comes back.
        answer = _core.sheet_of_quick(lat, lon, scale, south_mark)
        if answer is not NotImplemented:
            return answer
    index = scale_index(scale)
    errors = _sheet_of_errors(errors)
    fixed = _fixed(dtype)
    if reasons and errors != "coerce":
        raise ValueError('reasons=True goes with errors="coerce"')
    frame = (_crs(crs), _crs(sheets_crs), bool(arcsec))
    source = _tabular.Source([lat, lon])
    la, lo = source.values
    if _is_scalar(la) and _is_scalar(lo) and not categorical:
        geometry_input.refuse_text(la, lo)
        try:
            la, lo = float(la), float(lo)
        except (TypeError, ValueError):
            raise TypeError("coordinates must be numbers, not %r and %r" % (lat, lon)) from None
        if errors != "coerce":
            return _core.sheet_of_scalar(la, lo, index, *frame, errors == "raise",
                                         bool(south_mark))
    la, lo = geometry_input.arrays(la, lo)
    if categorical and not source.scalar:
        # The codes and the sorted names come from the core, not from pandas
        # hashing a str per point.
        try:
            codes, categories, refused = _core.sheet_of_codes(
                la, lo, index, *frame, errors == "raise", bool(south_mark), errors == "coerce")
        except ValueError as e:
            if source.series is None:
                raise
            raise ValueError(source.labelled(str(e))) from None
        answer = source.give_back_codes(codes, categories, name)
        if not reasons:
            return answer
        why = np.full(codes.size, None, dtype=object)
        for flat, text in refused:
            why[flat] = text
        return answer, source.give_back_reasons(why)
    try:
        if errors == "coerce":
            names, refused = _core.sheet_of_coerced(la, lo, index, *frame, bool(south_mark),
                                                    fixed)
        else:
            maker = _core.sheet_of_fixed if fixed else _core.sheet_of_array
            names, refused = maker(la, lo, index, *frame, errors == "raise", bool(south_mark)), []
    except ValueError as e:
        if source.series is None:
            raise
        raise ValueError(source.labelled(str(e))) from None
    if source.scalar:
        answer = names.reshape(()).item() or None
        why = refused[0][1] if refused else None
        return (answer, why) if reasons else answer
    answer = source.give_back(names, name, bool(categorical))
    if not reasons:
        return answer
    why = np.full(names.size, None, dtype=object)
    for flat, text in refused:
        why[flat] = text
    return answer, source.give_back_reasons(why)


def _projection(projection: Projection) -> bool:
    """True for great circles."""
    if projection in ("plane", 0, False):
        return False
    if projection in ("sphere", 1, True):
        return True
    raise ValueError('projection is "plane" or "sphere" (0 or 1), not %r' % (projection,))


class Choice:
    """Sheets chosen by points, segments, routes, polygons and boxes, by the
    core's one choice, the same as the command-line tool and the desktop
    program make:

    * a point, a segment or a route chooses every sheet whose closed
      rectangle it meets (a point on an edge or a corner every sheet around
      it); segments run straight in longitude and latitude
      (``projection="plane"``) or along great circles (``"sphere"``), the
      short way round, across the 180th meridian where that is shorter;
    * a polygon or a box chooses every sheet whose inside shares some area
      with its inside (a sheet's own outline chooses that sheet alone);
    * the equator is an edge like any other: sheets south of it are their
      own, and a segment across it chooses sheets on both sides.

    ``scales`` are the scales the choice holds (default the seven
    1:1 000 000 to 1:10 000; any of the nine, as a list or as text such as
    ``"1M,10k,2k"``). ``sheets_crs`` is the sheets' datum (default SK-42,
    EPSG:4284). Every ``add_*`` method takes ``crs=`` for positions in
    another CRS (``"EPSG:4326"`` for WGS 84) and ``arcsec=True`` for
    arc-seconds; geometries with a ``.crs`` (GeoSeries, GeoDataFrame) bring
    their own. Choices accumulate until :meth:`clear`; :meth:`lists` gives
    the names per scale in the listing order (rows from the equator, zones
    from 180 degrees west, then finer sheets column by column from the
    west, a southern sheet right after its northern namesake). Calls release
    the GIL; one Choice may be shared between threads (each call holds its
    lock).

    >>> c = Choice()
    >>> c.add_point(55.75, 37.62)
    >>> c.lists("10k")
    {10000: ['N-37-4-В-в-2', 'N-37-4-В-а-4']}
    """

    def __init__(self, projection: Projection = "plane", scales: Scales = None, *,
                 sheets_crs: CrsLike = None) -> None:
        mask = _scale_mask(scales, (1 << _DEFAULT_SCALES) - 1)
        self._sheets_crs = _crs(sheets_crs)
        if self._sheets_crs is not None:
            _core.transform(np.empty(0), np.empty(0), None, self._sheets_crs, False, False)
        self._choice = _core.Choice(mask, _projection(projection))

    @property
    def projection(self) -> str:
        """How later segments are drawn: ``"plane"`` (straight in longitude
        and latitude) or ``"sphere"`` (great circles). Setting it keeps the
        sheets already chosen."""
        return "sphere" if self._choice.sphere else "plane"

    @projection.setter
    def projection(self, projection: Projection) -> None:
        self._choice.sphere = _projection(projection)

    @property
    def scales(self) -> Tuple[int, ...]:
        """The denominators of the scales this choice holds, 1:1 000 000 first."""
        return _denominators(self._choice.scales)

    @property
    def sheets_crs(self) -> Optional[str]:
        """The sheets' datum as given, or None for SK-42 (EPSG:4284)."""
        return self._sheets_crs

    def _frame(self, crs: CrsLike, arcsec: bool) -> Tuple[Optional[str], Optional[str], bool]:
        return _crs(crs), self._sheets_crs, bool(arcsec)

    def add_point(self, lat: Any, lon: Any, *, crs: CrsLike = None, arcsec: bool = False,
                  errors: str = "none") -> None:
        """Adds the sheets that hold each point (scalars or arrays).

        A point on an edge or a corner chooses every sheet around it. A
        point with a NaN coordinate is skipped (ValueError with
        ``errors="raise"``); a coordinate out of range, or one the
        transformation refuses, raises ValueError naming its index and
        value, and then nothing is added.
        """
        la, lo = geometry_input.arrays(lat, lon)
        self._choice.add_points(la, lo, *self._frame(crs, arcsec), _errors(errors))

    add_points = add_point

    def add_segment(self, lat1: Any, lon1: Any, lat2: Any, lon2: Any, *, crs: CrsLike = None,
                    arcsec: bool = False, errors: str = "none") -> None:
        """Adds the sheets each segment meets (scalars or arrays of ends).

        Segments with a NaN end are skipped (ValueError with
        ``errors="raise"``); an end out of range raises ValueError naming
        its index and value, and then nothing is added.
        """
        arrays = geometry_input.arrays(lat1, lon1, lat2, lon2)
        self._choice.add_segments(*arrays, *self._frame(crs, arcsec), _errors(errors))

    add_segments = add_segment

    def add_route(self, coords: Any, *, crs: CrsLike = None, arcsec: bool = False,
                  errors: str = "none") -> None:
        """Adds the sheets a route meets: a leg from each vertex to the next.

        ``coords`` is a sequence of ``(lat, lon)`` positions (or an array of
        shape (n, 2)); a list of such sequences, a multi-part line whose
        parts are routes of their own, never joined; or a LineString or
        MultiLineString through ``__geo_interface__`` (Shapely, GeoPandas:
        a GeoSeries or GeoDataFrame of lines, with its ``.crs``) or as a
        GeoJSON mapping, feature or collection, whose positions are
        (lon, lat) as GeoJSON writes them. Positions of 3 or 4 numbers keep
        their first two. A route of one vertex adds that point.

        A vertex with a NaN coordinate ends the route there, and the next
        starts after it, so that no leg is drawn across the gap (ValueError
        with ``errors="raise"``). A vertex out of range raises ValueError
        naming its index, and its part ("index 3 of part 1") in a multi-part
        line, and then nothing is added.
        """
        parts, labels = geometry_input.route_parts(coords)
        self._choice.add_routes(parts, labels,
                                *self._frame(geometry_input.crs_of(coords, crs), arcsec),
                                _errors(errors))

    def add_polygon(self, geometry: Any, *, crs: CrsLike = None, arcsec: bool = False) -> None:
        """Adds every sheet whose inside shares some area with the area's
        inside.

        ``geometry`` is anything with ``__geo_interface__`` (a Shapely or
        GeoPandas Polygon or MultiPolygon, a GeoSeries or GeoDataFrame of
        them with its ``.crs``, a feature, a GeoJSON mapping), whose
        positions are (lon, lat) as GeoJSON writes them, or one polygon as a
        list of rings of ``(lat, lon)`` positions, the outer ring first and
        then its holes. The polygon is taken as drawn: each edge is the
        straight line in longitude and latitude between its vertices as
        written, so a ring crosses the 180th meridian only where its
        longitudes go on past 180 (or -180) degrees, and the ring from -180
        to 180 degrees runs round the whole earth (from a projected ``crs``,
        whose edges are short, vertices are joined the short way round). A
        sheet that only touches the area along an edge or at a corner is not
        chosen; holes are honoured. A ring that is not simple (fewer than
        three distinct vertices, no area, or crossing or touching itself) or a
        NaN raises ValueError naming it, and then nothing is added.
        """
        rings = geometry_input.polygon_rings(geometry)
        self._choice.add_polygons(rings,
                                  *self._frame(geometry_input.crs_of(geometry, crs), arcsec))

    def add_box(self, south: float, west: float, north: float, east: float, *,
                crs: CrsLike = None, arcsec: bool = False) -> None:
        """Adds every sheet whose inside shares some area with the box from
        ``south`` to ``north`` and from ``west`` eastward to ``east``: an
        ``east`` below ``west``, or beyond 180 degrees, runs across the 180th
        meridian. In a projected ``crs`` the edges are northings and
        eastings. A box in another CRS is given vertices along its edges
        before it is moved into the sheets' datum, as the command-line tool's
        ``--bbox`` is."""
        self._choice.add_box(float(south), float(west), float(north), float(east),
                             *self._frame(crs, arcsec))

    def add_geometry(self, geometry: Any, *, crs: CrsLike = None, arcsec: bool = False,
                     errors: str = "none") -> None:
        """Adds the sheets of any GeoJSON-like geometry, each part by its
        kind: points as :meth:`add_point`, lines as :meth:`add_route`,
        polygons as :meth:`add_polygon` (collections, features, GeoSeries and
        GeoDataFrames taken apart)."""
        mapping = geometry_input.geojson(geometry)
        if mapping is None:
            raise TypeError("a geometry is a GeoJSON mapping or has __geo_interface__, not %s"
                            % type(geometry).__name__)
        parts = geometry_input.simple_parts(mapping)
        # All read and added to a choice of its own first, so that bad input
        # adds nothing here.
        lat, lon = geometry_input.points_of(parts)
        routes, labels = geometry_input.lines_of(parts)
        rings = geometry_input.polygons_of(parts)
        frame = self._frame(geometry_input.crs_of(geometry, crs), arcsec)
        raise_nan = _errors(errors)
        staged = _core.Choice(self._choice.scales, self._choice.sphere)
        staged.add_points(lat, lon, *frame, raise_nan)
        staged.add_routes(routes, labels, *frame, raise_nan)
        staged.add_polygons(rings, *frame)
        self._choice.add(staged)

    def lists(self, scales: Scales = None, *, issued: bool = False,
              south_mark: bool = True) -> Dict[int, List[str]]:
        """The chosen sheets: ``{denominator: [name, ...]}`` for each of
        ``scales`` (default all this choice holds, 1:1 000 000 first),
        names in the listing order.

        ``issued=True`` names the sheets as they are printed, joined along
        the parallel north of 60 degrees and south of -60 (``"P-47, 48"``),
        each once where its first single sheet would be. ``south_mark=False``
        writes southern sheets without the mark, a southern sheet right after
        its northern namesake once."""
        mask = _scale_mask(scales, self._choice.scales)
        return self._choice.names(mask, bool(issued), bool(south_mark))

    def sheets(self, scales: Scales = None, *, issued: bool = False) -> Dict[int, List[Sheet]]:
        """The chosen sheets as :class:`Sheet` records (name, hemisphere and
        edges), ``{denominator: [Sheet, ...]}``, in the order of
        :meth:`lists`."""
        mask = _scale_mask(scales, self._choice.scales)
        rows = self._choice.rows(mask, bool(issued))
        return {d: [Sheet(name, marked, southern, d, *edges)
                    for name, marked, southern, *edges in found]
                for d, found in rows.items()}

    def clear(self) -> None:
        """Forgets every chosen sheet; the projection and the scales stay."""
        self._choice.clear()

    def __repr__(self) -> str:
        return "Choice(projection=%r, scales=%r)" % (self.projection, self.scales)

    def _check_joinable(self, other: Any) -> "Choice":
        if not isinstance(other, Choice):
            raise TypeError("a Choice joins another Choice, not %s" % type(other).__name__)
        if self._sheets_crs != other._sheets_crs:
            raise ValueError("the choices name sheets in different datums (%s and %s)"
                             % (self._sheets_crs or SHEETS_CRS, other._sheets_crs or SHEETS_CRS))
        return other

    def update(self, *others: "Choice") -> None:
        """Adds the sheets chosen by each of ``others`` (choices of the same
        sheets' datum) to this one: the choices of several Dask tasks joined
        into one. Raises ValueError if another holds sheets at a scale this
        choice does not hold (nothing is added then); ``c |= other`` is the
        same as ``c.update(other)``."""
        for other in others:
            self._check_joinable(other)
            beyond = other._choice.scales & ~self._choice.scales
            if beyond and any(other._choice.names(beyond, False, True).values()):
                raise ValueError("a joined choice holds sheets at %s, which this choice does "
                                 "not hold; make it with scales= naming them, or use a | b"
                                 % ", ".join("1:%d" % d for d in _denominators(beyond)))
        for other in others:
            self._choice.add(other._choice)

    def __or__(self, other: Any) -> "Choice":
        """A new choice of the sheets of both, at the scales of either; the
        projection is this one's."""
        if not isinstance(other, Choice):
            return NotImplemented
        self._check_joinable(other)
        joined = Choice(self.projection, _denominators(self._choice.scales | other._choice.scales),
                        sheets_crs=self._sheets_crs)
        joined._choice.add(self._choice)
        joined._choice.add(other._choice)
        return joined

    def __ior__(self, other: Any) -> "Choice":
        if not isinstance(other, Choice):
            return NotImplemented
        self.update(other)
        return self

    def __eq__(self, other: object) -> bool:
        """Two choices are equal when they hold the same scales in the same
        sheets' datum and have chosen the same sheets; how later segments
        would be drawn (the projection) does not count."""
        if not isinstance(other, Choice):
            return NotImplemented
        if other is self:
            return True
        if (self._choice.scales, self._sheets_crs) != (other._choice.scales, other._sheets_crs):
            return False
        mask = self._choice.scales
        return self._choice.names(mask, False, True) == other._choice.names(mask, False, True)

    # A choice changes as sheets are added: it has no hash.
    __hash__ = None  # type: ignore[assignment]

    # Pickling and copying (a Choice sent to or from a Dask task): the
    # settings, and per scale a point inside each chosen sheet, which chooses
    # that sheet alone when the copy is made.
    def __getstate__(self) -> Dict[str, Any]:
        mask = self._choice.scales
        inside = {}
        for denominator, rows in self._choice.rows(mask, False).items():
            lat = np.array([(r[3] + r[5]) / 2 for r in rows], dtype=np.float64)
            lon = np.array([(r[4] + r[6] + (360 if r[6] < r[4] else 0)) / 2 for r in rows],
                           dtype=np.float64)
            inside[denominator] = (lat, lon)
        return {"projection": self.projection, "scales": self.scales,
                "sheets_crs": self._sheets_crs, "inside": inside}

    def __setstate__(self, state: Dict[str, Any]) -> None:
        self.__init__(state["projection"], state["scales"], sheets_crs=state["sheets_crs"])
        for denominator, (lat, lon) in state["inside"].items():
            one_scale = _core.Choice(1 << scale_index(denominator), False)
            one_scale.add_points(np.ascontiguousarray(lat, dtype=np.float64),
                                 np.ascontiguousarray(lon, dtype=np.float64),
                                 None, None, False, True)
            self._choice.add(one_scale)


def _sphere(sphere: Any) -> str:
    """The projection for ``sphere=``, which is True or False."""
    if not isinstance(sphere, (bool, np.bool_)):
        raise TypeError("sphere is True (great circles) or False (straight in longitude and "
                        "latitude), not %r" % (sphere,))
    return "sphere" if sphere else "plane"


def _answer(choice: Choice, issued: bool, south_mark: bool) -> Dict[int, List[str]]:
    return choice.lists(issued=issued, south_mark=south_mark)


def sheets(lat: Any, lon: Any, scales: Scales = None, *, crs: CrsLike = None,
           sheets_crs: CrsLike = None, arcsec: bool = False, errors: str = "none",
           issued: bool = False, south_mark: bool = True) -> Dict[int, List[str]]:
    """Every sheet that holds or touches the point(s): a point on an edge or
    a corner touches every sheet around it.

    ``lat`` and ``lon`` are numbers or arrays (the sheets of all the points
    together). Returns ``{denominator: [name, ...]}`` for each of ``scales``
    (default the seven 1:1 000 000 to 1:10 000; any of the nine), in the
    listing order; ``issued`` and ``south_mark`` as in :meth:`Choice.lists`,
    ``crs``, NaN and bad values as in :meth:`Choice.add_point`.

    >>> sheets(55.75, 37.62, "10k")
    {10000: ['N-37-4-В-в-2', 'N-37-4-В-а-4']}
    """
    choice = Choice(scales=scales, sheets_crs=sheets_crs)
    choice.add_point(lat, lon, crs=crs, arcsec=arcsec, errors=errors)
    return _answer(choice, issued, south_mark)


def sheets_for_segment(lat1: Any, lon1: Any, lat2: Any, lon2: Any, *, sphere: bool = False,
                       scales: Scales = None, crs: CrsLike = None,
                       sheets_crs: CrsLike = None, arcsec: bool = False, errors: str = "none",
                       issued: bool = False, south_mark: bool = True) -> Dict[int, List[str]]:
    """Every sheet the segment from (lat1, lon1) to (lat2, lon2) meets,
    drawn straight in longitude and latitude, or along a great circle with
    ``sphere=True``; across the equator the sheets on both sides. Arrays of
    ends give the sheets of all the segments together. Returns
    ``{denominator: [name, ...]}`` as :func:`sheets` does.

    >>> sheets_for_segment(-0.5, 37.1, 0.5, 37.9, scales="100k")[100000]
    ['A-37-135', 'A-37-135 (Ю.П.)', 'A-37-123 (Ю.П.)', 'A-37-136', 'A-37-136 (Ю.П.)', 'A-37-124']
    """
    choice = Choice(_sphere(sphere), scales, sheets_crs=sheets_crs)
    choice.add_segment(lat1, lon1, lat2, lon2, crs=crs, arcsec=arcsec, errors=errors)
    return _answer(choice, issued, south_mark)


def sheets_for_route(coords: Any, *, sphere: bool = False, scales: Scales = None,
                     crs: CrsLike = None, sheets_crs: CrsLike = None, arcsec: bool = False,
                     errors: str = "none", issued: bool = False,
                     south_mark: bool = True) -> Dict[int, List[str]]:
    """Every sheet a route meets: ``coords`` as :meth:`Choice.add_route`
    takes it ((lat, lon) positions, a list of parts, or a Shapely, GeoPandas
    or GeoJSON LineString or MultiLineString, longitude first), joined leg by
    leg, each part on its own. Returns ``{denominator: [name, ...]}`` as
    :func:`sheets` does."""
    choice = Choice(_sphere(sphere), scales, sheets_crs=sheets_crs)
    choice.add_route(coords, crs=crs, arcsec=arcsec, errors=errors)
    return _answer(choice, issued, south_mark)


def sheets_for_polygon(geometry: Any, scales: Scales = None, *, crs: CrsLike = None,
                       sheets_crs: CrsLike = None, arcsec: bool = False, issued: bool = False,
                       south_mark: bool = True) -> Dict[int, List[str]]:
    """Every sheet of ``scales`` whose inside shares some area with the
    area's inside: ``geometry`` as :meth:`Choice.add_polygon` takes it.
    Returns ``{denominator: [name, ...]}`` as :func:`sheets` does."""
    choice = Choice(scales=scales, sheets_crs=sheets_crs)
    choice.add_polygon(geometry, crs=crs, arcsec=arcsec)
    return _answer(choice, issued, south_mark)


def sheets_for_box(south: float, west: float, north: float, east: float, scales: Scales = None,
                   *, crs: CrsLike = None, sheets_crs: CrsLike = None, arcsec: bool = False,
                   issued: bool = False, south_mark: bool = True) -> Dict[int, List[str]]:
    """Every sheet whose inside shares some area with the box, as
    :meth:`Choice.add_box` takes it. Returns ``{denominator: [name, ...]}``
    as :func:`sheets` does.

    >>> sheets_for_box(60, 175, 64, 185, "1M")
    {1000000: ['P-1', 'P-60']}
    """
    choice = Choice(scales=scales, sheets_crs=sheets_crs)
    choice.add_box(south, west, north, east, crs=crs, arcsec=arcsec)
    return _answer(choice, issued, south_mark)


def sheets_for_geometry(geometry: Any, scales: Scales = None, *, sphere: bool = False,
                        crs: CrsLike = None, sheets_crs: CrsLike = None, arcsec: bool = False,
                        errors: str = "none", issued: bool = False,
                        south_mark: bool = True) -> Dict[int, List[str]]:
    """Every sheet any GeoJSON-like geometry chooses, each part by its kind,
    as :meth:`Choice.add_geometry` takes it: for a GeoDataFrame of points,
    lines and polygons together, in its own CRS. Returns
    ``{denominator: [name, ...]}`` as :func:`sheets` does."""
    choice = Choice(_sphere(sphere), scales, sheets_crs=sheets_crs)
    choice.add_geometry(geometry, crs=crs, arcsec=arcsec, errors=errors)
    return _answer(choice, issued, south_mark)


def transform(lat: Any, lon: Any, crs: CrsLike, *, sheets_crs: CrsLike = None,
              arcsec: bool = False, errors: str = "none") -> Tuple[Any, Any]:
    """The positions in the sheets' datum (SK-42 unless ``sheets_crs`` says
    otherwise), as every function here moves them from ``crs``: ``(lat,
    lon)`` in degrees (arc-seconds with ``arcsec=True``), numbers for
    numbers, arrays for arrays, NaN for a NaN (ValueError with
    ``errors="raise"``). For a projected ``crs``, ``lat`` is the northing and
    ``lon`` the easting."""
    scalar = _is_scalar(lat) and _is_scalar(lon)
    la, lo = geometry_input.arrays(lat, lon)
    out_lat, out_lon = _core.transform(la, lo, _crs(crs), _crs(sheets_crs), bool(arcsec),
                                       _errors(errors))
    if scalar:
        return float(out_lat), float(out_lon)
    return out_lat, out_lon


def transformation(crs: CrsLike, lat: float, lon: float, *, sheets_crs: CrsLike = None,
                   arcsec: bool = False) -> str:
    """The operation that moves the position (``lat``, ``lon`` in ``crs``)
    into the sheets' datum, with its stated accuracy, as the command-line
    tool's ``--verbose`` writes it: "Inverse of Pulkovo 1942 to WGS 84 (20)
    (INVERSE(EPSG):5044), accuracy 3 m". PROJ picks the most accurate
    operation whose area of use holds the position, so the answer may differ
    from place to place. ``crs=None`` gives ``""``: no transformation."""
    return _core.transformation(float(lat), float(lon), _crs(crs), _crs(sheets_crs),
                                bool(arcsec))


def bounds(name: Any, *, arcsec: bool = False) -> Any:
    """``(south, west, north, east)`` edges of the sheet ``name`` in degrees
    (arc-seconds with ``arcsec=True``), longitudes in -180..180.

    Many names at once (a list, a NumPy array or a pandas Series of them)
    give a float array of their shape with the four edges last (a Series
    gives a DataFrame with the columns south, west, north and east and the
    Series' index).

    Edges in degrees are the doubles nearest to the true ones, and
    :func:`sheet_of` reads such a double as the edge itself: a sheet's own
    corner (south-west, or north-west for a southern sheet, where the grid
    is mirrored from the equator) names that sheet again at every scale.
    Any other double is taken by its value (the product with 3 600 rounded
    once), so a double beside an edge may fall on either side of it; give
    exact decimals as text to the command-line tool where that matters.

    A name with the southern mark (``"A-31 (Ю.П.)"``, also ``"(ЮП)"``)
    gives the southern sheet's edges, latitudes negative; without it the
    edges are those of the northern sheet. A joined name of a sheet as
    issued (``"P-47, 48"``) gives the joined edges. Sheets of row W reach
    past the pole in the grid; their edges stop at 90 degrees, as the tool
    prints them. The Latin A and a may stand for А and а (a Latin B is
    refused). Raises ValueError saying what is wrong with a bad name.

    >>> bounds("N-37-4-В-а-4")
    (55.75, 37.5625, 55.791666666666664, 37.625)
    >>> bounds("I-56-75 (Ю.П.)")
    (-34.0, 151.0, -33.666666666666664, 151.5)
    """
    if isinstance(name, (str, bytes)):
        return _core.bounds(name, bool(arcsec))
    if _tabular.is_series(name):
        import pandas as pd
        edges = np.array([_core.bounds(n, bool(arcsec)) for n in name], dtype=np.float64)
        return pd.DataFrame(edges.reshape(len(name), 4), index=name.index,
                            columns=["south", "west", "north", "east"])
    names = np.asarray(name, dtype=object)
    if names.ndim == 0:
        return _core.bounds(names.item(), bool(arcsec))
    edges = np.array([_core.bounds(n, bool(arcsec)) for n in names.ravel()], dtype=np.float64)
    return edges.reshape(names.shape + (4,))


def sheet(name: Union[str, bytes]) -> Sheet:
    """The sheet ``name`` (a single name, with the southern mark for a
    southern sheet, or a joined name of a sheet as issued) as a
    :class:`Sheet`: its name as the grid spells it, its hemisphere, its
    scale and its edges in degrees. Raises ValueError for a bad name.

    >>> sheet("I-56-75 (ЮП)").hemisphere, sheet("I-56-75 (ЮП)").marked_name
    ('S', 'I-56-75 (Ю.П.)')
    """
    plain, marked, southern, scale, *edges = _core.sheet(name)
    return Sheet(plain, marked, southern, SCALES[scale], *edges)


def outline(sheet: Union[str, bytes, Sheet], *, densify: Optional[float] = None) -> np.ndarray:
    """The outline of a sheet (a name as :func:`sheet` reads it, or a
    :class:`Sheet` record) as the sheet model draws it: an array of (lon,
    lat) rows in degrees of the sheets' datum, closed, counter-clockwise
    from the south-west corner, cut at the poles, a vertex every minute
    along every edge (within 0.1 m of the true outline in any projection),
    or at least every ``densify`` degrees.

    >>> outline("N-37-4-В-а-4")[[0, 1, -1]].tolist()
    [[37.5625, 55.75], [37.578125, 55.75], [37.5625, 55.75]]
    """
    if not isinstance(sheet, Sheet):
        sheet = globals()["sheet"](sheet)
    if densify is not None and not (float(densify) > 0):
        raise ValueError("densify is a step in degrees above 0, not %r" % (densify,))
    east = sheet.east + (360 if sheet.east < sheet.west else 0)
    return _core.outline(sheet.south, sheet.west, sheet.north, east,
                         float(densify) * 3600 if densify else 0.0)


def names_on_line(line: str) -> List[str]:
    """The sheet names on a line of text, as the command-line tool reads a
    list of names: apart at blanks and at commas, a joined name of a sheet as
    issued kept whole (``"P-47, 48"``), a southern mark standing apart kept
    with the name before it. Each name as written; nothing is checked.

    >>> names_on_line("N-37, M-38 P-47, 48 I-56-75 (Ю.П.)")
    ['N-37', 'M-38', 'P-47, 48', 'I-56-75 (Ю.П.)']
    """
    if not isinstance(line, str):
        raise TypeError("a line of names is a str, not %s" % type(line).__name__)
    return _core.names_on_line(geometry_input.valid_text(line, "the line"))


def neighbours(name: Union[str, bytes]) -> List[str]:
    """The sheets around ``name`` at its scale, in the order north-west,
    north, north-east, west, east, south-west, south, south-east, across the
    180th meridian and the equator (into the southern sheets, named with the
    southern mark ``" (Ю.П.)"`` that tells them from their northern twins);
    none beyond the pole, so near it there are fewer than eight."""
    return _core.neighbours(name)


def parent(name: Union[str, bytes], scale: Optional[ScaleLike] = None) -> str:
    """The sheet of a coarser scale that holds ``name``: by default the
    next coarser scale of :data:`SCALES` (1:10 000 for a 1:5 000 sheet),
    else ``scale``, which must not be finer than the sheet's own. A
    southern sheet's parent is southern, and named with the southern mark."""
    own = _core.scale_of(name)
    if scale is None:
        if own == 0:
            raise ValueError("%s is a 1:1 000 000 sheet; none is coarser" % (name,))
        index = own - 1
    else:
        index = scale_index(scale)
    return _core.parent(name, index)


def children(name: Union[str, bytes], scale: ScaleLike) -> List[str]:
    """The sheets of ``scale`` (not coarser than the sheet's own) inside
    ``name``, in the listing order: columns from the west, each from the
    equator, depth first through the scales between; southern, and named
    with the southern mark, if ``name`` has it."""
    return _core.children(name, scale_index(scale))


def sheets_frame(names: Any, *, densify: Optional[float] = None,
                 south_mark: bool = True) -> Any:
    """The outlines of the sheets ``names`` (names as :func:`sheet` reads
    them, a :class:`Choice`'s lists ``{denominator: [name, ...]}``, or a
    :class:`Choice`) as a GeoPandas GeoDataFrame with the
    columns ``name`` (with the southern mark unless ``south_mark=False``),
    ``scale`` (denominator), ``southern`` and ``geometry``: polygons of
    (lon, lat) in SK-42 (EPSG:4284), the sheets' edges, stopped at the
    poles, each drawn as the sheet model draws outlines: a vertex every
    minute along every edge, so that it stays within 0.1 m of the true
    outline once moved into any projection. ``densify`` (degrees) puts a
    vertex at least that often instead. Needs GeoPandas.

    >>> sheets_frame(["N-37-4"]).geometry[0].bounds
    (37.5, 55.666666666666664, 38.0, 56.0)
    """
    if isinstance(names, Choice):
        names = names.lists(south_mark=True)
    if isinstance(names, dict):  # a Choice's lists: the scales in their order
        names = [n for found in names.values() for n in found]
    return _frames.sheets_frame(names, densify, bool(south_mark))


frame = sheets_frame


def sheets_for_geometries(geometries: Any, scale: ScaleLike, *, crs: CrsLike = None,
                          sheets_crs: CrsLike = None, sphere: bool = False, issued: bool = False,
                          south_mark: bool = True, errors: str = "none",
                          reasons: bool = False) -> Any:
    """The sheets of ``scale`` that each row of a GeoSeries (or
    GeoDataFrame) chooses, as :meth:`Choice.add_geometry` chooses them: a
    pandas DataFrame with the columns ``row`` (the row's index label) and
    ``name``, one line per sheet of each row, the rows in their order and
    the sheets of a row in the listing order. Rows without a geometry, or
    with an empty one, give none. The series' own ``.crs`` is honoured
    (``crs=`` for a series without one); ``sheets_crs`` as in
    :class:`Choice`.

    ``errors`` says what a bad row does: ``"none"`` (the default) skips a
    vertex with a NaN coordinate and raises ValueError naming the row of a
    bad geometry (a ring crossing itself, a position outside the
    transformation's area of use); ``"raise"`` raises for a NaN too;
    ``"coerce"`` gives a bad row no sheet and carries on, and
    ``reasons=True`` then returns ``(frame, reasons)``: a Series with the
    input's index, None for a row that got its sheets, else what is wrong
    with it."""
    return _frames.sheets_for_geometries(geometries, scale, crs, sheets_crs,
                                         _sphere(sphere) == "sphere", bool(south_mark),
                                         bool(issued), errors, bool(reasons))
