"""In the field: the page as an installable app that starts with no network
after the first visit (its own launcher, stopped mid-test, and the network
switched off), the position from an emulated Geolocation API with its
accuracy circle and the sheets the circle touches at every scale, a recorded
track's sheets, and tiles kept for offline use within the size set."""
import os
import subprocess
import time

import pytest

from conftest import READY_SECONDS


@pytest.fixture
def own_site():
    """A launcher of the test's own, that the test may stop."""
    process = subprocess.Popen([os.environ["SHEETPICK_WEB_LAUNCHER"]], stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    assert line.startswith("SheetPick: http://127.0.0.1:"), line
    yield line.split(" ", 1)[1].strip(), process
    process.terminate()
    process.wait(timeout=10)


def wait_ready(browser):
    deadline = time.time() + READY_SECONDS
    while time.time() < deadline:
        state = browser.execute_script("return document.body && document.body.dataset.ready")
        if state:
            assert state == "true", browser.find_element("id", "message").text
            return
        time.sleep(0.1)
    raise AssertionError("the page did not start")


def at(browser, lat, lon, accuracy):
    browser.execute_cdp_cmd("Emulation.setGeolocationOverride",
                            {"latitude": lat, "longitude": lon, "accuracy": accuracy})


def here(browser):
    """The sheets listed for the position, per scale key, once they are there."""
    deadline = time.time() + 10
    while time.time() < deadline:
        rows = browser.execute_script("""
            const scales = window.sheetpick.core.scales();
            return [...document.querySelectorAll('#here li')].map(
                (li) => [scales[Number(li.dataset.scale)].key, li.dataset.names.split('\\n')]);
        """)
        if rows:
            return dict(rows)
        time.sleep(0.1)
    raise AssertionError("no sheets for the position")


def async_js(browser, script):
    return browser.execute_async_script("const done = arguments[arguments.length - 1];" + script)


def test_the_app_works_offline_with_an_emulated_position(browser, tiles, own_site, artifacts):
    address, server = own_site
    browser.execute_cdp_cmd("Browser.grantPermissions",
                            {"origin": address.rstrip("/"), "permissions": ["geolocation"]})
    tile_url = "http://127.0.0.1:%d/{z}/{x}/{y}.png" % tiles.server_address[1]
    try:
        browser.get(address + "?view=56.0,37.62,12&tiles=" + tile_url)
        wait_ready(browser)
        manifest = async_js(browser, """
            fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()).then(done);""")
        assert manifest["name"] == "SheetPick" and manifest["display"] == "standalone"
        async_js(browser, "window.sheetpick.offline.ready.then(() => done())")
        # Tiles seen now are kept for later.
        browser.execute_script("window.sheetpick.map.setView([56.0, 37.62], 13, {animate: false})")
        kept = {}
        for _ in range(50):
            kept = async_js(browser, "window.sheetpick.offline.ask().then(done)")
            if kept["tiles"] > 0:
                break
            time.sleep(0.2)
        assert kept["tiles"] > 0 and 0 < kept["tileBytes"] <= 50 * 1048576, kept

        # No server and no network: the page starts from what it kept.
        server.terminate()
        server.wait(timeout=10)
        browser.execute_cdp_cmd("Network.enable", {})
        browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        browser.get(address + "?view=56.0,37.62,13&tiles=" + tile_url)
        wait_ready(browser)
        assert browser.execute_script("return window.sheetpick.grid.state().names.length") > 0
        assert browser.execute_script("return window.sheetpick.search('N-37')")["name"] == "N-37"
        shown = async_js(browser, """
            setTimeout(() => done([...document.querySelectorAll('.leaflet-tile-loaded')].length), 1500);""")
        assert shown > 0

        # Where am I: 110 m south of the edge of N-37 and O-37; a circle of
        # 300 m touches both, one of 20 m only N-37.
        at(browser, 55.999, 37.62, 300)
        browser.find_element("id", "locate").click()
        sheets = here(browser)
        assert sheets["1:1000000"] == ["N-37", "O-37"]
        assert {name[:4] for name in sheets["1:2000"]} == {"N-37", "O-37"}
        assert browser.execute_script("""
            const f = window.sheetpick.field;
            return [f.circle.getRadius(), window.sheetpick.map.getBounds().contains(f.marker.getLatLng())]""") == [300, True]
        page_shot = os.path.join(artifacts, "field-offline.png")
        browser.save_screenshot(page_shot)
        at(browser, 55.999, 37.62, 20)
        deadline = time.time() + 10
        while time.time() < deadline and here(browser)["1:1000000"] != ["N-37"]:
            time.sleep(0.1)
        assert here(browser)["1:1000000"] == ["N-37"]

        # A track recorded while walking east: its sheets chosen.
        browser.find_element("id", "record").click()
        for lon in (37.63, 37.66, 37.70):
            at(browser, 55.95, lon, 10)
            time.sleep(0.4)
        browser.find_element("id", "track-sheets").click()
        async_js(browser, "window.sheetpick.selection.settled().then(() => done())")
        assert "4" in browser.find_element("id", "field-status").text  # points
        counts = browser.execute_script("return window.sheetpick.selection.counts")
        assert counts[0] == 1 and sum(counts) > 7
    finally:
        browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        browser.execute_cdp_cmd("Emulation.clearGeolocationOverride", {})


def test_no_tiles_are_kept_with_a_size_of_nothing(browser, tiles, own_site):
    address, _ = own_site
    tile_url = "http://127.0.0.1:%d/{z}/{x}/{y}.png" % tiles.server_address[1]
    browser.get(address + "?view=50.0,30.0,10&tiles=" + tile_url)
    wait_ready(browser)
    async_js(browser, "window.sheetpick.offline.ready.then(() => done())")
    browser.execute_script("""const input = document.getElementById('tile-limit');
                              input.value = '0'; input.dispatchEvent(new Event('change'));""")
    kept = {}
    for _ in range(30):
        kept = async_js(browser, "window.sheetpick.offline.ask().then(done)")
        if kept["tileLimit"] == 0:
            break
        time.sleep(0.2)
    time.sleep(1)  # tiles still loading would be kept now, if any were
    kept = async_js(browser, "window.sheetpick.offline.ask().then(done)")
    assert kept["tileLimit"] == 0 and kept["tiles"] == 0, kept
