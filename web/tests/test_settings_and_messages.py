"""What the page says and keeps: a tile address it cannot use is refused when
set and a kept one never stops the page; the tool's hint for four bare
numbers; both languages throughout with their plural forms; the smaller
faults of searching, dropping and drawing."""
import json
import os
import re
import subprocess
import time

import pytest

from test_selection import drop

BAD_STYLE = "https://tiles.example.invalid/{style}/{z}/{x}/{y}.png"


@pytest.mark.parametrize("url,problem", [
    ("https://tile.openstreetmap.org/{z}/{x}/{y}.png", None),
    ("https://{s}.tile.example.org/{z}/{x}/{-y}{r}.png", None),
    (BAD_STYLE, "{style}"),
    ("https://tiles.example.org/{z}/{x}.png", "{y}"),
    ("javascript:alert(1)//{z}/{x}/{y}", "http"),
    ("tiles/{z}/{x}/{y}.png", "http"),
])
def test_tile_addresses_are_checked(page, url, problem):
    page.open(lang="en")
    said = page.js("return window.sheetpick.tileUrlProblem(arguments[0])", url)
    if problem is None:
        assert said is None
    else:
        assert problem in said


def grid_works(page):
    state = page.js("return window.sheetpick.grid.state()")
    return state and state["names"] and page.js("return window.sheetpick.search('N-37')")["name"] == "N-37"


def test_a_kept_tile_address_that_cannot_be_used_is_forgotten(page):
    page.open()
    page.js("localStorage.setItem('sheetpick.tiles', arguments[0])", BAD_STYLE)
    page.browser.get(page.site + "?lang=en")
    deadline = time.time() + 30
    while not page.js("return document.body.dataset.ready") and time.time() < deadline:
        time.sleep(0.1)
    assert page.js("return document.body.dataset.ready") == "true"
    assert "{style}" in page.message() and "forgotten" in page.message()
    assert page.js("return localStorage.getItem('sheetpick.tiles')") is None
    assert grid_works(page)


def test_a_tile_address_typed_is_refused_and_the_old_one_kept(page):
    page.open(lang="en")
    before = page.js("return document.getElementById('tile-url').value")
    page.js("""const input = document.getElementById('tile-url');
               input.value = arguments[0]; input.dispatchEvent(new Event('change'));""", BAD_STYLE)
    assert "{style}" in page.message()
    assert page.browser.find_element("id", "tile-url").get_attribute("aria-invalid") == "true"
    assert page.js("return localStorage.getItem('sheetpick.tiles')") != BAD_STYLE
    assert grid_works(page)
    # The tiles still come from the address before.
    tile = page.js("return document.querySelector('.leaflet-tile').src")
    assert tile.startswith(before.split("{")[0])


@pytest.mark.parametrize("typed,warned", [("55 45 37 37", True), ("55 45, 37 37", True),
                                          ("55.1 37.2 55.3 37.4", False), ("55 45.5 37 70", False)])
def test_four_bare_numbers_get_the_tool_s_hint(page, typed, warned):
    page.open(lang="en")
    found = page.js("return window.sheetpick.search(arguments[0])", typed)
    assert found and len(found["ends"]) == 2
    tool = subprocess.run([os.environ["SHEETPICK_CLI"]], input=typed + "\n", capture_output=True, text=True)
    hint = re.search(r"degrees and minutes are written (.*)", tool.stderr)
    assert bool(hint) == warned
    if warned:
        assert page.message().endswith("degrees and minutes are written " + hint.group(1).strip())
        assert "error" not in page.browser.find_element("id", "message").get_attribute("class")
    else:
        assert page.message() == ""


@pytest.mark.parametrize("count,ru,en", [(1, "1 лист", "1 sheet"), (2, "2 листа", "2 sheets"),
                                         (5, "5 листов", "5 sheets"), (21, "21 лист", "21 sheets"),
                                         (1017, "1 017 листов", "1,017 sheets")])
def test_plural_forms(page, count, ru, en):
    page.open()
    said = page.browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        import('./js/i18n.js').then((i18n) => {
            const ru = i18n.plural(arguments[0], 'sheets');
            document.getElementById('language').click();
            done([ru, i18n.plural(arguments[0], 'sheets')]);
        });
    """, count)
    assert [s.replace("\u00a0", " ") for s in said] == [ru, en]


def test_the_english_page_has_no_russian_but_the_mark_and_the_datum_note_switches(page):
    page.open(lang="en")
    page.js("window.sheetpick.search('55.75 37.62')")
    page.js("document.querySelector('details').open = true")
    text = page.browser.find_element("id", "panel").text
    assert "СК-42" not in text and "SK-42" in text
    assert "southern mark (Ю.П.)" in text
    note = page.browser.find_element("id", "datum-note").text
    assert note.startswith("Sheets are in SK-42")
    page.browser.find_element("id", "language").click()
    assert page.browser.find_element("id", "datum-note").text.startswith("Листы — в СК-42")


def test_a_name_like_text_gets_the_name_reader_s_message_and_a_failed_search_clears(page):
    page.open(lang="en")
    page.js("window.sheetpick.search('N-37-4-В')")
    assert page.browser.find_element("id", "card").is_displayed()
    assert page.js("return window.sheetpick.search('n37-004-v-a-4')") is None
    assert page.message() == page.js("return window.sheetpick.core.parseName('n37-004-v-a-4').error")
    assert not page.browser.find_element("id", "card").is_displayed()
    assert page.js("return window.sheetpick.card.bounds()") is None


def test_several_files_dropped_at_once_each_say_what_became_of_them(page):
    page.open((55.75, 37.62, 9), lang="en")
    page.js("""
        const transfer = new DataTransfer();
        transfer.items.add(new File(['{not json'], 'broken.geojson'));
        transfer.items.add(new File([arguments[0]], 'point.geojson'));
        document.getElementById('drop').dispatchEvent(
            new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    """, json.dumps({"type": "Point", "coordinates": [37.62, 55.75]}))
    deadline = time.time() + 15
    while "point.geojson" not in page.message() and time.time() < deadline:
        time.sleep(0.1)
    lines = page.message().splitlines()
    assert len(lines) == 2 and "broken.geojson" in lines[0] and lines[1] == "Read file point.geojson: 1 feature"


def test_escape_ends_the_drawing_and_an_area_short_of_vertices_says_so(page):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    page.open((55.75, 37.62, 11), lang="en")
    finish = page.browser.find_element("id", "draw-finish")
    page.browser.find_element("id", "draw-area").click()
    assert finish.is_displayed() and "Esc" in page.message()
    ActionChains(page.browser).move_to_element(page.browser.find_element("id", "map")).click().perform()
    finish.click()
    assert "needs more vertices (2)" in page.message() and finish.is_displayed()
    ActionChains(page.browser).send_keys(Keys.ESCAPE).perform()
    assert not finish.is_displayed() and page.message() == ""


def test_copy_keeps_its_button_s_words(page):
    page.open(lang="en")
    page.js("window.sheetpick.search('N-37-4-В')")
    button = page.browser.find_element("xpath", "//button[text()='Copy corners']")
    button.click()
    time.sleep(1.5)
    assert button.text == "Copy corners"


@pytest.mark.parametrize("view", ["1e308,1e308,5", "NaN,1,2", "91,37,5", "55,37,1e9"])
def test_a_view_off_the_map_starts_at_the_default(page, view):
    page.browser.get(page.site + "?view=" + view)
    deadline = time.time() + 30
    while not page.js("return document.body.dataset.ready") and time.time() < deadline:
        time.sleep(0.1)
    assert page.js("return document.body.dataset.ready") == "true"
    assert grid_works(page)
    # Only the default tiles, out of reach offline, fail to load.
    assert not [e for e in page.browser.get_log("browser")
                if e["level"] == "SEVERE" and e["source"] != "network"]


@pytest.mark.parametrize("lang,typed,said", [
    ("ru", "abc", "не удалось прочитать «abc» в «abc»"),
    ("en", "abc", 'cannot read "abc" in "abc"'),
    ("ru", "X-37", "ряд «X» — не буква от A до W"),
    ("en", "X-37", 'the row "X" is not a letter A to W'),
    ("ru", "95 37", "широта «95» (95°) вне -90..90"),
    ("ru", "48.85 2.35", "точка WGS 84 48.85 2.35 вне области действия всех пересчётов в Пулково 1942 (СК-42)"),
])
def test_the_core_s_messages_in_the_page_s_language(page, lang, typed, said):
    page.open(lang=lang)
    assert page.js("return window.sheetpick.search(arguments[0])", typed) is None
    assert page.message() == said


def test_a_dropped_file_s_error_in_russian(page):
    page.open()
    drop(page, "paris.geojson", json.dumps({"type": "Point", "coordinates": [2.35, 48.85]}))
    assert "вне области действия всех пересчётов" in page.message()


def test_zoomed_into_one_sheet_its_name_is_still_written(page):
    page.open((55.75, 37.62, 12), lang="en")
    page.js("window.sheetpick.grid.setScale('0')")  # N-37, far larger than the view
    state = page.js("return window.sheetpick.grid.state()")
    assert state["names"] == ["N-37"] and state["drawnNames"] == ["N-37"]
