"""References the Python tests check the package against, written apart from
it: the grid's cells laid out from the sheets' sizes and tried by GEOS
(through Shapely), and PROJ's own command-line tool for datum shifts."""

import math
import subprocess

import numpy as np

import sheetpick

# Each scale's sheet, degrees high and wide (the grid's table, written out).
SIZES = {1_000_000: (4, 6), 500_000: (2, 3), 200_000: (2 / 3, 1), 100_000: (1 / 3, 0.5),
         50_000: (1 / 6, 0.25), 25_000: (1 / 12, 0.125), 10_000: (1 / 24, 0.0625),
         5_000: (1 / 48, 0.03125), 2_000: (1 / 144, 0.03125 / 3)}


def cells(south, west, north, east, scale):
    """Every cell of the grid over the box, as (rectangle, name): rows from
    the equator in each hemisphere, columns from 180 degrees west, longitudes
    running on past 180 if the box does. Named by sheet_of at the centre."""
    from shapely.geometry import box
    high, wide = SIZES[scale]
    for row in range(math.floor(south / high) - 1, math.ceil(north / high) + 1):
        for column in range(math.floor((west + 180) / wide) - 1,
                            math.ceil((east + 180) / wide) + 1):
            s, w = row * high, column * wide - 180
            if not -90 <= s < 90:
                continue
            name = sheetpick.sheet_of(s + high / 2, w + wide / 2, scale)
            yield box(w, s, w + wide, min(s + high, 90)), name


def met(line, scale):
    """Names of the sheets whose closed rectangle meets the line (or point)."""
    west, south, east, north = line.bounds
    return {name for cell, name in cells(south, west, north, east, scale)
            if cell.intersects(line)}


def overlapped(area, scale):
    """Names of the sheets whose inside shares some area with the area's."""
    west, south, east, north = area.bounds
    return {name for cell, name in cells(south, west, north, east, scale)
            if cell.intersection(area).area > 0}


def cs2cs(first, second, source, target):
    """PROJ's cs2cs on positions given in each CRS's own axis order
    (latitude first for EPSG:4326 and EPSG:4284, northing first for
    Gauss-Krüger): the two columns of the result."""
    lines = "".join("%.12f %.12f\n" % p for p in zip(np.ravel(first), np.ravel(second)))
    out = subprocess.run(["cs2cs", "-d", "12", source, target], input=lines,
                         capture_output=True, text=True, check=True).stdout
    table = np.array([line.split()[:2] for line in out.splitlines()], dtype=float)
    return table[:, 0].reshape(np.shape(first)), table[:, 1].reshape(np.shape(first))
