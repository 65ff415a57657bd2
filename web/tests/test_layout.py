"""The page on phones and tablets, by keyboard and for screen readers: the map
is never squeezed out, the panel opens under it, Tab reaches every control
(the file chooser too), the map shows its focus, and axe-core finds no
violation of WCAG 2.1 A and AA."""
import os

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

AXE = os.path.join(os.path.dirname(__file__), "..", "node_modules", "axe-core", "axe.min.js")


def emulate(page, width, height, mobile=True):
    page.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 2 if mobile else 1, "mobile": mobile})
    page.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile})


@pytest.fixture
def device(page):
    yield lambda width, height: emulate(page, width, height)
    page.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    page.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def sizes(page):
    return page.js("""
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const size = window.sheetpick.map.getSize();
        return {map: [box('map').width, box('map').height], leaflet: [size.x, size.y],
                panel: [box('panel').width, box('panel').height]};
    """)


@pytest.mark.parametrize("width,height", [(390, 844), (844, 390), (768, 1024), (1400, 900)])
def test_the_map_keeps_most_of_the_screen(page, device, artifacts, width, height):
    device(width, height)
    page.open((55.75, 37.62, 9))
    s = sizes(page)
    # Leaflet's own size is the element's: a search's fitBounds has a map to fit.
    assert s["leaflet"] == [round(s["map"][0]), round(s["map"][1])]
    assert s["map"][0] * s["map"][1] >= 0.5 * width * height, s
    page.screenshot(artifacts, "layout-%dx%d" % (width, height))
    if width > 900:
        assert page.js("return getComputedStyle(document.getElementById('panel-toggle')).display") == "none"
        return
    # Narrow: the panel opens by touch and the map shrinks but stays.
    toggle = page.browser.find_element("id", "panel-toggle")
    assert toggle.get_attribute("aria-expanded") == "false"
    assert not page.browser.find_element("id", "chosen").is_displayed()
    toggle.click()
    assert toggle.get_attribute("aria-expanded") == "true"
    assert page.browser.find_element("id", "chosen").is_displayed()
    s = sizes(page)
    assert s["map"][0] * s["map"][1] >= 0.4 * width * height, s
    assert s["leaflet"] == [round(s["map"][0]), round(s["map"][1])]
    found = page.js("return window.sheetpick.search('N-37-4-В')")
    assert found["name"] == "N-37-4-В"
    # The sheet fits in the map that is left.
    assert page.js("""const s = window.sheetpick;
                      return s.map.getBounds().contains(s.card.bounds())""")
    page.screenshot(artifacts, "layout-%dx%d-open" % (width, height))


def test_tab_reaches_the_file_chooser_and_the_map_shows_focus(page):
    page.open((55.75, 37.62, 9))
    reached = {}
    for _ in range(60):
        ActionChains(page.browser).send_keys(Keys.TAB).perform()
        focused = page.js("""
            const e = document.activeElement, style = getComputedStyle(e.id === 'file' ? e.parentNode : e);
            return [e.id || e.tagName, style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2];
        """)
        reached[focused[0]] = focused[1]
    # Each of these takes the focus and shows it (the drop zone for its chooser).
    for control in ("search-text", "file", "map", "draw-route", "download-list"):
        assert reached.get(control), (control, reached)


def run_axe(page):
    page.js(open(AXE, encoding="utf-8").read())
    return page.browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
           .then((r) => done(r.violations.map((v) => [v.id, v.nodes.map((n) => n.target.join(' '))])),
                 (e) => done([['axe failed', String(e)]]));
    """)


@pytest.mark.parametrize("lang", ["ru", "en"])
def test_axe_finds_no_violations(page, lang):
    page.open((55.75, 37.62, 9), lang=lang)
    page.js("window.sheetpick.search('55.75 37.62')")
    page.js("document.querySelector('details').open = true")
    assert run_axe(page) == []


def test_axe_on_a_phone_with_the_panel_open(page, device):
    device(390, 844)
    page.open((55.75, 37.62, 9))
    page.browser.find_element("id", "panel-toggle").click()
    assert run_axe(page) == []
