"""What callers hand over, read into the plain forms the core takes.

Positions leave here as float64 arrays, latitude (or northing) first, any z
or m value dropped; geometries as lists of parts. A CRS leaves as text that
geo/ reads ("EPSG:4326", or WKT). Nothing here decides which sheets a
geometry chooses: that is the core's choice.

Sources understood: numbers and sequences of ``(lat, lon)`` (latitude first,
as the rest of the package), and GeoJSON-like geometries (longitude first):
GeoJSON mappings, features and collections, anything with
``__geo_interface__`` (Shapely, GeoPandas), GeoSeries and GeoDataFrames, whose
``.crs`` is honoured.
"""

from typing import Any, List, Optional, Tuple

import numpy as np

Arrays = Tuple[np.ndarray, np.ndarray]

# GeoJSON kinds by what they choose sheets as.
POINTS = ("Point", "MultiPoint")
LINES = ("LineString", "MultiLineString")
AREAS = ("Polygon", "MultiPolygon")


def valid_text(text: str, what: str) -> str:
    """The text, or ValueError if it cannot be UTF-8 (a lone surrogate)."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError("%s %r is not valid text (it holds a lone surrogate)"
                         % (what, text)) from None
    return text


def crs_text(crs: Any) -> Optional[str]:
    """A CRS as text for geo/: None stays None (the sheets' own datum); text
    is taken as written; an int is an EPSG code; a pyproj CRS (GeoPandas'
    ``.crs``) gives its authority code or its WKT; a QGIS CRS its authid or
    its WKT."""
    if crs is None:
        return crs
    if isinstance(crs, str):
        return valid_text(crs, "the CRS")
    if isinstance(crs, (int, np.integer)) and not isinstance(crs, bool):
        return "EPSG:%d" % crs
    if hasattr(crs, "to_authority") and hasattr(crs, "to_wkt"):  # pyproj.CRS
        authority = crs.to_authority(min_confidence=100)
        return "%s:%s" % authority if authority else crs.to_wkt()
    if hasattr(crs, "authid") and hasattr(crs, "toWkt"):  # qgis.core.QgsCoordinateReferenceSystem
        if crs.authid():
            return crs.authid()
        return crs.toWkt(crs.WKT2_2019) if hasattr(crs, "WKT2_2019") else crs.toWkt()
    raise TypeError("a CRS is text such as \"EPSG:4326\", an EPSG code, or a pyproj or QGIS "
                    "CRS, not %s" % type(crs).__name__)


def crs_of(source: Any, crs: Any) -> Optional[str]:
    """The CRS of a source: ``crs`` if given, else the source's own ``.crs``
    (GeoSeries, GeoDataFrame), else None. Both given must agree."""
    own = getattr(source, "crs", None)
    own = crs_text(own) if own is not None and not isinstance(source, dict) else None
    given = crs_text(crs)
    if given is None:
        return own
    if own is not None and own != given:
        raise ValueError("the geometry is in %s, and crs= names %s; leave crs= out to use the "
                         "geometry's own CRS" % (own, given))
    return given


def refuse_text(*values: Any) -> None:
    for value in values:
        if isinstance(value, (str, bytes)):
            raise TypeError("coordinates are numbers (degrees, or arc-seconds with "
                            "arcsec=True), not text such as %r" % (value,))


# NumPy kinds of real numbers; anything else (bool, complex, dates, text) is
# refused rather than cast.
_NUMBER_KINDS = "fiu"


def refuse_non_numbers(value: Any) -> None:
    """TypeError for values that NumPy would cast to a float but that are
    not coordinates: booleans, complex numbers, dates and durations, text
    (also inside an object array)."""
    if isinstance(value, (bool, np.bool_, complex, np.complexfloating)):
        raise TypeError("coordinates are real numbers, not %r" % (value,))
    kind = getattr(getattr(value, "dtype", None), "kind", None)
    if kind is None:
        if not isinstance(value, (list, tuple)):
            return
        value = np.asarray(value)
        kind = value.dtype.kind
    if kind in _NUMBER_KINDS:
        return
    if kind == "O":
        for item in np.asarray(value, dtype=object).ravel():
            if isinstance(item, (str, bytes, bool, np.bool_, complex, np.complexfloating)):
                raise TypeError("coordinates are real numbers, not %r" % (item,))
        return
    raise TypeError("coordinates are real numbers, not an array of %s" % (
        {"b": "booleans", "c": "complex numbers", "M": "dates", "m": "durations",
         "U": "text", "S": "bytes"}.get(kind, "dtype %s" % value.dtype)))


def arrays(*values: Any) -> List[np.ndarray]:
    """Contiguous float64 arrays of the values, broadcast to one shape."""
    refuse_text(*values)
    for value in values:
        refuse_non_numbers(value)
    try:
        found = [np.asarray(v, dtype=np.float64) for v in values]
    except (TypeError, ValueError) as e:
        raise TypeError("coordinates must be numbers or arrays of numbers: %s" % e) from None
    return [np.ascontiguousarray(a) for a in np.broadcast_arrays(*found)]


def positions(coords: Any, what: str) -> np.ndarray:
    """An (n, 2) array of the first two numbers of each position of
    ``coords``: pairs, or positions of 3 or 4 numbers (z, m) whose rest is
    dropped."""
    try:
        table = np.asarray(coords, dtype=np.float64)
    except (TypeError, ValueError):
        table = None  # ragged: positions of different lengths
    if table is not None and table.size == 0:
        return np.empty((0, 2))
    if table is not None and table.ndim == 2 and 2 <= table.shape[1] <= 4:
        return np.ascontiguousarray(table[:, :2])
    if table is None:
        rows = []
        for position in coords:
            refuse_text(position)
            try:
                row = np.asarray(position, dtype=np.float64)
            except (TypeError, ValueError) as e:
                raise TypeError("%s: a position is numbers: %s" % (what, e)) from None
            if row.ndim != 1 or not 2 <= len(row) <= 4:
                break
            rows.append(row[:2])
        else:
            return np.array(rows, dtype=np.float64).reshape(-1, 2)
    shape = table.shape if table is not None else "mixed"
    raise ValueError("%s is a sequence of positions of 2, 3 or 4 numbers, not an array of "
                     "shape %s" % (what, shape))


def lat_lon(pairs: np.ndarray) -> Arrays:
    return np.ascontiguousarray(pairs[:, 0]), np.ascontiguousarray(pairs[:, 1])


def lon_lat(pairs: np.ndarray) -> Arrays:
    """GeoJSON's (x, y) as latitude and longitude arrays."""
    return np.ascontiguousarray(pairs[:, 1]), np.ascontiguousarray(pairs[:, 0])


def _shapely_mapping(geometry: Any) -> dict:
    """A Shapely geometry as GeoJSON, empty ones and empty parts included
    (Shapely's own ``__geo_interface__`` fails on an empty point)."""
    kind = geometry.geom_type
    if geometry.is_empty:  # Shapely 1.8 calls Point() a GeometryCollection
        return {"type": "GeometryCollection", "geometries": []} if kind == "GeometryCollection" \
            else {"type": kind, "coordinates": ()}
    if kind == "GeometryCollection":
        return {"type": kind, "geometries": [_shapely_mapping(g) for g in geometry.geoms]}
    if kind.startswith("Multi"):
        return {"type": kind,
                "coordinates": [_shapely_mapping(g)["coordinates"] for g in geometry.geoms]}
    return geometry.__geo_interface__


def _is_shapely(source: Any) -> bool:
    return (type(source).__module__.startswith("shapely.") and hasattr(source, "geom_type")
            and hasattr(source, "is_empty"))


def geojson(source: Any) -> Optional[dict]:
    """The GeoJSON mapping of a source, or None for anything else."""
    mapping = _shapely_mapping(source) if _is_shapely(source) else \
        getattr(source, "__geo_interface__", source)
    if isinstance(mapping, dict) and "type" in mapping:
        return mapping
    return None


def is_empty_part(kind: str, coordinates: Any) -> bool:
    """An empty Point, LineString or Polygon: no position, or no outer ring.
    Empty geometries and empty parts choose nothing, whatever their kind."""
    if coordinates is None or len(coordinates) == 0:
        return True
    return kind == "Polygon" and len(coordinates[0]) == 0


def simple_parts(mapping: dict, label: str = "") -> List[Tuple[str, Any, str]]:
    """The simple geometries of a GeoJSON mapping: (kind, coordinates, label)
    with kind Point, LineString or Polygon, multi-geometries, features and
    collections taken apart, empty ones left out. The label names a part for
    messages: "part 2", "feature 7" (a feature's id), "part 1 of feature 7"."""
    return [part for part in _simple_parts(mapping, label) if not is_empty_part(part[0], part[1])]


def _simple_parts(mapping: dict, label: str) -> List[Tuple[str, Any, str]]:
    kind = mapping["type"]
    if kind == "Feature":
        geometry = mapping.get("geometry")
        if geometry is None:
            return []
        feature = mapping.get("id")
        return _simple_parts(geometry, "feature %s" % feature if feature is not None else label)
    if kind == "FeatureCollection":
        return [p for i, f in enumerate(mapping["features"])
                for p in _simple_parts(f, "feature %d" % i)]
    if kind == "GeometryCollection":
        return [p for i, g in enumerate(mapping["geometries"])
                for p in _simple_parts(g, _joined("geometry %d" % i, label))]
    if kind in ("Point", "LineString", "Polygon"):
        return [(kind, mapping["coordinates"], label)]
    if kind in ("MultiPoint", "MultiLineString", "MultiPolygon"):
        return [(kind[5:], part, _joined("part %d" % i, label))
                for i, part in enumerate(mapping["coordinates"])]
    raise ValueError("%r is not a GeoJSON geometry" % (kind,))


def _joined(inner: str, outer: str) -> str:
    return inner + " of " + outer if outer else inner


def route_parts(coords: Any) -> Tuple[List[Arrays], List[str]]:
    """The parts of a line: latitude and longitude arrays per part, and the
    label of each part for messages ("" for a single route, whose positions
    are named by their index).

    ``coords``: (lat, lon) positions (one route), a list of such lists (a
    multi-part line, each part its own route), or a LineString or
    MultiLineString (GeoJSON, ``__geo_interface__``, features and collections
    of them), longitude first."""
    mapping = geojson(coords)
    if mapping is not None:
        parts = simple_parts(mapping)
        for kind, _, _ in parts:
            if kind != "LineString":
                raise ValueError("a route is a LineString or a MultiLineString, not a %s" % kind)
        return lines_of(parts)
    if _is_parts(coords):
        return ([lat_lon(positions(part, "a part of a route")) for part in coords],
                ["part %d" % i for i in range(len(coords))])
    return [lat_lon(positions(coords, "a route"))], [""]


def lines_of(parts: List[Tuple[str, Any, str]]) -> Tuple[List[Arrays], List[str]]:
    """Routes of the LineStrings among simple parts, with their labels."""
    lines = [(c, label) for kind, c, label in parts if kind == "LineString"]
    found = [lon_lat(positions(c, "a line")) for c, _ in lines]
    labels = [label for _, label in lines]
    if labels == [""]:
        return found, labels
    return found, [label or "part %d" % i for i, label in enumerate(labels)]


def _is_parts(coords: Any) -> bool:
    """Whether a sequence holds parts (sequences of positions) rather than
    positions (sequences of numbers)."""
    if isinstance(coords, np.ndarray):
        return coords.ndim == 3
    if isinstance(coords, (str, bytes)):
        return False
    try:
        inner = next(iter(next(iter(coords))))
    except (TypeError, StopIteration):
        return False
    return not isinstance(inner, (str, bytes)) and np.ndim(inner) >= 1


def polygon_rings(geometry: Any) -> List[List[Arrays]]:
    """Polygons as lists of rings (latitude and longitude arrays), the outer
    ring first: from GeoJSON polygons and multipolygons (longitude first), or
    one polygon given as a list of rings of (lat, lon) positions."""
    mapping = geojson(geometry)
    if mapping is not None:
        parts = simple_parts(mapping)
        for kind, _, _ in parts:
            if kind != "Polygon":
                raise ValueError("an area is a Polygon or a MultiPolygon, not a %s" % kind)
        return polygons_of(parts)
    try:
        rings = [positions(ring, "a ring") for ring in geometry]
    except TypeError as e:
        raise TypeError("an area is a geometry with __geo_interface__ or a list of rings of "
                        "(lat, lon) pairs: %s" % e) from None
    return [[lat_lon(ring) for ring in rings]]


def polygons_of(parts: List[Tuple[str, Any, str]]) -> List[List[Arrays]]:
    """The Polygons among simple parts as lists of rings (the core refuses a
    ring with no inside)."""
    polygons = [[positions(ring, "a ring") for ring in rings]
                for kind, rings, _ in parts if kind == "Polygon"]
    return [[lon_lat(ring) for ring in rings] for rings in polygons]


def points_of(parts: List[Tuple[str, Any, str]]) -> Arrays:
    """Latitude and longitude arrays of the Points among simple parts."""
    points = [c for kind, c, _ in parts if kind == "Point"]
    return lon_lat(positions(points, "a point") if points else np.empty((0, 2)))
