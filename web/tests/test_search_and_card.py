"""Search by name and by coordinates, and the sheet's card: the page's
answers equal sheetpick-cli's (names, edges, neighbours, parents, children),
its WGS 84 positions equal PROJ's cs2cs and pick the sheets sheetpick-cli
picks with --from EPSG:4326, and its Gauss-Kruger corners equal cs2cs's."""
import subprocess

import pytest

from conftest import cli_rows, run_cli

ALL_SCALES = "1M,500k,200k,100k,50k,25k,10k,5k,2k"

# As typed, and the name the core gives it (with the southern mark).
NAMES = [
    ("n-37-4-в-а-4", "N-37-4-В-а-4"),
    ("М–38-ii", "M-38-II"),
    ("N-37-4-(256-и)", "N-37-4-(256-и)"),
    ("A-37-133 (ЮП)", "A-37-133 (Ю.П.)"),
    ("P-47, 48", "P-47"),
]


@pytest.mark.parametrize("typed,name", NAMES)
def test_search_by_name_opens_the_card_of_that_sheet(page, typed, name):
    page.open()
    info = page.js("return window.sheetpick.search(arguments[0])", typed)
    assert info and info["markedName"] == name
    shown = page.browser.find_element("id", "card-name").text
    assert shown == name
    (row,) = [r for r in cli_rows("--south-mark", "--bounds", typed)]
    b = info["bounds"]
    edges = (b["south"] / 3600, b["west"] / 3600, b["north"] / 3600, b["east"] / 3600)
    if "," in typed:  # a joined name: the card shows its first sheet, and the joined name
        assert page.browser.find_element("id", "card-issued").text == row[1]
        assert edges[:3] == pytest.approx(row[2:5], abs=1e-8)
    else:
        assert row[1] == name
        assert edges == pytest.approx(row[2:], abs=1e-8)


def test_card_links_equal_the_cli(page):
    page.open()
    info = page.js("return window.sheetpick.search('A-37-133 (Ю.П.)')")
    sheet = info["sheet"]
    core = "window.sheetpick.core"
    neighbours = page.js(f"return {core}.names({core}.neighbours(arguments[0]), true)", sheet)
    assert neighbours == [r[1] for r in cli_rows("--south-mark", "--neighbours", "A-37-133 (Ю.П.)")]
    children = page.js(f"return {core}.names({core}.children(arguments[0], 4), true)", sheet)
    assert children == [r[1] for r in cli_rows("--south-mark", "--scale", "50k", "--children",
                                               "A-37-133 (Ю.П.)")]
    parents = page.js(f"return {core}.names(arguments[0], true)", info["parents"])
    assert parents == [r[1] for r in cli_rows("--south-mark", "--scale", "1M,500k,200k",
                                              "--parent", "A-37-133 (Ю.П.)")]
    links = [a.text for a in page.browser.find_elements("css selector", "#card a.sheet-link")]
    assert set(neighbours) | set(children) | set(parents) == set(links)
    # A link opens that sheet's card.
    page.browser.find_elements("css selector", "#card a.sheet-link")[0].click()
    assert page.browser.find_element("id", "card-name").text == parents[0]


def cs2cs(source, target, lines):
    out = subprocess.run(["cs2cs", "-d", "10", source, target], input="".join(lines),
                         capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]


@pytest.mark.parametrize("name,zone_epsg", [("N-37-4-В-а-4", "EPSG:28407"),
                                            ("Q-1-13", "EPSG:28431"),
                                            ("P-60-XXXVI", "EPSG:28430")])
def test_gauss_kruger_corners_equal_proj(page, name, zone_epsg):
    page.open()
    info = page.js("return window.sheetpick.search(arguments[0])", name)
    corners = info["corners"]
    expected = cs2cs("EPSG:4284", zone_epsg,
                     ["%r %r\n" % (c["lat"] / 3600, c["lon"] / 3600) for c in corners])
    for corner, (x, y) in zip(corners, expected):
        assert corner["x"] == pytest.approx(x, abs=1e-3)
        assert corner["y"] == pytest.approx(y, abs=1e-3)
    rows = page.browser.find_elements("css selector", "#card table.corners tr")
    assert len(rows) == 5


# WGS 84 points: Moscow, Latvia, Azerbaijan, Chukotka east of 180 degrees,
# Kamchatka, near a 1:2 000 edge in Moscow.
WGS84_POINTS = [(55.77, 37.624), (56.95, 24.1), (40.4, 49.9), (66.0, -172.0),
                (53.0, 158.65), (55.7638, 37.6250)]


@pytest.mark.parametrize("lat,lon", WGS84_POINTS)
def test_typed_wgs84_agrees_with_proj_and_the_cli(page, lat, lon):
    page.open()
    found = page.js("return window.sheetpick.search(arguments[0])", "%r %r" % (lat, lon))
    assert found, page.message()
    ((plat, plon),) = cs2cs("EPSG:4326", "EPSG:4284", ["%r %r\n" % (lat, lon)])
    assert found["lat"] / 3600 == pytest.approx(plat, abs=1e-9)
    assert found["lon"] / 3600 == pytest.approx(plon, abs=1e-9)
    rows = cli_rows("--from", "EPSG:4326", "--scale", ALL_SCALES, "%r %r" % (lat, lon))
    assert found["names"] == [r[1] for r in rows]


def test_typed_wgs84_outside_every_transformation_is_refused_as_by_the_cli(page):
    page.open(lang="en")  # the core's words as the tool writes them
    assert page.js("return window.sheetpick.search('48.85 2.35')") is None
    assert "outside the area of use" in page.message()
    assert run_cli("--from", "EPSG:4326", "48.85 2.35", check=False).returncode == 1


# Coordinates in forms the core's reader knows, taken as SK-42.
TYPED = ["55°45'30\"N 37°37'E", "N55.75 E37.62", "+554530+0373700/", "55:45:30 37:37:00",
         "55°45′30″ с.ш. 37°37' в.д.", "-33.9 18.4", "89.9999 100"]


@pytest.mark.parametrize("typed", TYPED)
def test_typed_sk42_gives_the_cli_sheets(page, typed):
    page.open()
    page.browser.find_element("css selector", "#datum option[value=sk42]").click()
    found = page.js("return window.sheetpick.search(arguments[0])", typed)
    assert found, page.message()
    rows = cli_rows("--south-mark", "--scale", ALL_SCALES, typed)
    assert found["names"] == [r[1] for r in rows]


# Segments typed as two points, and the far end alone: the page picks the
# sheets sheetpick-cli picks for the same line at every scale (SK-42 as
# typed, WGS 84 through --from EPSG:4326, great circles with --sphere), which
# hold the far end's too.
SEGMENTS = [
    ("sk42", False, "55.5 37.5 55.62 37.71", "55.62 37.71"),
    ("sk42", False, "55°30'N 37°30'E 55°33'N 37°36'E", "55°33'N 37°36'E"),
    ("sk42", False, "55 36 55.05 36", "55.05 36"),  # along the edge of two 1:1 000 000 sheets
    ("sk42", False, "65.5 179.8 65.52 -179.9", "65.52 -179.9"),  # across 180 degrees
    ("sk42", False, "-33.9 18.4 -33.95 18.5", "-33.95 18.5"),
    ("sk42", True, "60 30 60.2 31", "60.2 31"),
    ("wgs84", False, "55.77 37.624 55.79 37.66", "55.79 37.66"),
]


@pytest.mark.parametrize("datum,sphere,typed,far", SEGMENTS)
def test_typed_segment_gives_the_cli_sheets(page, datum, sphere, typed, far):
    page.open()
    page.browser.find_element("css selector", "#datum option[value=%s]" % datum).click()
    if sphere:
        page.browser.find_element("id", "sphere").click()
    found = page.js("return window.sheetpick.search(arguments[0])", typed)
    assert found, page.message()
    assert len(found["ends"]) == 2
    options = ["--south-mark", "--scale", ALL_SCALES]
    options += ["--from", "EPSG:4326"] if datum == "wgs84" else []
    rows = cli_rows(*options, *(["--sphere"] if sphere else []), typed)
    assert found["names"] == [r[1] for r in rows]
    assert {r[1] for r in cli_rows(*options, far)} < set(found["names"])
    assert page.browser.find_element("css selector", "#point-sheets h3").text.count("—") == 1
    assert not page.errors()


BAD = ["", "   ", "55", "N-99", "555 37", "1e400 1", "55,75 37,62", "\u0000\u0007", "x" * 5000,
       "Z-1-1-1-1-1-1-1-1-1-1"]


def test_bad_input_gives_a_message_and_the_page_goes_on(page):
    page.open()
    for text in BAD:
        page.js("window.sheetpick.search(arguments[0])", text)
        if text.strip():
            assert page.message(), text
    assert page.js("return window.sheetpick.search('N-37')")["markedName"] == "N-37"
    assert not page.errors()


def test_english_on_request(page, artifacts):
    page.open((55.77, 37.62, 12), lang="en")
    page.js("window.sheetpick.search('N-37-4-В')")
    assert page.browser.find_element("css selector", "#search button").text == "Find"
    page.screenshot(artifacts, "card-english")
    page.browser.find_element("id", "language").click()
    assert page.browser.find_element("css selector", "#search button").text == "Найти"


REFUSED = ["95 37", "55.123456789123 400.5", "1e400 1", "-0.000001 370.25", "55 N 37",
           "12.3456789012345678 -360.000000001", "10 -360.000000001", "-90.0000001 5"]


@pytest.mark.parametrize("line", REFUSED)
def test_refused_coordinates_say_what_the_cli_says(page, line):
    """The reader's messages, numbers written by the core in the browser as
    in the tool (the browser's build formats doubles without charconv)."""
    page.open()
    mine = page.js("return window.sheetpick.core.readRequest(arguments[0], false).error", line)
    out = run_cli(line, check=False)
    assert out.returncode == 1
    theirs = out.stdout.splitlines()[0] if out.stdout.strip() else out.stderr.splitlines()[0]
    assert theirs == 'ERROR: line 1: "%s": %s' % (line, mine)


BEGINS = [("N-37", True), ("n-37-4", True), ("N\u201337", True), ("N\u221237", True),
          ("\u041d-37", True), ("48", False), ("\u0411", False), ("-37", False), ("N37", False),
          ("", False)]


def test_the_core_says_which_words_begin_a_name(page):
    """The core's rule for a word that starts a sheet's name (a joined name's
    later parts do not), as the tool reads lists of names."""
    page.open()
    words = [w for w, _ in BEGINS]
    got = page.js("return arguments[0].map(w => window.sheetpick.core.beginsName(w))", words)
    assert got == [b for _, b in BEGINS]
