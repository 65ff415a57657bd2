"""sheets, sheets_for_segment, sheets_for_route and Choice: the choice exactly
as the library makes it, checked against the command-line tool on seeded
samples (the same names in the same order), and the Choice's own behaviour."""

import json
import subprocess
import sys

import numpy as np
import pytest

import sheetpick
from sheetpick import Choice, sheets, sheets_for_box, sheets_for_route, sheets_for_segment

TREE_SCALES = sheetpick.SCALES[:7]
HIGH, WIDE = 150, 225  # a 1:10 000 sheet, arc-seconds


def run_cli(cli, lines, *options):
    out = subprocess.run([cli, "--format", "json", *options], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True, env={"LC_ALL": "C"}).stdout
    return [json.loads(line) for line in out.splitlines()]


def as_cli(choice):
    """A choice as the tool writes it by default: "1:denominator" keys, names
    without the southern mark (south_mark=False)."""
    return {"1:%d" % d: names for d, names in choice.items()}


def lists_of(result):
    return {k: v for k, v in result.items() if k.startswith("1:")}


def sample_points(rng, count):
    """Whole arc-seconds anywhere, a third of them snapped to a 1:10 000
    parallel, a third to a meridian, some to both (corners), with the
    equator, the 180th meridian and zone edges among them."""
    lat = rng.integers(-323_000, 323_000, count)
    lon = rng.integers(-648_000, 648_000, count)
    kind = rng.integers(0, 4, count)
    lat = np.where(kind & 1, lat // HIGH * HIGH, lat)
    lon = np.where(kind & 2, lon // WIDE * WIDE, lon)
    lat[:4] = [0, 0, 14_400, -201_600]
    lon[:4] = [0, -648_000, 648_000, 21_600]
    return lat, lon


def test_points_on_edges_and_corners_match_the_tool(cli):
    lat, lon = sample_points(np.random.default_rng(20261215), 400)
    expected = run_cli(cli, ["%d %d" % p for p in zip(lat, lon)], "--arcsec")
    assert len(expected) == len(lat)
    corners = 0
    for la, lo, want in zip(lat, lon, expected):
        got = sheets(la, lo, arcsec=True, south_mark=False)
        assert list(got) == list(TREE_SCALES)
        assert as_cli(got) == lists_of(want), (la, lo)
        corners += len(got[10_000]) == 4
    assert corners > 50  # the sample does hold corners


def test_points_in_degrees_match_the_tool(cli):
    rng = np.random.default_rng(7)
    # Decimal degrees as people write them, some on parallels of 15' and
    # meridians of 3'45" (0.0625 degrees), which decimals can reach exactly.
    lat = np.round(rng.uniform(-89, 89, 300), 6)
    lon = np.round(rng.uniform(-180, 180, 300), 6)
    lat[::3] = np.round(lat[::3] * 4) / 4
    lon[::2] = np.round(lon[::2] * 16) / 16
    expected = run_cli(cli, ["%.6f %.6f" % p for p in zip(lat, lon)])
    for la, lo, want in zip(lat, lon, expected):
        assert as_cli(sheets(la, lo, south_mark=False)) == lists_of(want), (la, lo)


@pytest.mark.parametrize("projection", ["plane", "sphere"])
def test_segments_match_the_tool(cli, projection):
    rng = np.random.default_rng(1215)
    count = 60
    lat1, lon1 = sample_points(rng, count)
    lat2 = np.clip(lat1 + rng.integers(-3_000, 3_000, count) // HIGH * HIGH, -323_000, 323_000)
    lon2 = lon1 + rng.integers(-5_000, 5_000, count) // WIDE * WIDE
    lines = ["%d %d %d %d" % s for s in zip(lat1, lon1, lat2, lon2)]
    expected = run_cli(cli, lines, "--arcsec", "--" + projection)
    for segment, want in zip(zip(lat1, lon1, lat2, lon2), expected):
        got = sheets_for_segment(*segment, sphere=projection == "sphere", arcsec=True,
                                 south_mark=False)
        assert as_cli(got) == lists_of(want), segment


def test_route_and_union_match_the_tool(cli):
    rng = np.random.default_rng(99)
    lat = 200_000 + np.cumsum(rng.integers(-600, 600, 25)) // HIGH * HIGH
    lon = 135_000 + np.cumsum(rng.integers(-900, 900, 25))
    lines = ["%d %d" % p for p in zip(lat, lon)]
    for sphere in (False, True):
        (want,) = run_cli(cli, lines, "--arcsec", "--path", "--sphere" if sphere else "--plane")
        got = sheets_for_route(np.column_stack([lat, lon]), sphere=sphere, arcsec=True,
                               south_mark=False)
        assert as_cli(got) == lists_of(want)
    (want,) = run_cli(cli, lines, "--arcsec", "--union")
    assert as_cli(sheets(lat, lon, arcsec=True, south_mark=False)) == lists_of(want)
    # Degrees, a list of tuples.
    route = [(la / 3600, lo / 3600) for la, lo in zip(lat, lon)]
    assert sheets_for_route(route) == sheets_for_route(np.column_stack([lat, lon]), arcsec=True)


def test_scales_select_and_keep_the_library_order():
    got = sheets(55.75, 37.62, ["10k", "1M"])
    assert got == {1_000_000: ["N-37"], 10_000: ["N-37-4-В-в-2", "N-37-4-В-а-4"]}
    assert list(got) == [1_000_000, 10_000]
    assert sheets(55.75, 37.62, "1M,500k") == {1_000_000: ["N-37"], 500_000: ["N-37-А"]}
    assert sheets(55.75, 37.62, 100_000) == {100_000: ["N-37-4"]}


def test_choice_accumulates_until_cleared():
    choice = Choice()
    assert choice.lists() == {d: [] for d in TREE_SCALES}
    choice.add_point(55.75, 37.62)
    choice.add_segment(55.76, 37.65, 55.77, 37.66)
    choice.add_route([(0.01, 0.01)])
    both = choice.lists("1M")
    assert both == {1_000_000: ["A-31", "N-37"]}  # rows from the equator
    choice.projection = "sphere"
    assert choice.projection == "sphere" and choice.lists("1M") == both
    choice.clear()
    assert choice.lists("1M") == {1_000_000: []} and choice.projection == "sphere"
    assert repr(choice) == "Choice(projection='sphere', scales=%r)" % (TREE_SCALES,)
    with pytest.raises(ValueError, match="projection"):
        choice.projection = "mercator"
    with pytest.raises(ValueError, match="projection"):
        Choice(2)


def test_nan_is_skipped_and_bad_values_leave_the_choice_unchanged():
    choice = Choice()
    choice.add_point([55.75, np.nan], [37.62, 10.0])
    before = choice.lists()
    assert before[1_000_000] == ["N-37"]
    with pytest.raises(ValueError, match=r"latitude 91.0 at index 1 is outside"):
        choice.add_point([10.0, 91.0], [10.0, 10.0])
    with pytest.raises(ValueError, match=r"not a number"):
        choice.add_point([10.0, np.nan], [10.0, 10.0], errors="raise")
    with pytest.raises(ValueError, match=r"route longitude 400.0 at index 2"):
        choice.add_route([(1, 1), (2, 2), (3, 400)])
    with pytest.raises(ValueError, match=r"longitude -inf at index 0"):
        choice.add_segment(0, -np.inf, 0, 0)
    assert choice.lists() == before


@pytest.mark.parametrize("box", [(55, 37, 56, 37), (55, 180, 56, -180), (55, 37, 55, 38)])
def test_a_box_of_no_width_or_height_is_refused(box):
    with pytest.raises(ValueError, match=r"no width|not below"):
        sheets_for_box(*box, "100k")
    with pytest.raises(ValueError, match=r"no width|not below"):
        sheets_for_box(*box, "100k", crs="EPSG:4326")
    assert len(sheets_for_box(55, 37, 56, 38, "100k")[100_000]) == 3 * 2  # rows of 20', columns of 30'


def test_a_nan_breaks_a_route_instead_of_joining_across_it():
    across = sheets_for_route([(10, 10), (np.nan, np.nan), (10, 40)], scales="1M")
    assert across == sheets(np.array([10, 10]), np.array([10, 40]), "1M")
    joined = sheets_for_route([(10, 10), (10, 40)], scales="1M")
    assert len(joined[1_000_000]) == 6
    with pytest.raises(ValueError, match="not a number"):
        sheets_for_route([(10, 10), (np.nan, 1)], errors="raise")


def test_route_shapes():
    assert sheets_for_route([], scales="1M") == {1_000_000: []}
    assert sheets_for_route([(55.75, 37.62)], scales="1M") == {1_000_000: ["N-37"]}
    with pytest.raises(ValueError, match=r"sequence of positions of 2, 3 or 4 numbers"):
        sheets_for_route([1, 2, 3])
    with pytest.raises(ValueError, match="differ in shape|broadcast"):
        sheets([1, 2, 3], [1, 2])


def test_one_choice_shared_by_threads_stays_whole():
    import threading
    choice = Choice()
    rng = np.random.default_rng(3)
    lat = rng.uniform(50, 60, (4, 20_000))
    lon = rng.uniform(30, 40, (4, 20_000))
    threads = [threading.Thread(target=choice.add_point, args=(lat[i], lon[i])) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert choice.lists() == sheets(lat.ravel(), lon.ravel())


def test_routes_from_geo_interface_are_longitude_first():
    shapely = pytest.importorskip("shapely.geometry")
    pairs = [(55.75, 37.62), (55.80, 37.70), (55.70, 37.90)]
    line = shapely.LineString([(lon, lat) for lat, lon in pairs])
    assert sheets_for_route(line) == sheets_for_route(pairs)
    assert sheets_for_route({"type": "Feature", "geometry": line.__geo_interface__}) == \
        sheets_for_route(pairs)
    # The parts of a MultiLineString are not joined to each other.
    parts = shapely.MultiLineString([[(10, 10), (10.01, 10.01)], [(40, 10), (40.01, 10.01)]])
    assert sheets_for_route(parts, scales="1M") == {1_000_000: ["C-32", "C-37"]}
    with pytest.raises(ValueError, match="not a Polygon"):
        sheets_for_route(shapely.Polygon([(0, 0), (1, 0), (1, 1)]))


def test_a_polygon_is_taken_as_drawn_round_the_whole_earth():
    # From -180 to 180 degrees: every one of the 60 zones, in the 20 rows of
    # 4 degrees either side of the equator.
    ring = [(-80, -180), (-80, 180), (80, 180), (80, -180)]
    expected = {"%s-%d%s" % (row, zone, mark) for row in "ABCDEFGHIJKLMNOPQRST"
                for zone in range(1, 61) for mark in ("", sheetpick.SOUTH_MARK)}
    geojson = {"type": "Polygon", "coordinates": [[[lon, lat] for lat, lon in ring + ring[:1]]]}
    for geometry in ([ring], geojson):
        got = sheetpick.sheets_for_polygon(geometry, "1M")[1_000_000]
        assert len(got) == 2400
        assert set(got) == expected


@pytest.mark.parametrize("rings, said", [
    ([[(55, 37), (56, 38), (57, 39)]], "its outer ring encloses no area"),
    ([[(55, 37), (56, 38), (55, 37), (55, 37)]], "its outer ring has 2 distinct vertices"),
    ([[(55, 37), (55, 38), (56, 38), (56, 37)], [(55.25, 37.25), (55.5, 37.5), (55.75, 37.75)]],
     "its hole 0 encloses no area"),
    ([[(55, 37), (57, 38), (55, 38), (56, 37)]], "its outer ring crosses or touches itself"),
])
def test_the_core_refuses_a_ring_that_is_not_simple(rings, said):
    choice = Choice(scales="100k")
    choice.add_point(55.5, 37.5)
    before = choice.lists()
    with pytest.raises(ValueError, match="polygon 0 is not valid: " + said):
        choice.add_polygon(rings)
    assert choice.lists() == before


def test_running_out_of_memory_says_what_was_asked(tmp_path):
    # The box round the earth at 1:2 000 holds some 800 million sheets: with
    # its address space held to a little more than it uses, the core runs out.
    script = tmp_path / "ask.py"
    script.write_text(
        "import resource, sheetpick\n"
        "size = int(open('/proc/self/status').read().split('VmSize:')[1].split()[0]) * 1024\n"
        "limit = (size + (400 << 20), resource.getrlimit(resource.RLIMIT_AS)[1])\n"
        "resource.setrlimit(resource.RLIMIT_AS, limit)\n"
        "try:\n"
        "    sheetpick.sheets_for_box(-80, -180, 80, 180, '2k')\n"
        "except MemoryError as e:\n"
        "    print(e)\n")
    done = subprocess.run([sys.executable, str(script)], capture_output=True, text=True,
                          timeout=300)
    assert done.stdout.strip() == (
        "not enough memory for the sheets at 1 : 2 000 of the box from -80 to 80 north and "
        "-180 to 180 east: ask for coarser scales or less at a time"), done.stderr


def test_choices_join_and_compare_by_their_sheets():
    import pickle

    a, b = Choice(scales="1M,100k"), Choice(scales="1M,100k")
    a.add_point(55.75, 37.62)
    b.add_box(55.5, 37.5, 55.9, 37.9)
    assert Choice(scales="1M") == Choice(scales="1M") and a != b
    # Made in another order, or through a pickle (a Dask task's result), equal.
    both = a | b
    again = Choice(scales="1M,100k")
    again.add_box(55.5, 37.5, 55.9, 37.9)
    again.add_point(55.75, 37.62)
    assert both == again == pickle.loads(pickle.dumps(both)) == b | a
    assert both.lists() == {1000000: ["N-37"], 100000: ["N-37-16", "N-37-4"]}
    assert a.lists()[100000] == ["N-37-4"]  # | leaves both as they were
    a.update(b)
    assert a == both
    c = Choice(scales="1M,100k")
    c |= pickle.loads(pickle.dumps(b))
    assert c == b
    assert both.projection == "plane" and Choice("sphere", "1M") == Choice("plane", "1M")
    with pytest.raises(TypeError):
        hash(both)


def test_joining_keeps_every_scale_or_refuses():
    coarse, fine = Choice(scales="1M"), Choice(scales="1M,10k")
    fine.add_point(55.75, 37.62)
    joined = coarse | fine
    assert joined.scales == (1000000, 10000) and joined.lists() == fine.lists()
    with pytest.raises(ValueError, match="1:10000"):
        coarse.update(fine)
    assert coarse.lists() == {1000000: []}
    other_datum = Choice(scales="1M", sheets_crs="EPSG:4326")
    with pytest.raises(ValueError, match="datums"):
        coarse | other_datum
    with pytest.raises(TypeError):
        coarse.update(["N-37"])
    assert (coarse == "N-37") is False
