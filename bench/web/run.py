#!/usr/bin/python3
"""Runs the page's benchmark (bench.html) in headless Chromium and prints its
figures, beside sheetpick-cli on the same 10 000-point track as the native
reference. Not a test: figures only.

  bench/web/run.py <build folder>      (after building the site and sheetpick-cli)
"""
import http.server
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
FLAGS = ("--headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
         "--disable-background-networking --disable-component-update --disable-sync "
         "--window-size=1920,1080").split()


def gpx_file(path, count=10000):
    """The same track as bench.js writes, for sheetpick-cli."""
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>')
        for i in range(count):
            lat = 55.0 + 1.5 * math.sin(i / 700) + i * 4e-5
            lon = 37.0 + 2.5 * math.cos(i / 1100) + i * 1e-4
            f.write('<trkpt lat="%.7f" lon="%.7f"/>' % (lat, lon))
        f.write("</trkseg></trk></gpx>\n")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    root = tempfile.mkdtemp(prefix="sheetpick-bench-")
    shutil.copytree(os.path.join(build, "web"), root, dirs_exist_ok=True)
    for name in ("bench.html", "bench.js"):
        shutil.copy(os.path.join(HERE, name), root)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          ".wasm": "application/wasm", ".js": "text/javascript"}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    profile = tempfile.mkdtemp(prefix="sheetpick-bench-chromium-")
    for flag in FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get("http://127.0.0.1:%d/bench.html" % server.server_address[1])
        deadline = time.time() + 300
        while time.time() < deadline and not driver.execute_script("return document.body.dataset.done"):
            time.sleep(0.5)
        result = driver.execute_script("return window.benchmark")
        version = driver.capabilities.get("browserVersion")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if not result:
        sys.exit("the benchmark did not finish")

    print("Chromium %s, headless, 1920x1080; medians of repeated runs, milliseconds" % version)
    print("%-16s %4s %5s %6s %8s %6s %6s %6s" % ("view", "zoom", "scale", "sheets", "compute", "draw", "total", "worst"))
    for g in result["grid"]:
        print("%-16s %4d %5d %6d %8.2f %6.2f %6.2f %6.2f" % (g["view"], g["zoom"], g["scale"], g["sheets"],
              g["computeMs"], g["drawMs"], g["totalMs"], g["worstMs"]))
    g = result["gpx"]
    print("GPX track of %d points: read %.1f, WGS 84 -> SK-42 %.1f, choice of 7 scales %.1f, total %.1f"
          % (g["points"], g["readMs"], g["shiftMs"], g["choiceMs"], g["totalMs"]))
    print("  sheets per scale:", g["sheetsPerScale"])
    print("  bare reading of the same file (DOMParser, trkpt attributes only): %.1f" % g["bareReadMs"])

    track = os.path.join(root, "track.gpx")
    gpx_file(track)
    cli = os.path.join(build, "bin", "sheetpick-cli")
    runs = []
    for _ in range(5):
        started = time.perf_counter()
        subprocess.run([cli, "--union", "--format", "json", "--input-file", track], check=True,
                       capture_output=True)
        runs.append((time.perf_counter() - started) * 1000)
    print("sheetpick-cli --union on the same track (native, GDAL and PROJ, process start included): %.1f ms"
          % sorted(runs)[len(runs) // 2])
    shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
