"""Files dropped on the page and routes drawn on it: the sheets listed per
scale equal sheetpick-cli's for the same file, and the three downloads open
with ogrinfo (GeoJSON, CSV) or equal the tool's --export byte for byte (the
list file, code page 1251)."""
import json
import math
import os
import subprocess
import time

import pytest

from conftest import run_cli, wait_for_file

SEVEN = ["1M", "500k", "200k", "100k", "50k", "25k", "10k"]


def gpx_track(points):
    body = "".join('<trkpt lat="%.7f" lon="%.7f"/>' % p for p in points)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gpx version="1.1" creator="sheetpick-tests" xmlns="http://www.topografix.com/GPX/1/1">'
            '<wpt lat="55.9" lon="37.1"><name>start</name></wpt>'
            '<trk><name>walk</name><trkseg>%s</trkseg></trk></gpx>\n' % body)


def walk(count):
    """A winding track of `count` points round Moscow."""
    return [(55.75 + 0.12 * math.sin(i / 40.0), 37.62 + 0.25 * math.cos(i / 57.0) + i * 1e-4)
            for i in range(count)]


KML_AREA = """<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>field</name>
<Polygon><outerBoundaryIs><LinearRing><coordinates>
49.00,55.70 49.30,55.72 49.35,55.90 49.05,55.88 49.00,55.70
</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>
49.10,55.78 49.20,55.78 49.20,55.83 49.10,55.83 49.10,55.78
</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark></Document></kml>
"""

GEOJSON_ACROSS_180 = json.dumps({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"name": "strait"},
     "geometry": {"type": "Polygon", "coordinates": [[[179.2, 65.1], [180.6, 65.2], [180.7, 66.4],
                                                      [179.6, 66.3], [179.2, 65.1]]]}},
    {"type": "Feature", "properties": {"name": "road"},
     "geometry": {"type": "LineString", "coordinates": [[177.5, 64.7], [179.9, 65.0], [-178.0, 65.3]]}}]})

FILES = [
    ("walk.gpx", gpx_track(walk(400)), SEVEN),
    ("field.kml", KML_AREA, SEVEN + ["5k"]),
    ("chukotka.geojson", GEOJSON_ACROSS_180, SEVEN),
]


def drop(page, name, text):
    """Drops a file on the drop zone as a user would (a DataTransfer)."""
    page.js("""
        const [name, text] = arguments;
        const transfer = new DataTransfer();
        transfer.items.add(new File([text], name));
        document.getElementById('drop').dispatchEvent(
            new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    """, name, text)
    deadline = time.time() + 15
    while time.time() < deadline:
        if name in page.message():
            return page.message()
        time.sleep(0.1)
    raise AssertionError("the file was not read: " + page.message())


def choose_scales(page, keys):
    page.js("""
        const keys = arguments[0];
        const scales = window.sheetpick.core.scales();
        for (const box of document.querySelectorAll('#scales input'))
            box.checked = keys.includes(scales[Number(box.value)].key);
        document.getElementById('scales').dispatchEvent(new Event('change'));
    """, [scale_key(k) for k in keys])


def scale_key(short):
    return {"1M": "1:1000000", "500k": "1:500000", "200k": "1:200000", "100k": "1:100000",
            "50k": "1:50000", "25k": "1:25000", "10k": "1:10000", "5k": "1:5000",
            "2k": "1:2000"}[short]


def page_sheets(page):
    """The names per chosen scale, once the choice (made in its worker) is done."""
    return page.browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const s = window.sheetpick.selection;
        s.settled().then(async () => {
            const out = [];
            for (const scale of s.chosenScales())
                out.push([window.sheetpick.core.scales()[scale].key, (await s.sheetsOf(scale)).names]);
            done(out);
        });
    """)


def cli_sheets(path, scales):
    import csv
    import io
    out = run_cli("--union", "--south-mark", "--scale", ",".join(scales), "--format", "csv",
                  "--input-file", path).stdout
    listed = {}
    for row in csv.DictReader(io.StringIO(out)):
        listed.setdefault(row["scale"], []).append(row["name"])
    return [[scale_key(k), listed.get(scale_key(k), [])] for k in scales]


@pytest.mark.parametrize("name,text,scales", FILES, ids=[f[0] for f in FILES])
def test_dropped_file_gives_the_cli_sheets(page, artifacts, tmp_path, name, text, scales):
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    page.open((55.75, 37.62, 9))
    choose_scales(page, scales)
    message = drop(page, name, text)
    assert "error" not in page.browser.find_element("id", "message").get_attribute("class"), message
    mine = page_sheets(page)
    assert mine == cli_sheets(str(path), scales)
    assert all(names for _, names in mine)
    # What was dropped is drawn as the core takes it: a road across 180
    # degrees the short way, not round the world, its sheets beside it, and
    # the view fits it.
    widths = page.js("""
        const s = window.sheetpick.selection, width = (b) => b.getEast() - b.getWest();
        const widths = [];
        s.layers.eachLayer((layer) => {
            if (layer instanceof L.Polyline) widths.push(width(layer.getBounds()));
        });
        return [widths, width(s.layers.getBounds().extend(s.highlight.getBounds()))];
    """)
    assert widths[0] and max(widths[0]) < 10 and widths[1] < 10, widths
    assert page.js("return window.sheetpick.map.getZoom()") >= 5
    page.screenshot(artifacts, "dropped-" + name.replace(".", "-"))
    assert not page.errors()


def test_downloads_open_with_ogr_and_the_list_equals_the_cli_export(page, downloads, tmp_path):
    track = tmp_path / "walk.gpx"
    track.write_text(gpx_track(walk(400)), encoding="utf-8")
    page.open((55.75, 37.62, 9))
    drop(page, "walk.gpx", track.read_text(encoding="utf-8"))
    count = sum(len(names) for _, names in page_sheets(page))
    for name in ("sheets.geojson", "sheets.csv", "sheets.txt"):
        if os.path.exists(os.path.join(downloads, name)):
            os.remove(os.path.join(downloads, name))
    for button in ("download-geojson", "download-csv", "download-list"):
        page.browser.find_element("id", button).click()

    for name in ("sheets.geojson", "sheets.csv"):
        path = wait_for_file(downloads, name)
        info = subprocess.run(["ogrinfo", "-ro", "-so", "-al", path], capture_output=True,
                              text=True, check=True).stdout
        assert "Feature Count: %d" % count in info, info
        assert "name: String" in info
    features = json.load(open(os.path.join(downloads, "sheets.geojson"), encoding="utf-8"))["features"]
    assert {"N-37", "N-37-4-В-б-3"} <= {f["properties"]["name"] for f in features}

    export = tmp_path / "export.txt"
    run_cli("--union", "--south-mark", "--export", str(export), "--input-file", str(track))
    listed = open(wait_for_file(downloads, "sheets.txt"), "rb").read()
    assert listed == export.read_bytes()
    assert "N-37-4-В-б-3".encode("cp1251") in listed


def test_drawn_route_and_area_choose_sheets(page, artifacts):
    """A route and an area drawn with the mouse: their sheets are those of the
    same shapes given to the core directly."""
    from selenium.webdriver.common.action_chains import ActionChains
    page.open((55.75, 37.62, 11))
    choose_scales(page, ["100k", "10k"])
    page.browser.find_element("id", "draw-area").click()
    map_element = page.browser.find_element("id", "map")
    size = map_element.size
    for dx, dy in [(-200, -150), (150, -120), (180, 160), (-160, 140)]:
        ActionChains(page.browser).move_to_element_with_offset(map_element, dx, dy).click().perform()
        time.sleep(0.15)  # apart, not a double click
    page.browser.find_element("id", "draw-finish").click()
    mine = page_sheets(page)
    again = page.js("""
        const s = window.sheetpick.selection, core = window.sheetpick.core;
        const check = new core.Selection(s.scaleMask(), false, false);
        check.addArea(s.items[0].rings.map((r) => Float64Array.from(r)));
        const out = s.chosenScales().map((scale) => [core.scales()[scale].key, check.sheets(scale, false, true).names.split('\\n')]);
        check.delete();
        return out;
    """)
    assert mine == again and all(names for _, names in mine)
    assert size["width"] > 400
    page.screenshot(artifacts, "drawn-area")


def test_bad_files_are_reported_and_the_page_goes_on(page):
    page.open()
    for name, text in [("broken.gpx", "<gpx><trk>"), ("broken.geojson", "{not json"),
                       ("paris.geojson", json.dumps({"type": "Point", "coordinates": [2.35, 48.85]})),
                       ("empty.kml", "")]:
        drop(page, name, text)
        assert "error" in page.browser.find_element("id", "message").get_attribute("class"), name
    drop(page, "walk.gpx", gpx_track(walk(20)))
    assert page_sheets(page)[0][1] == ["N-37"]
