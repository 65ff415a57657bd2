"""Large selections and shapes split at the 180th meridian: Chukotka as
Natural Earth and RFC 7946 write it (in parts either side of 180 degrees).
Counts per scale at once and equal to sheetpick-cli's, even with 1:2 000
ticked (about two million sheets); the names in a list that draws only what
is in sight; an area past the tool's limit refused with the tool's message;
the shape, its sheets and the view on the 180th meridian, not round the world."""
import json
import os
import re
import subprocess
import time

import pytest

from conftest import run_cli
from test_selection import choose_scales, drop, scale_key

NATURAL_EARTH = "/usr/share/qgis/resources/data/world_map.gpkg"
ALL = ["1M", "500k", "200k", "100k", "50k", "25k", "10k", "5k", "2k"]


@pytest.fixture(scope="module")
def chukotka(tmp_path_factory):
    path = tmp_path_factory.mktemp("chukotka") / "chukotka.geojson"
    subprocess.run(["ogr2ogr", "-f", "GeoJSON", "-lco", "RFC7946=YES", "-select", "name",
                    "-where", "name = 'Chukchi Autonomous Okrug'", str(path), NATURAL_EARTH,
                    "states_provinces"], check=True, capture_output=True)
    text = path.read_text(encoding="utf-8")
    longitudes = [p[0] for part in json.loads(text)["features"][0]["geometry"]["coordinates"]
                  for ring in part for p in ring]
    assert min(longitudes) < -170 and max(longitudes) > 170  # split at 180 degrees
    return path, text


def cli_counts(path, scales):
    counts = {}
    out = run_cli("--union", "--scale", ",".join(scales), "--format", "csv", "--input-file", str(path)).stdout
    for line in out.splitlines()[1:]:
        scale = line.split(",", 1)[0]
        counts[scale] = counts.get(scale, 0) + 1
    return [counts.get(scale_key(s), 0) for s in scales]


def shown_counts(page):
    page.browser.execute_async_script(
        "window.sheetpick.selection.settled().then(arguments[arguments.length - 1])")
    return page.js("""
        return [...document.querySelectorAll('#chosen .scale-title')].map((b) => b.textContent);
    """)


def count_of(title):
    return int(re.sub(r"\D", "", title.rsplit(":", 1)[1]))


def test_chukotka_at_every_scale_counts_at_once_and_lists_what_is_in_sight(page, artifacts, chukotka):
    path, text = chukotka
    page.open((55.75, 37.62, 6))
    choose_scales(page, ALL)
    message = drop(page, "chukotka.geojson", text)
    assert "error" not in page.browser.find_element("id", "message").get_attribute("class"), message
    titles = shown_counts(page)
    assert [count_of(t) for t in titles] == cli_counts(path, ALL)
    assert count_of(titles[-1]) > 1_900_000
    # The 1:2 000 list holds a few dozen rows, whatever its length, and
    # scrolling to its end shows its last names.
    rows = page.js("return document.querySelectorAll('#chosen .sheet-row').length")
    assert 0 < rows < 60
    last_cli = run_cli("--union", "--scale", "2k", "--format", "csv", "--input-file", str(path)).stdout
    expected = last_cli.splitlines()[-1].split(",")[1]
    page.js("const l = document.querySelector('#chosen .sheet-list'); l.scrollTop = l.scrollHeight;")
    deadline = time.time() + 10
    last = []
    while time.time() < deadline:
        last = page.js("return window.sheetpick.selection.list.visible()")
        if last and last[-1] == expected:
            break
        time.sleep(0.1)
    assert last[-1] == expected
    assert "3" in page.browser.find_element("css selector", "#chosen .note").text  # not drawn: too many
    # A coarser scale chosen: its sheets drawn beside the shape, the view on 180 degrees.
    page.browser.find_element("css selector", "#chosen .scale-title[data-scale='2']").click()
    page.browser.execute_async_script(
        "window.sheetpick.selection.settled().then(arguments[arguments.length - 1])")
    view = page.js("""
        const s = window.sheetpick.selection, b = s.layers.getBounds(), h = s.highlight.getBounds();
        const c = window.sheetpick.map.getBounds();
        return {shape: [b.getWest(), b.getEast()], sheets: [h.getWest(), h.getEast()],
                view: [c.getWest(), c.getEast()], drawn: s.highlight.getLayers().length};
    """)
    assert view["drawn"] == 285
    for key in ("shape", "sheets", "view"):
        west, east = view[key]
        assert west < 180 < east and east - west < 60, (key, view)
    page.screenshot(artifacts, "chukotka")
    assert not page.errors()


def base_map_reach(page):
    return page.browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        window.sheetpick.naturalLoaded.then(() => setTimeout(() => {
            let east = -Infinity, west = Infinity;
            window.sheetpick.map.eachLayer((layer) => {
                if (layer instanceof L.Polygon) {
                    const b = layer.getBounds();
                    east = Math.max(east, b.getEast()); west = Math.min(west, b.getWest());
                }
            });
            done([west, east]);
        }, 1500));
    """)


def test_the_base_map_lies_on_both_sides_of_180_degrees(page):
    page.open((65.0, 180.0, 4))
    assert base_map_reach(page)[1] > 500  # the land east of 180 degrees, a turn on
    page.js("window.sheetpick.map.setView([65, -180], 4, {animate: false})")
    assert base_map_reach(page)[0] < -500


def test_an_area_past_the_limit_is_refused_with_the_tool_s_message(page, tmp_path):
    area = {"type": "Polygon", "coordinates": [[[30, 45], [80, 45], [80, 70], [30, 70], [30, 45]]]}
    path = tmp_path / "wide.geojson"
    path.write_text(json.dumps(area))
    tool = run_cli("--scale", "2k", "--input-file", str(path), check=False)
    assert tool.returncode != 0
    # The core's refusal, less the tool's own way out (--force).
    why = re.search(r"the request chooses .*? cut the input into parts", tool.stdout + tool.stderr).group(0)
    page.open((55.75, 37.62, 6), lang="en")  # the core's words as the tool writes them
    choose_scales(page, ["2k"])
    drop(page, "wide.geojson", json.dumps(area))
    assert why in page.message()
    assert "error" in page.browser.find_element("id", "message").get_attribute("class")
    assert shown_counts(page) == []
