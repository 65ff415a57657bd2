#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus-area/ in the form AreaFuzz.cpp reads:
a scale byte, a lattice byte, then rings of lattice points. Run from
anywhere; it rewrites the folder's seeds."""
import os

MOSCOW, EQUATOR, MERIDIAN_180, POLE = range(4)


def head(scale, coarse, across, up, place):
    """across and up: steps to a sheet's width and height, 1, 2, 4 or 8."""
    return bytes([scale + 9 * coarse, across.bit_length() - 1 | (up.bit_length() - 1) << 2
                  | place << 4])


def ring(points, hole=False):
    return bytes([len(points) - 3 | (0x80 if hole else 0)]) + bytes(
        v + 32 for p in points for v in p)


SEEDS = {
    "sheet-outline-10k": head(6, 5, 1, 1, MOSCOW) + ring([(0, 0), (1, 0), (1, 1), (0, 1)]),
    "diamond-through-corners-2k":
        head(8, 7, 2, 2, MOSCOW) + ring([(2, 0), (4, 2), (2, 4), (0, 2)]),
    "hole-on-a-sheet-100k":
        head(3, 0, 1, 1, MOSCOW) + ring([(-2, -2), (3, -2), (3, 3), (-2, 3)])
        + ring([(0, 0), (0, 1), (1, 1), (1, 0)], hole=True),
    "astride-the-equator-5k":
        head(7, 2, 4, 4, EQUATOR) + ring([(-3, -5), (6, -1), (2, 7), (-6, 2)]),
    "comb-across-the-180th-meridian":
        head(4, 1, 2, 1, MERIDIAN_180) + ring(
            [(-4, 0), (3, 0), (3, 20), (2, 20), (2, 1), (0, 1), (0, 20), (-1, 20),
             (-1, 1), (-4, 1)]),
    "wider-than-half-the-earth-1M":
        head(0, 0, 1, 1, MERIDIAN_180) + ring([(-32, -5), (31, -5), (31, 5), (-32, 5)]),
    "two-overlapping-500k":
        head(1, 0, 4, 4, MOSCOW) + ring([(0, 0), (9, 0), (9, 9)]) + ring(
            [(3, -3), (12, 6), (0, 8)]),
    "beyond-the-pole-25k": head(5, 3, 1, 2, POLE) + ring([(0, 0), (4, 0), (2, 20)]),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-area")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
