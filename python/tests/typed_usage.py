# Documented calls as a user's typed code writes them; test_stubs.py runs mypy
# over this file against the package's stubs. Not a test module of its own.
from typing import Any, Dict, List, Optional, Tuple

import numpy as np
import numpy.typing as npt

import sheetpick

one: Optional[str] = sheetpick.sheet_of(55.75, 37.62, "10k")
single: Optional[str] = sheetpick.sheet_of(np.float32(55.75), np.float32(37.62), "10k")
wide: Optional[str] = sheetpick.sheet_of(np.float64(55.75), 37, 10000)
why: Tuple[Optional[str], Optional[str]] = sheetpick.sheet_of(
    95.0, 37.0, "10k", errors="coerce", reasons=True)
many: npt.NDArray[np.object_] = sheetpick.sheet_of(np.zeros(3), np.zeros(3), "10k")
fixed: npt.NDArray[np.str_] = sheetpick.sheet_of([1.0], [2.0], "10k", dtype="U")

line = {"type": "LineString", "coordinates": [[37.6, 55.7], [37.7, 55.8]]}
area = {"type": "Polygon", "coordinates": [[[37.6, 55.7], [37.7, 55.7], [37.7, 55.8],
                                            [37.6, 55.7]]]}
feature: Dict[str, Any] = {"type": "Feature", "geometry": line, "properties": {}}
routes: Dict[int, List[str]] = sheetpick.sheets_for_route(line, scales="10k")
areas: Dict[int, List[str]] = sheetpick.sheets_for_polygon(area, "10k")
both: Dict[int, List[str]] = sheetpick.sheets_for_geometry(feature, "10k", sphere=True)
segment = sheetpick.sheets_for_segment(55.75, 37.62, 55.76, 37.63, scales="10k")
choice = sheetpick.Choice("sphere", ["10k", "2k"])
choice.add_route(line)
choice.add_polygon(area)
choice.add_geometry(feature)
joined: sheetpick.Choice = choice | sheetpick.Choice("plane", "1M")
joined |= choice
joined.update(choice, choice)
same: bool = joined == choice
corner: Tuple[float, float, float, float] = sheetpick.bounds("N-37")
edges = sheetpick.bounds(["N-37", "N-38"])
tables = sheetpick.sheets_for_geometries(None, "1M", sheets_crs="EPSG:4284", errors="coerce",
                                         reasons=True)
