"""Sheets as GeoPandas tables: the outlines of named sheets as a GeoDataFrame
(sheets_frame), and the sheets each row of a GeoSeries chooses
(sheets_for_geometries). The edges come from the core's grid (sheetpick.sheet)
and the sheets from the core's choice (sheetpick.Choice); nothing here
re-decides either.
"""

from typing import Any, Iterable, List, Optional

import numpy as np

from ._core import SHEETS_CRS


def _geopandas() -> Any:
    try:
        import geopandas
    except ImportError:
        raise ImportError("sheet outlines as a GeoDataFrame need GeoPandas "
                          "(python3-geopandas)") from None
    return geopandas


def outline(south: float, west: float, north: float, east: float,
            densify: Optional[float]) -> Any:
    """The rectangle as a Shapely polygon of (lon, lat), counter-clockwise
    from the south-west corner, as the sheet model draws a sheet's outline:
    a vertex at least every ``densify`` degrees along every edge, by default
    every minute (which keeps it within 0.1 m of the true outline in any
    projection)."""
    from shapely.geometry import Polygon

    from ._core import outline as drawn

    return Polygon(drawn(south, west, north, east, float(densify) * 3600 if densify else 0.0))


def sheets_frame(names: Iterable[Any], densify: Optional[float], south_mark: bool) -> Any:
    import sheetpick

    if isinstance(names, (str, bytes)):
        names = [names]
    if densify is not None and not (float(densify) > 0):
        raise ValueError("densify is a step in degrees above 0, not %r" % (densify,))
    sheets = [sheetpick.sheet(name) for name in names]
    east = [s.east + (360 if s.east < s.west else 0) for s in sheets]  # across 180
    return _geopandas().GeoDataFrame(
        {"name": [s.marked_name if south_mark else s.name for s in sheets],
         "scale": np.array([s.scale for s in sheets], dtype=np.int64),
         "southern": np.array([s.southern for s in sheets], dtype=bool)},
        geometry=[outline(s.south, s.west, s.north, e, densify) for s, e in zip(sheets, east)],
        crs=SHEETS_CRS)


def sheets_for_geometries(geometries: Any, scale: Any, crs: Any, sheets_crs: Any, sphere: bool,
                          south_mark: bool, issued: bool, errors: str, reasons: bool) -> Any:
    import pandas as pd

    import sheetpick

    from . import _geometry

    denominator = sheetpick.SCALES[sheetpick.scale_index(scale)]
    if errors not in ("none", "raise", "coerce"):
        raise ValueError('errors is "none" (a NaN vertex is skipped, a bad row raises), '
                         '"raise" (a NaN raises too) or "coerce" (a bad row gives no sheet and '
                         'its reason), not %r' % (errors,))
    if reasons and errors != "coerce":
        raise ValueError('reasons=True goes with errors="coerce"')
    if not hasattr(geometries, "index"):
        raise TypeError("sheets_for_geometries takes a GeoSeries (or a GeoDataFrame), not %s"
                        % type(geometries).__name__)
    source_crs = _geometry.crs_of(geometries, crs)
    series = geometries.geometry if hasattr(geometries, "geometry") else geometries
    # Made once: checks sheets_crs before any row, and is cleared for each.
    choice = sheetpick.Choice("sphere" if sphere else "plane", [denominator],
                              sheets_crs=sheets_crs)
    rows: List[Any] = []
    names: List[str] = []
    why: List[Optional[str]] = []

    def chosen(row: Any, geometry: Any) -> None:
        if geometry is None:
            return
        choice.clear()
        try:
            choice.add_geometry(geometry, crs=source_crs,
                                errors="raise" if errors == "raise" else "none")
        except (TypeError, ValueError) as e:
            if errors != "coerce":
                raise type(e)("row %r: %s" % (row, e)) from None
            why[-1] = str(e)
            return
        found = choice.lists(issued=issued, south_mark=south_mark)[denominator]
        rows.extend([row] * len(found))
        names.extend(found)

    # Points inside a sheet, not on its edge, are named as sheet_of names
    # them, all at once; the rest row by row.
    quick = None if issued else _points_named(series, scale, source_crs, sheets_crs,
                                              south_mark)
    if quick is not None and all(quick[1]):
        rows, names = list(series.index), list(quick[0])
        why = [None] * len(rows)
    else:
        for k, (row, geometry) in enumerate(zip(series.index, series)):
            why.append(None)
            if quick is not None and quick[1][k]:
                rows.append(row)
                names.append(quick[0][k])
                continue
            chosen(row, geometry)
    table = pd.DataFrame({"row": pd.Series(rows, dtype=series.index.dtype if rows else object),
                          "name": pd.Series(names, dtype=object)})
    if not reasons:
        return table
    return table, pd.Series(why, index=series.index, name="reason", dtype=object)


def _point_coordinates(series: Any) -> Any:
    """(x, y) of a series' geometries as arrays, NaN where a row is not a
    non-empty Point; None if no row is."""
    values = np.asarray(series.values, dtype=object)
    try:
        import shapely
        if hasattr(shapely, "get_type_id"):  # array functions
            points = (shapely.get_type_id(values) == 0) & ~shapely.is_empty(values)
            x = np.where(points, shapely.get_x(values), np.nan)
            y = np.where(points, shapely.get_y(values), np.nan)
            return (x, y) if points.any() else None
        from shapely.geometry import Point
    except ImportError:
        return None
    x = np.full(values.size, np.nan)
    y = np.full(values.size, np.nan)
    found = False
    for k, geometry in enumerate(values):
        if type(geometry) is Point:
            try:
                xy = geometry.__geo_interface__["coordinates"]
            except IndexError:  # an empty point
                continue
            if len(xy) >= 2:
                x[k], y[k] = xy[0], xy[1]
                found = True
    return (x, y) if found else None


def _points_named(series: Any, scale: Any, source_crs: Any, sheets_crs: Any,
                  south_mark: bool) -> Any:
    """(names, named) for the rows of a series that are points strictly
    inside a sheet of the scale, named by sheet_of; None if there are none.
    A point on a sheet's edge (which its neighbours share), a missing or
    refused one and any other geometry are left to the choice."""
    import sheetpick

    xy = _point_coordinates(series)
    if xy is None:
        return None
    x, y = xy
    try:
        if source_crs is not None:
            lat, lon = sheetpick.transform(y, x, source_crs, sheets_crs=sheets_crs)
        else:
            lat, lon = y, x
        names = sheetpick.sheet_of(lat, lon, scale, south_mark=south_mark)
    except ValueError:
        return None
    south, west, north, east = sheetpick.bounds(sheetpick.sheet_of(1e-6, 1e-6, scale),
                                                arcsec=True)
    named = np.isfinite(lat) & np.isfinite(lon) & (np.abs(lon) < 180) & (np.abs(lat) < 90)
    with np.errstate(invalid="ignore"):
        for value, step in ((lat, north - south), (lon, east - west)):
            cells = value * 3600.0 / step
            named &= np.abs(cells - np.round(cells)) > 1e-7
    named &= names != None  # noqa: E711 (an array of str and None)
    return names, named
