"""The grid the page draws for a view: its names and edges are those
sheetpick-cli gives for the same box (the core answering through another
front end), across the 180th meridian, south of the equator and near the
pole; a screenshot of each view is kept."""
import pytest

from conftest import cli_rows

# name, (latitude, longitude, zoom), names that must be drawn
VIEWS = [
    ("moscow", (55.75, 37.62, 9), ["N-37-4", "N-37-5"]),
    ("chukotka-180", (65.5, 180.0, 6), ["Q-60", "Q-1"]),
    ("south-madagascar", (-19.0, 47.0, 8), ["E-38-XXI (Ю.П.)"]),
    ("franz-josef-land", (81.0, 55.0, 5), ["U-40"]),
    ("near-the-pole", (84.0, 100.0, 6), ["V-46", "V-47"]),
    ("moscow-10k", (55.77, 37.62, 12), ["N-37-4-В-б-3"]),
    ("moscow-2k", (55.77, 37.62, 15), ["N-37-4-(181-а)"]),
]

TOLERANCE_DEGREES = 1e-8


@pytest.mark.parametrize("name,view,expected", VIEWS, ids=[v[0] for v in VIEWS])
def test_grid_equals_the_core_through_the_cli(page, artifacts, name, view, expected):
    page.open(view)
    state = page.js("return window.sheetpick.grid.state()")
    scales = page.js("return window.sheetpick.core.scales()")
    assert not state["tooMany"] and state["error"] is None
    assert state["names"], "no grid drawn"

    box = state["box"]
    key = scales[state["scale"]]["key"]
    rows = cli_rows("--arcsec", "--union", "--south-mark", "--scale", key, "--bbox",
                    repr(box["south"]), repr(box["west"]), repr(box["north"]), repr(box["east"]))
    page_rows = []
    for i, sheet_name in enumerate(state["names"]):
        south, west, north, east = (v / 3600 for v in state["bounds"][4 * i:4 * i + 4])
        page_rows.append((key, sheet_name, south, west, min(north, 90.0), east))
    assert [r[1] for r in page_rows] == [r[1] for r in rows]
    for mine, theirs in zip(page_rows, rows):
        assert all(abs(a - b) <= TOLERANCE_DEGREES for a, b in zip(mine[2:], theirs[2:])), (mine, theirs)

    for sheet_name in expected:
        assert sheet_name in state["drawnNames"], (sheet_name, state["drawnNames"])
    page.screenshot(artifacts, "grid-" + name)
    assert not page.errors()


def test_grid_across_180_is_drawn_in_place(page):
    """Zone 60 lies west of zone 1 on the screen when the view is centred on
    the 180th meridian: each sheet is drawn on the copy of the world in view."""
    page.open((65.5, 180.0, 6))
    state = page.js("return window.sheetpick.grid.state()")
    x = {}
    for i, sheet_name in enumerate(state["names"]):
        corners = state["screen"][i]
        x[sheet_name] = (corners[0] + corners[2]) / 2
    assert x["Q-60"] < x["Q-1"]
    assert x["Q-1"] - x["Q-60"] < 600  # neighbours, not a world apart


def test_grid_scale_can_be_chosen_and_refuses_too_many_sheets(page):
    page.open((55.75, 37.62, 9))
    auto = page.js("return window.sheetpick.grid.state().scale")
    page.js("window.sheetpick.grid.setScale('0')")
    assert page.js("return window.sheetpick.grid.state().scale") == 0
    assert auto != 0
    page.js("window.sheetpick.map.setZoom(4, {animate: false}); window.sheetpick.grid.setScale('8')")
    state = page.js("return window.sheetpick.grid.state()")
    assert state["tooMany"] and state["names"] == []
    assert page.browser.find_element("id", "grid-status").text


def test_a_click_on_the_map_opens_the_card_of_the_sheet_there(page):
    """The sheet under the cursor, at the grid's scale, is the one
    sheetpick-cli --from EPSG:4326 gives for that WGS 84 position."""
    from selenium.webdriver.common.action_chains import ActionChains
    page.open((55.77, 37.62, 12))
    map_element = page.browser.find_element("id", "map")
    ActionChains(page.browser).move_to_element_with_offset(map_element, 40, -30).click().perform()
    name = page.browser.find_element("id", "card-name").text
    lat, lon = page.js("""
        const size = window.sheetpick.map.getSize();
        const p = window.sheetpick.map.containerPointToLatLng([size.x / 2 + 40, size.y / 2 - 30]);
        return [p.lat, p.lng];""")
    rows = cli_rows("--from", "EPSG:4326", "--scale", "10k", "%r %r" % (lat, lon))
    assert [name] == [r[1] for r in rows]
