"""Topographic map sheets for points, segments and routes.

SheetPick names the sheets of the map series at the scales 1:1 000 000 to
1:2 000 (``N-37``, ``N-37-А``, ``N-37-II``, ``N-37-4``, ``N-37-4-В``,
``N-37-4-В-а``, ``N-37-4-В-а-4``, ``N-37-4-(256)``, ``N-37-4-(256-и)``).
This package is the native core of SheetPick with a Python face:

* :func:`sheet_of` tags points with the one sheet that holds each of them
  (scalars or NumPy arrays; the function for tagging data);
* :func:`sheets`, :func:`sheets_for_segment`, :func:`sheets_for_route` and
  the :class:`Choice` class choose sheets as the desktop program does, at
  the seven scales 1:1 000 000 to 1:10 000;
* :func:`sheets_for_polygon` finds the sheets an area needs (Shapely,
  GeoPandas or GeoJSON polygons, or rings), at any of the nine scales;
* :func:`bounds`, :func:`neighbours`, :func:`parent` and :func:`children`
  go from a name to the sheet's edges and the sheets around, above and
  below it.

Coordinates are decimal degrees, latitude first, north and east positive;
``arcsec=True`` takes exact arc-seconds instead. Scales are written as in
the command-line tool: ``"1M"``, ``"10k"``, ``"1:10000"``, ``"1:10 000"`` or
the denominator ``10000``. Names are ``str`` (Cyrillic letters as such); a
name given as ``bytes`` is read as code page 1251.
"""

from __future__ import annotations

import numbers
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

__all__ = [
    "SCALES",
    "Choice",
    "bounds",
    "children",
    "neighbours",
    "parent",
    "scale_index",
    "sheet_of",
    "sheets",
    "sheets_for_polygon",
    "sheets_for_route",
    "sheets_for_segment",
]

__version__ = "1.0.0"

#: Denominators of every scale the grid knows, 1:1 000 000 first; the first
#: seven are the scales of a choice (:func:`sheets`, :class:`Choice`).
SCALES: Tuple[int, ...] = tuple(_core.DENOMINATORS)
_TREE_SCALES = _core.TREE_SCALES

ScaleLike = Union[int, str]
Projection = Union[str, int]


def _scales_known(limit: int) -> str:
    return ", ".join(
        "1:%d (%s)" % (d, "%dM" % (d // 1000000) if d >= 1000000 else "%dk" % (d // 1000))
        for d in SCALES[:limit]
    )


def scale_index(scale: ScaleLike, *, tree: bool = False) -> int:
    """Index of a scale in :data:`SCALES` (0 for 1:1 000 000).

    ``scale`` is a denominator (``10000``) or text as the tool reads it
    (``"10k"``, ``"1:10000"``, ``"1:10 000"``, ``"1M"``, ``"5k"``). With
    ``tree=True`` only the seven scales of a choice (1:1 000 000 to
    1:10 000) are taken. Raises ValueError for
    anything else.
    """
    limit = _TREE_SCALES if tree else len(SCALES)
    if isinstance(scale, numbers.Integral) and not isinstance(scale, bool):
        if int(scale) not in SCALES[:limit]:
            raise ValueError("%r is not one of the scales %s" % (scale, _scales_known(limit)))
        return SCALES.index(int(scale))
    if not isinstance(scale, str):
        raise TypeError("a scale is an int or a str, not %s" % type(scale).__name__)
    if "," in scale:
        raise ValueError("%r is a list of scales; one is wanted here" % (scale,))
    mask = _core.read_scales(scale)
    if mask >> limit:
        raise ValueError("%r is not one of the scales %s" % (scale, _scales_known(limit)))
    return mask.bit_length() - 1


def _scale_mask(scales: Union[None, ScaleLike, Iterable[ScaleLike]]) -> int:
    """Bit mask of the tree scales in ``scales`` (None: all seven)."""
    if scales is None:
        return (1 << _TREE_SCALES) - 1
    if isinstance(scales, str):
        mask = _core.read_scales(scales)
        if mask >> _TREE_SCALES:
            raise ValueError("%r: a choice has the scales %s"
                             % (scales, _scales_known(_TREE_SCALES)))
        return mask
    if isinstance(scales, numbers.Integral):
        scales = [scales]
    mask = 0
    for scale in scales:
        mask |= 1 << scale_index(scale, tree=True)
    if mask == 0:
        raise ValueError("no scale given")
    return mask


def _errors(errors: str) -> bool:
    """True if a NaN must raise."""
    if errors not in ("none", "raise"):
        raise ValueError('errors is "none" (a NaN gives None) or "raise", not %r' % (errors,))
    return errors == "raise"


def _is_scalar(value: Any) -> bool:
    return np.ndim(value) == 0 and not isinstance(value, np.ndarray)


def _refuse_text(*values: Any) -> None:
    for value in values:
        if isinstance(value, (str, bytes)):
            raise TypeError("coordinates are numbers (degrees, or arc-seconds with "
                            "arcsec=True), not text such as %r" % (value,))


def _arrays(*values: Any) -> List[np.ndarray]:
    """Contiguous float64 arrays of the values, broadcast to one shape."""
    _refuse_text(*values)
    try:
        arrays = [np.asarray(v, dtype=np.float64) for v in values]
    except (TypeError, ValueError) as e:
        raise TypeError("coordinates must be numbers or arrays of numbers: %s" % e) from None
    return [np.ascontiguousarray(a) for a in np.broadcast_arrays(*arrays)]


def sheet_of(lat: Any, lon: Any, scale: ScaleLike, *, arcsec: bool = False,
             errors: str = "none", dtype: Any = object) -> Any:
    """The one sheet of ``scale`` that holds each point.

    The grid's own rule decides: a sheet covers its south and west edges,
    and a point on a north or east edge belongs to the neighbour, so every
    point gets exactly one sheet and the sheets partition the earth. South
    of the equator the grid mirrors the north, names included (spelled as
    the tree spells them, without the southern mark). This is the function
    for tagging data.

    ``lat`` and ``lon`` are decimal degrees (arc-seconds with
    ``arcsec=True``): two numbers give a ``str``; arrays (NumPy, pandas,
    lists; broadcast against each other) give a NumPy array of ``str``
    (dtype object) of their shape. ``scale`` is any of the nine scales,
    1:1 000 000 to 1:2 000, written as ``"10k"``, ``"1:10000"``, ``10000``
    or ``"2k"``.

    A point with a NaN coordinate gets None, or raises ValueError with
    ``errors="raise"``. A latitude outside -90..90 or a longitude outside
    -360..360 degrees (or infinite) raises ValueError naming its index and
    value. Array work runs in C++ with the GIL released.

    ``dtype="U"`` gives arrays as fixed-width NumPy strings (``<U16``)
    instead of Python ``str`` objects: about one and a half times as fast
    and half the memory for large arrays, the whole call without the GIL,
    but a NaN point gets ``""`` there, as such an array cannot hold None.

    >>> sheet_of(55.75, 37.62, "10k")
    'N-37-4-В-а-4'
    """
    index = scale_index(scale)
    raise_nan = _errors(errors)
    if _is_scalar(lat) and _is_scalar(lon):
        _refuse_text(lat, lon)
        try:
            la, lo = float(lat), float(lon)
        except (TypeError, ValueError):
            raise TypeError("coordinates must be numbers, not %r and %r" % (lat, lon)) from None
        return _core.sheet_of_scalar(la, lo, index, bool(arcsec), raise_nan)
    la, lo = _arrays(lat, lon)
    if dtype is object or dtype == "O" or dtype == "object":
        return _core.sheet_of_array(la, lo, index, bool(arcsec), raise_nan)
    if dtype in ("U", str, np.str_):
        return _core.sheet_of_fixed(la, lo, index, bool(arcsec), raise_nan)
    raise ValueError('dtype is object (str objects, None for NaN) or "U" (fixed-width NumPy '
                     'strings, "" for NaN), not %r' % (dtype,))


def _projection(projection: Projection) -> int:
    if projection in ("plane", 0, False):
        return 0
    if projection in ("sphere", 1, True):
        return 1
    raise ValueError('projection is "plane" or "sphere" (0 or 1), not %r' % (projection,))


def _geo_lines(geometry: Any) -> Optional[List[Any]]:
    """The lines of a LineString or MultiLineString given through
    ``__geo_interface__`` or as a GeoJSON mapping, as lists of (lon, lat);
    None for anything else."""
    mapping = getattr(geometry, "__geo_interface__", geometry)
    if not isinstance(mapping, dict) or "type" not in mapping:
        return None
    kind = mapping["type"]
    if kind == "Feature":
        return _geo_lines(mapping.get("geometry"))
    if kind == "LineString":
        return [mapping["coordinates"]]
    if kind == "MultiLineString":
        return list(mapping["coordinates"])
    raise ValueError("a route is a LineString or a MultiLineString, not a %s" % kind)


def _route_arrays(coords: Any) -> Tuple[np.ndarray, np.ndarray]:
    """Latitudes and longitudes of a route: (lat, lon) pairs, or a line
    through ``__geo_interface__`` (whose parts are joined by NaN, which
    breaks the route between them)."""
    lines = _geo_lines(coords)
    if lines is not None:
        parts = []
        for line in lines:
            xy = np.asarray(line, dtype=np.float64).reshape(-1, 2) if len(line) else \
                np.empty((0, 2))
            if parts:
                parts.append(np.full((1, 2), np.nan))
            parts.append(xy[:, ::-1])  # GeoJSON is longitude first
        pairs = np.concatenate(parts) if parts else np.empty((0, 2))
        return np.ascontiguousarray(pairs[:, 0]), np.ascontiguousarray(pairs[:, 1])
    try:
        pairs = np.asarray(coords, dtype=np.float64)
    except (TypeError, ValueError) as e:
        raise TypeError("a route is a sequence of (lat, lon) pairs: %s" % e) from None
    if pairs.size == 0:
        pairs = pairs.reshape(0, 2)
    if pairs.ndim != 2 or pairs.shape[1] != 2:
        raise ValueError("a route is a sequence of (lat, lon) pairs, not an array of shape %s"
                         % (pairs.shape,))
    return np.ascontiguousarray(pairs[:, 0]), np.ascontiguousarray(pairs[:, 1])


class Choice:
    """Sheets chosen by points, segments and routes, as the desktop program
    chooses them, at the seven scales 1:1 000 000 to 1:10 000.

    A point touches every sheet whose edge or corner it lies on; a segment
    touches every 1:10 000 sheet it crosses, with the larger sheets that
    hold them, traced as a straight line in longitude and latitude
    (``projection="plane"``) or along a great circle (``"sphere"``).
    Choices accumulate until :meth:`clear`; :meth:`lists` gives them per
    scale in the library's order (rows from the equator, zones from 180
    degrees west, then depth first). Calls release the GIL; one Choice may
    be shared between threads (each call holds its lock).

    >>> c = Choice()
    >>> c.add_point(55.75, 37.62)
    >>> c.lists("10k")
    {10000: ['N-37-4-В-в-2', 'N-37-4-В-а-4']}
    """

    def __init__(self, projection: Projection = "plane") -> None:
        self._tree = _core.Choice(_projection(projection))

    @property
    def projection(self) -> str:
        """How later segments are traced: ``"plane"`` (a straight line in
        longitude and latitude) or ``"sphere"`` (a great circle). Setting it
        keeps the sheets already chosen."""
        return "sphere" if self._tree.projection == 1 else "plane"

    @projection.setter
    def projection(self, projection: Projection) -> None:
        self._tree.projection = _projection(projection)

    def add_point(self, lat: Any, lon: Any, *, arcsec: bool = False,
                  errors: str = "none") -> None:
        """Adds the sheets that hold each point (scalars or arrays).

        A point on an edge or a corner touches every sheet around it. A
        point with a NaN coordinate is skipped (ValueError with
        ``errors="raise"``); a coordinate out of range raises ValueError
        naming its index and value, and then nothing is added.
        """
        la, lo = _arrays(lat, lon)
        self._tree.add_points(la, lo, bool(arcsec), _errors(errors))

    add_points = add_point

    def add_segment(self, lat1: Any, lon1: Any, lat2: Any, lon2: Any, *,
                    arcsec: bool = False, errors: str = "none") -> None:
        """Adds the sheets each segment crosses (scalars or arrays of ends).

        Segments with a NaN end are skipped (ValueError with
        ``errors="raise"``); an end out of range raises ValueError naming
        its index and value, and then nothing is added.
        """
        arrays = _arrays(lat1, lon1, lat2, lon2)
        self._tree.add_segments(*arrays, bool(arcsec), _errors(errors))

    add_segments = add_segment

    def add_route(self, coords: Any, *, arcsec: bool = False, errors: str = "none") -> None:
        """Adds the sheets a route crosses: a leg from each point to the next.

        ``coords`` is a sequence of ``(lat, lon)`` pairs or an array of
        shape (n, 2), or a LineString or MultiLineString through
        ``__geo_interface__`` (Shapely, GeoPandas) or as a GeoJSON mapping,
        whose coordinates are (lon, lat) as GeoJSON writes them; the parts of
        a MultiLineString are not joined. A route of one point adds that
        point. A point with a
        NaN coordinate breaks the route in two there, so that no leg is
        drawn across the gap (ValueError with ``errors="raise"``); a point
        out of range raises ValueError naming its index and value, and then
        nothing is added.
        """
        la, lo = _route_arrays(coords)
        self._tree.add_route(la, lo, bool(arcsec), _errors(errors))

    def lists(self, scales: Union[None, ScaleLike, Iterable[ScaleLike]] = None
              ) -> Dict[int, List[str]]:
        """The chosen sheets: ``{denominator: [name, ...]}`` for each of
        ``scales`` (default all seven, 1:1 000 000 first; a list, or text
        such as ``"1M,10k"``), names in the library's order."""
        return self._tree.lists(_scale_mask(scales))

    def clear(self) -> None:
        """Forgets every chosen sheet; the projection stays."""
        self._tree.clear()

    def __repr__(self) -> str:
        return "Choice(projection=%r)" % self.projection


def sheets(lat: Any, lon: Any, scales: Union[None, ScaleLike, Iterable[ScaleLike]] = None,
           *, arcsec: bool = False, errors: str = "none") -> Dict[int, List[str]]:
    """Every sheet that holds or touches the point(s), as the library
    chooses them: a point on an edge or a corner touches every sheet
    around it.

    ``lat`` and ``lon`` are numbers or arrays (the sheets of all the points
    together). Returns ``{denominator: [name, ...]}`` for each of ``scales``
    (default the seven 1:1 000 000 to 1:10 000), in the library's order.
    NaN and bad values as in :meth:`Choice.add_point`.

    >>> sheets(55.75, 37.62, "10k")
    {10000: ['N-37-4-В-в-2', 'N-37-4-В-а-4']}
    """
    choice = Choice()
    choice.add_point(lat, lon, arcsec=arcsec, errors=errors)
    return choice.lists(scales)


def sheets_for_segment(lat1: Any, lon1: Any, lat2: Any, lon2: Any, sphere: bool = False,
                       scales: Union[None, ScaleLike, Iterable[ScaleLike]] = None, *,
                       arcsec: bool = False, errors: str = "none") -> Dict[int, List[str]]:
    """Every sheet the segment from (lat1, lon1) to (lat2, lon2) crosses,
    traced as a straight line in longitude and latitude, or along a great
    circle with ``sphere=True``. Arrays of ends give the sheets of all the
    segments together. Returns ``{denominator: [name, ...]}`` as
    :func:`sheets` does."""
    choice = Choice("sphere" if sphere else "plane")
    choice.add_segment(lat1, lon1, lat2, lon2, arcsec=arcsec, errors=errors)
    return choice.lists(scales)


def sheets_for_route(coords: Any, sphere: bool = False,
                     scales: Union[None, ScaleLike, Iterable[ScaleLike]] = None, *,
                     arcsec: bool = False, errors: str = "none") -> Dict[int, List[str]]:
    """Every sheet a route crosses: ``coords`` is a sequence of
    ``(lat, lon)`` pairs (or an array of shape (n, 2)), or a Shapely or
    GeoJSON LineString or MultiLineString (lon, lat), joined leg by leg as
    :meth:`Choice.add_route` does. Returns ``{denominator: [name, ...]}``
    as :func:`sheets` does."""
    choice = Choice("sphere" if sphere else "plane")
    choice.add_route(coords, arcsec=arcsec, errors=errors)
    return choice.lists(scales)


def _polygons(geometry: Any) -> List[List[np.ndarray]]:
    """Polygons as lists of (lat, lon) rings, the outer ring first."""
    mapping = getattr(geometry, "__geo_interface__", geometry)
    if isinstance(mapping, dict) and "type" in mapping:
        kind = mapping["type"]
        if kind == "Feature":
            return _polygons(mapping.get("geometry"))
        if kind == "FeatureCollection":
            return [p for f in mapping["features"] for p in _polygons(f)]
        if kind == "GeometryCollection":
            return [p for g in mapping["geometries"] for p in _polygons(g)]
        if kind not in ("Polygon", "MultiPolygon"):
            raise ValueError("an area is a Polygon or a MultiPolygon, not a %s" % kind)
        _check_valid(mapping)
        polygons = [mapping["coordinates"]] if kind == "Polygon" else mapping["coordinates"]
        return [[np.ascontiguousarray(np.asarray(ring, dtype=np.float64).reshape(-1, 2)[:, ::-1])
                 for ring in polygon] for polygon in polygons]
    try:
        rings = [np.ascontiguousarray(np.asarray(ring, dtype=np.float64)) for ring in geometry]
    except (TypeError, ValueError) as e:
        raise TypeError("an area is a geometry with __geo_interface__ or a list of rings of "
                        "(lat, lon) pairs: %s" % e) from None
    if rings and all(r.ndim == 2 and r.shape[1] == 2 and len(r) >= 3 for r in rings):
        _check_valid({"type": "Polygon", "coordinates": [r[:, ::-1].tolist() for r in rings]})
    return [rings]


def _check_valid(mapping: Dict[str, Any]) -> None:
    """Refuses a polygon that GEOS (through Shapely, where it is installed)
    finds invalid, as the area cover takes only valid ones."""
    try:
        from shapely.geometry import shape
        from shapely.validation import explain_validity
    except ImportError:
        return
    checked = shape(mapping)
    if not checked.is_valid:
        raise ValueError("the polygon is not valid: %s" % explain_validity(checked))


def sheets_for_polygon(geometry: Any, scales: Union[ScaleLike, Iterable[ScaleLike]], *,
                       arcsec: bool = False) -> Dict[int, List[str]]:
    """Every sheet of ``scales`` whose inside overlaps the inside of the area.

    ``geometry`` is anything with ``__geo_interface__`` (a Shapely or
    GeoPandas Polygon or MultiPolygon, a feature, a GeoJSON mapping), whose
    coordinates are (lon, lat) as GeoJSON writes them, or one polygon as a
    list of rings of ``(lat, lon)`` pairs, the outer ring first and then its
    holes. Edges are straight lines in longitude and latitude; a sheet that
    only touches the area along an edge or at a corner is not chosen; holes
    are honoured; a ring may cross the 180th meridian. ``scales`` are any of
    the nine, 1:1 000 000 to 1:2 000.

    Returns ``{denominator: [name, ...]}``, 1:1 000 000 first, each list
    sorted (columns from 180 degrees west, each from the equator). A
    geometry that Shapely finds invalid raises ValueError.
    """
    if isinstance(scales, (str, numbers.Integral)):
        scales = [scales]
    indices = sorted({scale_index(s) for s in scales})
    if not indices:
        raise ValueError("no scale given")
    lists = _core.cover_polygons(_polygons(geometry), indices, bool(arcsec))
    return {SCALES[i]: names for i, names in zip(indices, lists)}


def bounds(name: Union[str, bytes], *, arcsec: bool = False
           ) -> Tuple[float, float, float, float]:
    """``(south, west, north, east)`` edges of the sheet ``name`` in degrees
    (arc-seconds with ``arcsec=True``), longitudes in -180..180.

    A name tells the hemisphere only by the southern mark (``"A-31 (Ю.П.)"``);
    without it the edges are those of the northern sheet. Sheets of row W
    reach past the pole in the grid; their edges stop at 90 degrees, as the
    tool prints them. The Latin A, B and a may stand for the Cyrillic
    letters they look like. Raises ValueError saying what is wrong with a
    bad name.

    >>> bounds("N-37-4-В-а-4")
    (55.75, 37.5625, 55.791666666666664, 37.625)
    """
    south, west, north, east = _core.bounds(name, bool(arcsec))
    pole = 90 * 3600 if arcsec else 90
    return (max(min(south, pole), -pole), west, max(min(north, pole), -pole), east)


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
    southern sheet's name carries the southern mark, as it came in."""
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
    ``name``, in the library's order: columns from the west, each from the
    equator, depth first through the scales between; with the southern mark
    if ``name`` has it."""
    return _core.children(name, scale_index(scale))
