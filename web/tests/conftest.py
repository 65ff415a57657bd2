"""Fixtures of the page's tests: the site served by sheetpick-web, a tile
server on 127.0.0.1 that hands out a generated PNG for every tile, headless
Chromium driven by Selenium, and sheetpick-cli for the answers to compare.

Environment (set by web/tests/CMakeLists.txt):
  SHEETPICK_WEB_LAUNCHER  the built sheetpick-web
  SHEETPICK_CLI           the built sheetpick-cli
  SHEETPICK_WEB_ARTIFACTS folder for screenshots and downloads
"""
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM_FLAGS = ("--headless --disable-gpu --disable-quic --no-first-run "
                  "--disable-background-networking --disable-component-update --disable-sync "
                  "--window-size=1400,900").split()
# Chromium will not start as root with its sandbox; users are not root.
if hasattr(os, "geteuid") and os.geteuid() == 0:
    CHROMIUM_FLAGS.append("--no-sandbox")
READY_SECONDS = 30


def png_tile(rgb):
    """A 256x256 PNG of one colour with a darker border, made by hand."""
    size = 256
    rows = b""
    for y in range(size):
        row = bytearray(b"\x00")
        for x in range(size):
            edge = x == 0 or y == 0
            row += bytes(c // 2 if edge else c for c in rgb)
        rows += bytes(row)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class TileServer(http.server.ThreadingHTTPServer):
    def __init__(self):
        self.tile = png_tile((214, 232, 206))
        self.requests = []
        super().__init__(("127.0.0.1", 0), TileHandler)


class TileHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.server.requests.append(self.path)
        parts = self.path.strip("/").split("/")
        if len(parts) != 3 or not parts[2].endswith(".png"):
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Access-Control-Allow-Origin", "*")  # as tile.openstreetmap.org
        self.send_header("Content-Length", str(len(self.server.tile)))
        self.end_headers()
        self.wfile.write(self.server.tile)

    def log_message(self, *args):
        pass


@pytest.fixture(scope="session")
def tiles():
    server = TileServer()
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield server
    server.shutdown()
    server.server_close()


@pytest.fixture(scope="session")
def site():
    """The address sheetpick-web prints, while it serves."""
    launcher = os.environ["SHEETPICK_WEB_LAUNCHER"]
    process = subprocess.Popen([launcher], stdout=subprocess.PIPE, text=True)
    try:
        line = process.stdout.readline()
        assert line.startswith("SheetPick: http://127.0.0.1:"), line
        yield line.split(" ", 1)[1].strip()
    finally:
        process.terminate()
        process.wait(timeout=10)


@pytest.fixture(scope="session")
def artifacts():
    folder = os.environ.get("SHEETPICK_WEB_ARTIFACTS") or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    return folder


@pytest.fixture(scope="session")
def downloads(artifacts):
    folder = os.path.join(artifacts, "downloads")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


@pytest.fixture(scope="session")
def browser(downloads):
    options = webdriver.ChromeOptions()
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    profile = tempfile.mkdtemp(prefix="sheetpick-chromium-")
    options.add_argument("--user-data-dir=" + profile)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


class Page:
    """The page in the browser, loaded with a view and the local tiles."""

    def __init__(self, browser, site, tiles):
        self.browser = browser
        self.site = site
        self.tiles = tiles

    def open(self, view=None, lang=None):
        query = ["tiles=http://127.0.0.1:%d/{z}/{x}/{y}.png" % self.tiles.server_address[1]]
        if view:
            query.append("view=%s,%s,%s" % view)
        if lang:
            query.append("lang=" + lang)
        self.browser.get(self.site + "?" + "&".join(query))
        deadline = time.time() + READY_SECONDS
        while time.time() < deadline:
            state = self.browser.execute_script("return document.body.dataset.ready")
            if state:
                assert state == "true", self.browser.find_element("id", "message").text
                return self
            time.sleep(0.1)
        raise AssertionError("the page did not start")

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def message(self):
        return self.browser.find_element("id", "message").text

    def screenshot(self, artifacts, name):
        path = os.path.join(artifacts, name + ".png")
        self.browser.save_screenshot(path)
        assert os.path.getsize(path) > 0
        return path

    def errors(self):
        """Severe messages on the console, other than tiles and the icon."""
        return [e for e in self.browser.get_log("browser")
                if e["level"] == "SEVERE" and "favicon" not in e["message"]]


@pytest.fixture
def page(browser, site, tiles):
    return Page(browser, site, tiles)


def run_cli(*args, check=True):
    result = subprocess.run([os.environ["SHEETPICK_CLI"], *args], capture_output=True, text=True)
    if check:
        assert result.returncode == 0, result.stderr
    return result


def cli_rows(*args):
    """sheetpick-cli's CSV rows as (scale, name, south, west, north, east)."""
    import csv
    import io
    out = run_cli("--format", "csv", *args).stdout
    return [(r["scale"], r["name"], *(float(r[k]) for k in ("south", "west", "north", "east")))
            for r in csv.DictReader(io.StringIO(out))]


def wait_for_file(folder, name, seconds=15):
    path = os.path.join(folder, name)
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            return path
        time.sleep(0.1)
    raise AssertionError("no download " + name)
