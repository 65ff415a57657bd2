"""The pure-Python peer of the benchmark: the 1:10 000 sheet of one point,
written from the grid's rules as a user without the package would write it
(one call and one str per point, no NumPy). bench_sheet_of.py times it in
the same run as sheet_of and checks its names against sheet_of's."""

import math

UNITS = 7200  # half arc-seconds to the degree
FULL, HALF = 360 * UNITS, 180 * UNITS
MILLION_HIGH, MILLION_WIDE = 4 * UNITS, 6 * UNITS
HUNDRED_HIGH, HUNDRED_WIDE = MILLION_HIGH // 12, MILLION_WIDE // 12
QUARTERS = ("АБВГ", "абвг", "1234")


def sheet_of_10k(lat, lon):
    """The name (without the southern mark) of the 1:10 000 sheet holding
    the point at lat, lon degrees of SK-42."""
    y = math.floor(abs(lat) * UNITS)
    x = (math.floor(lon * UNITS) + HALF) % FULL
    y_in, x_in = y % MILLION_HIGH, x % MILLION_WIDE
    number = (11 - y_in // HUNDRED_HIGH) * 12 + x_in // HUNDRED_WIDE + 1
    name = "%s-%d-%d" % (chr(ord("A") + y // MILLION_HIGH), x // MILLION_WIDE + 1, number)
    y2, x2, high, wide = y_in % HUNDRED_HIGH, x_in % HUNDRED_WIDE, HUNDRED_HIGH // 2, HUNDRED_WIDE // 2
    for letters in QUARTERS:
        name += "-" + letters[(2 if y2 < high else 0) + (0 if x2 < wide else 1)]
        y2, x2, high, wide = y2 % high, x2 % wide, high // 2, wide // 2
    return name
