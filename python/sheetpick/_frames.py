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
    for row, geometry in zip(series.index, series):
        why.append(None)
        if geometry is None:
            continue
        choice.clear()
        try:
            choice.add_geometry(geometry, crs=source_crs,
                                errors="raise" if errors == "raise" else "none")
        except (TypeError, ValueError) as e:
            if errors != "coerce":
                raise type(e)("row %r: %s" % (row, e)) from None
            why[-1] = str(e)
            continue
        found = choice.lists(issued=issued, south_mark=south_mark)[denominator]
        rows.extend([row] * len(found))
        names.extend(found)
    table = pd.DataFrame({"row": pd.Series(rows, dtype=series.index.dtype if rows else object),
                          "name": pd.Series(names, dtype=object)})
    if not reasons:
        return table
    return table, pd.Series(why, index=series.index, name="reason", dtype=object)
