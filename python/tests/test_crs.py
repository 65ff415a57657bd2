"""Positions in other CRSs: moved into SK-42 by geo/'s transformation, and
checked against PROJ's own tool (cs2cs) on the same positions, near sheet
edges where another transformation would give another sheet."""

import re
import subprocess

import numpy as np
import pytest

import sheetpick
from grid_reference import cs2cs

WGS84, SK42, GAUSS_KRUGER_7 = "EPSG:4326", "EPSG:4284", "EPSG:28407"
HIGH, WIDE = 1 / 24, 1 / 16  # a 1:10 000 sheet, degrees


@pytest.fixture(scope="module")
def near_edges():
    """WGS 84 positions whose SK-42 images lie within a metre or two of the
    edges of 1:10 000 sheets around Moscow, and those images (by cs2cs)."""
    rng = np.random.default_rng(42)
    count = 600
    # Corners of sheets, then half of them moved along a meridian to the
    # middle of the west edge, the other half along a parallel to the middle
    # of the south edge; then off the edge by 0.3 to 3 metres either way.
    lat = 55 + rng.integers(0, 48, count) * HIGH
    lon = 36 + rng.integers(0, 64, count) * WIDE
    along_meridian = rng.random(count) < 0.5
    offset = rng.choice([-1, 1], count) * rng.uniform(0.3e-5, 3e-5, count)
    lat += np.where(along_meridian, HIGH / 2, offset)
    lon += np.where(along_meridian, offset, WIDE / 2)
    wgs_lat, wgs_lon = cs2cs(lat, lon, SK42, WGS84)
    sk_lat, sk_lon = cs2cs(wgs_lat, wgs_lon, WGS84, SK42)
    return wgs_lat, wgs_lon, sk_lat, sk_lon


def test_transform_is_the_one_of_cs2cs(near_edges):
    wgs_lat, wgs_lon, sk_lat, sk_lon = near_edges
    lat, lon = sheetpick.transform(wgs_lat, wgs_lon, WGS84)
    assert np.abs(lat - sk_lat).max() < 1e-9 and np.abs(lon - sk_lon).max() < 1e-9
    assert sheetpick.transform(wgs_lat[0], wgs_lon[0], WGS84) == (lat[0], lon[0])


def test_points_in_wgs84_get_the_sheets_of_their_sk42_images(near_edges):
    wgs_lat, wgs_lon, sk_lat, sk_lon = near_edges
    expected = sheetpick.sheet_of(sk_lat, sk_lon, "10k")
    untransformed = sheetpick.sheet_of(wgs_lat, wgs_lon, "10k")
    assert (expected != untransformed).sum() > 100  # the datum shift matters here
    got = sheetpick.sheet_of(wgs_lat, wgs_lon, "10k", crs=WGS84)
    assert got.tolist() == expected.tolist()
    assert sheetpick.sheet_of(wgs_lat, wgs_lon, "10k", crs=WGS84, dtype="U").tolist() == \
        expected.tolist()
    assert sheetpick.sheet_of(wgs_lat[5], wgs_lon[5], "10k", crs=WGS84) == expected[5]
    assert sheetpick.sheets(wgs_lat, wgs_lon, crs=WGS84) == sheetpick.sheets(sk_lat, sk_lon)
    assert sheetpick.sheets_for_segment(wgs_lat[:-1], wgs_lon[:-1], wgs_lat[1:], wgs_lon[1:],
                                        scales="10k", crs=WGS84) == \
        sheetpick.sheets_for_segment(sk_lat[:-1], sk_lon[:-1], sk_lat[1:], sk_lon[1:],
                                     scales="10k")


@pytest.mark.parametrize("crs", [WGS84, 4326, "WGS84", "pyproj"])
def test_a_crs_in_any_form(near_edges, crs):
    if crs == "pyproj":
        crs = pytest.importorskip("pyproj").CRS.from_epsg(4326)
    wgs_lat, wgs_lon, sk_lat, sk_lon = near_edges
    assert sheetpick.sheet_of(wgs_lat[:50], wgs_lon[:50], "10k", crs=crs).tolist() == \
        sheetpick.sheet_of(sk_lat[:50], sk_lon[:50], "10k").tolist()


def test_gauss_kruger_northing_and_easting():
    rng = np.random.default_rng(7)
    lat, lon = rng.uniform(54, 58, 300), rng.uniform(37, 41, 300)
    northing, easting = cs2cs(lat, lon, SK42, GAUSS_KRUGER_7)
    back_lat, back_lon = sheetpick.transform(northing, easting, GAUSS_KRUGER_7)
    assert np.abs(back_lat - lat).max() < 1e-8 and np.abs(back_lon - lon).max() < 1e-8
    assert sheetpick.sheet_of(northing, easting, "25k", crs=GAUSS_KRUGER_7).tolist() == \
        sheetpick.sheet_of(lat, lon, "25k").tolist()
    with pytest.raises(ValueError, match="arcsec=True is for geographic coordinates"):
        sheetpick.sheet_of(northing, easting, "25k", crs=GAUSS_KRUGER_7, arcsec=True)


def test_sheets_datum_itself_needs_no_transformation():
    rng = np.random.default_rng(3)
    lat, lon = rng.uniform(-80, 80, 500), rng.uniform(-180, 180, 500)
    plain = sheetpick.sheet_of(lat, lon, "2k")
    assert sheetpick.sheet_of(lat, lon, "2k", crs=SK42).tolist() == plain.tolist()
    # Sheets laid on WGS 84 itself: WGS 84 positions take no shift.
    assert sheetpick.sheet_of(lat, lon, "2k", crs=WGS84, sheets_crs=WGS84).tolist() == \
        plain.tolist()
    assert sheetpick.transformation(None, 55.7, 37.6) == ""


def test_transformation_names_the_operation_cs2cs_would_take():
    used = sheetpick.transformation(WGS84, 55.77, 37.624)
    assert "Pulkovo 1942 to WGS 84" in used and re.search(r"accuracy [\d.]+ m$", used)
    code = re.search(r"EPSG\)?:(\d+)", used).group(1)
    listed = subprocess.run(["projinfo", "-s", WGS84, "-t", SK42, "--spatial-test",
                             "intersects", "-o", "PROJ", "--summary"],
                            capture_output=True, text=True, check=True).stdout
    assert ":%s," % code in listed


def test_geodataframes_bring_their_crs(near_edges):
    gpd = pytest.importorskip("geopandas")
    from shapely.geometry import LineString, Point, Polygon
    wgs_lat, wgs_lon, sk_lat, sk_lon = near_edges
    # With z, as GeoPandas reads KML from Google Earth.
    line = LineString([(x, y, 120.0) for x, y in zip(wgs_lon[:40], wgs_lat[:40])])
    ring = [(37.41, 55.61), (37.93, 55.63), (37.88, 55.92), (37.45, 55.85)]
    ring_lat, ring_lon = cs2cs([y for _, y in ring], [x for x, _ in ring], WGS84, SK42)
    area = Polygon([(x, y, 0.0) for x, y in ring])
    frame = gpd.GeoDataFrame({"name": ["line", "area", "point"]},
                             geometry=[line, area, Point(wgs_lon[50], wgs_lat[50])],
                             crs="EPSG:4326")
    assert sheetpick.sheets_for_route(frame.geometry[:1], scales="10k") == \
        sheetpick.sheets_for_route(np.column_stack([sk_lat[:40], sk_lon[:40]]), scales="10k")
    assert sheetpick.sheets_for_polygon(frame.iloc[1:2], "50k") == \
        sheetpick.sheets_for_polygon([list(zip(ring_lat, ring_lon))], "50k")
    both = sheetpick.Choice(scales="10k")
    both.add_route(np.column_stack([sk_lat[:40], sk_lon[:40]]))
    both.add_polygon([list(zip(ring_lat, ring_lon))])
    both.add_point(sk_lat[50], sk_lon[50])
    assert sheetpick.sheets_for_geometry(frame, "10k") == both.lists()
    # A GeoSeries without a CRS is in the sheets' datum; one CRS too many is refused.
    bare = gpd.GeoSeries([line])
    assert sheetpick.sheets_for_route(bare, scales="10k") == \
        sheetpick.sheets_for_route(np.column_stack([wgs_lat[:40], wgs_lon[:40]]), scales="10k")
    assert sheetpick.sheets_for_route(bare, scales="10k", crs=WGS84) == \
        sheetpick.sheets_for_route(frame.geometry[:1], scales="10k")
    with pytest.raises(ValueError, match="the geometry is in EPSG:4326, and crs= names"):
        sheetpick.sheets_for_route(frame.geometry[:1], crs=GAUSS_KRUGER_7)


def test_a_box_in_wgs84_is_the_box_moved_vertex_by_vertex():
    from shapely.geometry import Polygon
    from grid_reference import overlapped
    south, west, north, east = 55.6, 37.2, 55.75, 37.9
    got = sheetpick.sheets_for_box(south, west, north, east, "50k", crs=WGS84)[50_000]
    # The box's edges with a vertex every 3'45", as the tool's --bbox has them.
    step = 225 / 3600
    edge_lon = np.arange(west, east, step)
    edge_lat = np.arange(south, north, step)
    ring = ([(south, x) for x in edge_lon] + [(y, east) for y in edge_lat] +
            [(north, x) for x in edge_lon[::-1] + step] + [(y, west) for y in edge_lat[::-1] + step])
    lat, lon = cs2cs([p[0] for p in ring], [p[1] for p in ring], WGS84, SK42)
    assert sorted(got) == sorted(overlapped(Polygon(zip(lon, lat)), 50_000))


@pytest.mark.parametrize("call,message", [
    (lambda: sheetpick.sheet_of([55.0, -33.85], [37.0, 151.2], "10k", crs=WGS84),
     r"outside the area of use of every transformation .*, at index 1$"),
    (lambda: sheetpick.sheets_for_route([[(55, 37), (55.1, 37.1)], [(55, 37), (-33.8, 151)]],
                                        crs=WGS84),
     r"^route coordinate .* is outside the area of use .*, at index 1 of part 1$"),
    (lambda: sheetpick.sheet_of(55.0, 37.0, "10k", crs="EPSG:999999"), r'unknown CRS "EPSG:999999"'),
    (lambda: sheetpick.sheet_of(55.0, 37.0, "10k", sheets_crs=GAUSS_KRUGER_7),
     r"must be geographic"),
    (lambda: sheetpick.Choice(sheets_crs=GAUSS_KRUGER_7), r"must be geographic"),
    (lambda: sheetpick.sheet_of(95.0, 37.0, "10k", crs=WGS84), r"latitude 95.0 is outside"),
])
def test_refused_positions_and_crss_say_why(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_a_crs_is_never_fetched_from_the_network(tmp_path):
    """A CRS named by an address, or by a file that holds one, is unknown:
    nothing connects to the listener on 127.0.0.1, which would answer with a
    CRS whose prime meridian is 10 degrees west."""
    import socket
    import threading

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(0.2)
    url = "http://127.0.0.1:%d/crs" % listener.getsockname()[1]
    connections = []
    stop = threading.Event()

    def serve():
        body = (b'GEOGCS["moved",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],'
                b'PRIMEM["moved",-10],UNIT["degree",0.0174532925199433]]')
        while not stop.is_set():
            try:
                client, _ = listener.accept()
            except socket.timeout:
                continue
            connections.append(client)
            client.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
            client.close()

    thread = threading.Thread(target=serve)
    thread.start()
    try:
        named = tmp_path / "crs.txt"
        named.write_text(url + "\n")
        for crs in (url, "/vsicurl/" + url, str(named)):
            with pytest.raises(ValueError, match="unknown CRS"):
                sheetpick.sheet_of(55.7, 37.6, "1m", crs=crs)
    finally:
        stop.set()
        thread.join()
        listener.close()
    assert connections == []
