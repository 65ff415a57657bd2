"""Scans of sheets made by the tests themselves.

A sheet is drawn as it is printed, at 300 dpi in its Gauss-Kruger zone of
SK-42: the inner frame along the sheet's true edges (curved as the zone draws
them), the minute strip with its alternating bars, the outer frame, a
kilometre grid, the sheet's name and its neighbours' names, the degrees at the
corners and some map-like content. The page is then scanned badly: rotated by
up to 3 degrees, scaled, tilted (a projective map), blurred, noised and saved
as JPEG. The truth (where the inner frame's corners went, in GDAL's pixel
convention: the first pixel's centre at 0.5, 0.5) comes back with the file.

The sheet's edges follow from its name by the grid's rules, written here
apart from the tool's own code: 1:1 000 000 rows of 4 degrees from the
equator (letters A..V), zones of 6 degrees from 180 W; 1:100 000 numbers 1..144
in rows of 12 from the north-west; 1:50 000 quarters А Б В Г.
"""

import json
import math
import sys

import cv2
import numpy as np
from osgeo import osr

DPI = 300
METRES_PER_INCH = 0.0254
QUARTERS = "АБВГ"


def sheet_edges(name):
    """(south, west, north, east) in degrees and the denominator, for
    names like N-37-4 and N-37-4-Б (northern hemisphere)."""
    parts = name.split("-")
    row = ord(parts[0]) - ord("A")
    zone = int(parts[1])
    south, west = 4.0 * row, 6.0 * (zone - 1) - 180
    north, east = south + 4, west + 6
    denominator = 1_000_000
    if len(parts) > 2:
        n = int(parts[2]) - 1
        r, c = divmod(n, 12)
        north = north - r * 20 / 60
        south = north - 20 / 60
        west = west + c * 30 / 60
        east = west + 30 / 60
        denominator = 100_000
    if len(parts) > 3:
        q = QUARTERS.index(parts[3])
        mid_lat, mid_lon = (south + north) / 2, (west + east) / 2
        if q < 2:
            south = mid_lat
        else:
            north = mid_lat
        if q % 2 == 0:
            east = mid_lon
        else:
            west = mid_lon
        denominator = 50_000
    return (south, west, north, east), denominator


def zone_epsg(west, east):
    return 28400 + int(((west + east) / 2 % 360) // 6) + 1


def collection_file_name(name):
    """The spelling collections use: 100k--n37-004, 050k--n37-004-2."""
    parts = name.split("-")
    stem = parts[0].lower() + parts[1]
    if len(parts) > 2:
        stem += "-%03d" % int(parts[2])
    if len(parts) > 3:
        stem += "-%d" % (QUARTERS.index(parts[3]) + 1)
    prefix = {3: "100k", 4: "050k"}[len(parts)]
    return prefix + "--" + stem


def neighbours(name):
    """The names of the four sheets across each side (north, east, south, west)."""
    parts = name.split("-")
    if len(parts) == 3:
        n = int(parts[2]) - 1
        r, c = divmod(n, 12)
        def at(rr, cc):
            letter, zone = ord(parts[0]), int(parts[1])
            if rr < 0:
                letter, rr = letter + 1, rr + 12
            elif rr > 11:
                letter, rr = letter - 1, rr - 12
            if cc < 0:
                zone, cc = zone - 1, cc + 12
            elif cc > 11:
                zone, cc = zone + 1, cc - 12
            return "%s-%d-%d" % (chr(letter), zone, rr * 12 + cc + 1)
        return [at(r - 1, c), at(r, c + 1), at(r + 1, c), at(r, c - 1)]
    return ["", "", "", ""]


class Zone:
    def __init__(self, epsg):
        src = osr.SpatialReference()
        src.ImportFromEPSG(4284)
        dst = osr.SpatialReference()
        dst.ImportFromEPSG(epsg)
        for s in (src, dst):
            s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
        self.t = osr.CoordinateTransformation(src, dst)

    def forward(self, lon, lat):
        x, y, _ = self.t.TransformPoint(lon, lat)
        return x, y


def edge_points(zone, a, b, steps):
    return [zone.forward(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps)
            for i in range(steps + 1)]


def offset_polyline(points, distance):
    """A polyline moved `distance` to its left (outward for a ring drawn
    clockwise on the page)."""
    pts = np.asarray(points, dtype=np.float64)
    out = []
    for i in range(len(pts)):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, len(pts) - 1)]
        d = b - a
        normal = np.array([d[1], -d[0]]) / np.hypot(*d)
        out.append(pts[i] + normal * distance)
    return np.array(out)


def fixed(points):
    return np.round(np.asarray(points) * 16).astype(np.int32)


def draw_page(name, rng, colour=True):
    (south, west, north, east), denominator = sheet_edges(name)
    zone = Zone(zone_epsg(west, east))
    m = denominator * METRES_PER_INCH / DPI  # metres a page pixel
    corners_geo = [(west, north), (east, north), (east, south), (west, south)]
    # Edges at every minute, clockwise from the north-west corner.
    lon_minutes = round((east - west) * 60)
    lat_minutes = round((north - south) * 60)
    edges_geo = [((west, north), (east, north), lon_minutes), ((east, north), (east, south), lat_minutes),
                 ((east, south), (west, south), lon_minutes), ((west, south), (west, north), lat_minutes)]
    edges_m = [edge_points(zone, a, b, n) for a, b, n in edges_geo]
    all_m = np.array([p for e in edges_m for p in e])
    e0, n0 = all_m[:, 0].min(), all_m[:, 1].max()
    margin = int(round(0.022 * DPI / METRES_PER_INCH))  # 22 mm of collar
    width = int(math.ceil((all_m[:, 0].max() - e0) / m)) + 2 * margin
    height = int(math.ceil((n0 - all_m[:, 1].min()) / m)) + 2 * margin

    def page(pt):
        return ((pt[0] - e0) / m + margin, (n0 - pt[1]) / m + margin)

    edges = [np.array([page(p) for p in e]) for e in edges_m]
    ring = np.concatenate([e[:-1] for e in edges])
    corners = [edges[k][0] for k in range(4)]

    paper = np.array([232, 240, 246]) if colour else np.array([240, 240, 240])
    img = np.empty((height, width, 3), np.uint8)
    img[:] = paper
    inside = np.zeros((height, width), np.uint8)
    cv2.fillPoly(inside, [fixed(ring)], 255, cv2.LINE_8, 4)

    # Content on its own layer, kept inside the frame.
    content = img.copy()
    x0, y0 = ring.min(axis=0)
    x1, y1 = ring.max(axis=0)
    for _ in range(rng.integers(6, 14)):  # woods
        c = rng.uniform([x0, y0], [x1, y1])
        pts = c + rng.normal(0, 160, (8, 2))
        hull = cv2.convexHull(pts.astype(np.float32)).reshape(-1, 2)
        cv2.fillPoly(content, [fixed(hull)], (170, 225, 185), cv2.LINE_AA, 4)
    for _ in range(rng.integers(3, 7)):  # rivers and roads
        pts = np.cumsum(rng.normal(0, 60, (40, 2)), axis=0) + rng.uniform([x0, y0], [x1, y1])
        kind = rng.integers(2)
        colour_line = (200, 120, 40) if kind == 0 else (40, 90, 200)
        cv2.polylines(content, [fixed(pts)], False, colour_line, int(rng.integers(2, 6)), cv2.LINE_AA, 4)
    for _ in range(rng.integers(10, 30)):  # contours
        c = rng.uniform([x0, y0], [x1, y1])
        axes = rng.uniform(30, 300, 2)
        cv2.ellipse(content, (int(c[0]), int(c[1])), (int(axes[0]), int(axes[1])),
                    float(rng.uniform(0, 180)), 0, 360, (60, 120, 170), 1, cv2.LINE_AA)
    for _ in range(rng.integers(20, 60)):  # villages, words
        c = rng.uniform([x0, y0], [x1, y1]).astype(int)
        cv2.rectangle(content, tuple(c), tuple(c + rng.integers(6, 30, 2)), (40, 40, 40), -1)
        word = "".join(chr(rng.integers(65, 91)) for _ in range(rng.integers(3, 9)))
        cv2.putText(content, word, (int(c[0]) + 35, int(c[1]) + 20), cv2.FONT_HERSHEY_SIMPLEX,
                    float(rng.uniform(0.6, 1.4)), (20, 20, 20), 2, cv2.LINE_AA)
    # The kilometre grid: straight lines of the zone.
    step = 2000 if denominator >= 100_000 else 1000
    e_min, e_max = all_m[:, 0].min(), all_m[:, 0].max()
    n_min, n_max = all_m[:, 1].min(), all_m[:, 1].max()
    grid_lines = []
    for e in np.arange(math.ceil(e_min / step) * step, e_max, step):
        grid_lines.append((page((e, n_max + 3000)), page((e, n_min - 3000))))
    for n in np.arange(math.ceil(n_min / step) * step, n_max, step):
        grid_lines.append((page((e_min - 3000, n)), page((e_max + 3000, n))))
    for a, b in grid_lines:
        cv2.line(content, tuple(fixed(a)), tuple(fixed(b)), (30, 30, 30), 2, cv2.LINE_AA, 4)
    img[inside > 0] = content[inside > 0]

    black = (15, 15, 15)
    strip = 0.001 * DPI / METRES_PER_INCH  # 1 mm
    outer = 0.0025 * DPI / METRES_PER_INCH
    # The grid's ends across the strip to the outer frame, with their numbers.
    outside_mask = np.zeros_like(inside)
    outer_ring = []
    for e in edges:
        outer_ring.extend(offset_polyline(e, outer))
    cv2.fillPoly(outside_mask, [fixed(np.array(outer_ring))], 255, cv2.LINE_8, 4)
    ticks = img.copy()
    for a, b in grid_lines:
        cv2.line(ticks, tuple(fixed(a)), tuple(fixed(b)), (30, 30, 30), 2, cv2.LINE_AA, 4)
    band = (outside_mask > 0) & (inside == 0)
    img[band] = ticks[band]

    # The minute strip: its outer line and bars on alternate minutes.
    for k, e in enumerate(edges):
        out_line = offset_polyline(e, strip)
        cv2.polylines(img, [fixed(out_line)], False, black, 1, cv2.LINE_AA, 4)
        for i in range(len(e) - 1):
            counted = i if k in (0, 3) else len(e) - 2 - i  # from the west, from the south
            if (counted + (1 if k in (1, 3) else 0)) % 2 == 1:
                quad = np.array([e[i], e[i + 1], out_line[i + 1], out_line[i]])
                cv2.fillPoly(img, [fixed(quad)], black, cv2.LINE_AA, 4)
    # The strip's corners: squares left white, outlined.
    for k in range(4):
        e_prev, e_next = edges[k - 1], edges[k]
        c = e_next[0]
        a = offset_polyline(e_next, strip)[0]
        b = offset_polyline(e_prev, strip)[-1]
        d = a + b - c
        cv2.polylines(img, [fixed(np.array([a, d, b]))], False, black, 1, cv2.LINE_AA, 4)
    # The inner frame.
    cv2.polylines(img, [fixed(ring)], True, black, 2, cv2.LINE_AA, 4)
    # The outer frame, thick.
    cv2.polylines(img, [fixed(np.array(outer_ring))], True, black, 9, cv2.LINE_AA, 4)

    font = cv2.FONT_HERSHEY_DUPLEX
    def text(s, at, size=1.2, thick=2):
        (w, h), _ = cv2.getTextSize(s, font, size, thick)
        cv2.putText(img, s, (int(at[0] - w / 2), int(at[1] + h / 2)), font, size, black, thick, cv2.LINE_AA)
    top_mid = edges[0][len(edges[0]) // 2]
    text(name, (top_mid[0], top_mid[1] - 0.012 * DPI / METRES_PER_INCH), 2.4, 4)
    text("1 : %d" % denominator, (top_mid[0], edges[2][len(edges[2]) // 2][1] + 0.014 * DPI / METRES_PER_INCH), 1.6, 3)
    for k, nb in enumerate(neighbours(name)):
        if not nb:
            continue
        mid = edges[k][len(edges[k]) // 2]
        push = {0: (0, -1), 1: (1, 0), 2: (0, 1), 3: (-1, 0)}[k]
        at = (mid[0] + push[0] * 0.006 * DPI / METRES_PER_INCH * (3 if push[0] else 1),
              mid[1] + push[1] * 0.006 * DPI / METRES_PER_INCH)
        text(nb, at, 0.9, 2)
    for k, (lon, lat) in enumerate(corners_geo):
        c = corners[k]
        sx = -1 if k in (0, 3) else 1
        sy = -1 if k in (0, 1) else 1
        label = "%d°%02d'" % (int(lat), round(lat % 1 * 60))
        text(label.replace("°", " "), (c[0] + sx * 110, c[1] + sy * 45), 0.9, 2)
        label = "%d %02d'" % (int(lon), round(lon % 1 * 60))
        text(label, (c[0] + sx * 45, c[1] + sy * 110), 0.9, 2)
    return img, np.array(corners), {"south": south, "west": west, "north": north, "east": east,
                                    "epsg": zone_epsg(west, east), "denominator": denominator}


def scan_page(img, corners, rng, distort=True, quality=None):
    """The page as a scanner gives it back, and where its frame corners went."""
    h, w = img.shape[:2]
    if not distort:
        return img, corners + 0.5, {}
    angle = math.radians(rng.uniform(-3, 3))
    scale = rng.uniform(0.85, 1.12)
    stretch = rng.uniform(0.995, 1.005)
    c, s = math.cos(angle), math.sin(angle)
    centre = np.array([[1, 0, -w / 2], [0, 1, -h / 2], [0, 0, 1]])
    affine = np.array([[scale * c, -scale * s * stretch, 0], [scale * s, scale * c * stretch, 0], [0, 0, 1]])
    src = np.float32([[0, 0], [w, 0], [w, h], [0, h]])
    moved = cv2.perspectiveTransform(src.reshape(-1, 1, 2), affine @ centre).reshape(-1, 2)
    moved += rng.uniform(-0.003, 0.003, (4, 2)) * np.array([w, h])
    pad = rng.uniform(20, 90)
    moved -= moved.min(axis=0) - pad
    H = cv2.getPerspectiveTransform(src, np.float32(moved))
    size = (int(moved[:, 0].max() + pad), int(moved[:, 1].max() + pad))
    bed = tuple(int(v) for v in rng.uniform(180, 230, 3))
    out = cv2.warpPerspective(img, H, size, flags=cv2.INTER_LINEAR, borderValue=bed)
    sigma = rng.uniform(0.3, 1.1)
    out = cv2.GaussianBlur(out, (0, 0), sigma)
    noise = rng.normal(0, rng.uniform(2, 8), out.shape[:2] + (1,)).astype(np.int16)
    out = np.clip(out.astype(np.int16) + noise, 0, 255).astype(np.uint8)
    truth = cv2.perspectiveTransform(np.float64(corners).reshape(-1, 1, 2), H).reshape(-1, 2) + 0.5
    return out, truth, {"angle": math.degrees(angle), "scale": scale, "blur": sigma}


def make_scan(name, path_stem, seed, distort=True, colour=True):
    """Writes PATH_STEM.jpg and returns (path, truth corners NW NE SE SW, facts)."""
    rng = np.random.default_rng(seed)
    img, corners, facts = draw_page(name, rng, colour)
    out, truth, how = scan_page(img, corners, rng, distort)
    quality = int(rng.integers(60, 93)) if distort else 95
    path = path_stem + ".jpg"
    cv2.imwrite(path, out, [cv2.IMWRITE_JPEG_QUALITY, quality])
    facts.update(how)
    facts["quality"] = quality
    return path, truth, facts


if __name__ == "__main__":
    # scanmaker.py NAME OUTSTEM [SEED] [--flat]: writes the scan, prints its truth as JSON.
    name, stem = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 0
    path, truth, facts = make_scan(name, stem, seed, distort="--flat" not in sys.argv)
    print(json.dumps({"path": path, "corners": truth.tolist(), **facts}))
