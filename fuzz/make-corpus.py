#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/ in the operation language that
OrvikFuzz.cpp reads. Run from anywhere; it rewrites the folder's seeds."""
import os
import struct

CLEAR, MODE, LINE, POINT, SHORT, FILL, FAILING_FILL, RAW_MODE = range(8)
SPECIAL = {"nan": 0, "inf": 2, "-inf": 3, "0": 4, "-0": 5, "-1e-11": 6, "denorm": 8,
           "max": 11, "1e300": 13, "pole": 16, "past_pole": 18, "180": 22, "-180": 23,
           "360": 25, "-360": 26, "just_below_360": 27, "100_turns": 29, "past_100_turns": 31}
MODES = {0: 0, 1: 1, 2: 2, -1: 3}


def d(value):  # a coordinate given as its exact double
    return bytes([4]) + struct.pack("<d", value)


def special(name):
    return bytes([0, SPECIAL[name]])


def meridian(k, nudge=0):  # 225 k, nudge 1 up, 2 down, 3 minus 1e-11
    return bytes([2]) + struct.pack("<h", k) + bytes([nudge])


def parallel(k, nudge=0):  # 150 k
    return bytes([3]) + struct.pack("<h", k) + bytes([nudge])


def line(a, b, c, e):
    return bytes([LINE]) + a + b + c + e


def point(a, b):
    return bytes([POINT]) + a + b


def short(a, b, dlon, dlat):  # to (a + 75 dlon, b + 50 dlat)
    return bytes([SHORT]) + a + b + struct.pack("<bb", dlon, dlat)


def mode(m):
    return bytes([MODE, MODES[m]])


FILL_ = bytes([FILL])
CLEAR_ = bytes([CLEAR])


def failing_fill(scale, room):
    return bytes([FAILING_FILL, scale, room])


SEEDS = {
    "interior-point": point(d(135430.5), d(200720.25)) + FILL_,
    "corner-point": point(meridian(600), parallel(1000)) + FILL_ + failing_fill(6, 2),
    "sixty-north-plane-then-sphere":
        line(d(100), d(216030), d(36100), d(216030)) + mode(1) + CLEAR_
        + line(d(100), d(216030), d(36100), d(216030)) + FILL_,
    "across-180": line(d(647900), d(1000), d(-647900), d(1060)) + FILL_ + failing_fill(0, 0),
    "rejected-inputs":
        point(d(135430.5), d(200720.25))
        + line(special("nan"), d(3600), d(7200), d(3600))
        + line(d(3600), d(400000), d(7200), d(3600))
        + line(special("inf"), d(0), special("-inf"), d(0))
        + line(special("past_100_turns"), d(0), d(0), special("past_pole"))
        + mode(2) + point(d(3600), d(3600))
        + bytes([RAW_MODE]) + struct.pack("<i", 12345) + point(d(3600), d(3600))
        + mode(0) + point(d(3600), d(3600)) + FILL_,
    "edges-and-near-zero":
        point(special("-1e-11"), special("-0"))
        + point(special("-180"), special("pole"))
        + short(meridian(2880, 3), parallel(-2, 1), 10, 7)
        + line(special("360"), d(100), special("just_below_360"), d(400))
        + mode(1) + line(special("180"), special("pole"), special("-180"), special("pole"))
        + FILL_ + CLEAR_ + FILL_,
    "meridian-and-equator":
        line(d(1000), d(100), d(1000), d(500)) + line(d(100), d(0), d(600), d(0))
        + line(meridian(2), d(100), meridian(2), d(500)) + mode(1)
        + line(d(100), d(300), d(500), d(300)) + FILL_,
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
