#!/usr/bin/python3
"""The page's benchmark for large selections and a slow start, in headless
Chromium. Not a test: figures only.

  bench/web/large.py <build folder>      (after building the site and sheetpick-cli)

1. The longest task (Long Tasks API) while Chukotka (Natural Earth's, split at
   180 degrees) is dropped at the seven default scales, then 1:5 000 and
   1:2 000 ticked (about two million sheets), sheets shown as issued, the
   list scrolled to its end and another scale chosen; beside sheetpick-cli
   choosing the same sheets (native, the bare job).
2. Cold start (empty cache) on emulated networks (DevTools' Fast 4G and
   Slow 4G): until the grid and the search work, and until Natural Earth is
   drawn, served by sheetpick-web (compressed files) and by a plain static
   server of the same folder (no compression).
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

NATURAL_EARTH = "/usr/share/qgis/resources/data/world_map.gpkg"
FLAGS = ("--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
         "--disable-component-update --disable-sync --window-size=1400,900").split()
if hasattr(os, "geteuid") and os.geteuid() == 0:
    FLAGS.append("--no-sandbox")
# DevTools' presets: latency in ms, throughput in bytes a second.
NETWORKS = {"Fast 4G": (165, 9e6 / 8 * 0.9, 1.5e6 / 8 * 0.9),
            "Slow 4G": (562.5, 1.6e6 / 8 * 0.9, 0.75e6 / 8 * 0.9)}
OBSERVER = """
window.longTasks = [];
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) window.longTasks.push([e.startTime, e.duration]);
}).observe({type: 'longtask', buffered: true});
"""


def browser():
    options = webdriver.ChromeOptions()
    profile = tempfile.mkdtemp(prefix="sheetpick-bench-chromium-")
    for flag in FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    driver.set_script_timeout(600)
    return driver, profile


def wait(driver, script, seconds=600):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if driver.execute_script(script):
            return
        time.sleep(0.05)
    raise SystemExit("timed out: " + script)


def settled(driver):
    driver.execute_async_script(
        "window.sheetpick.selection.settled().then(arguments[arguments.length - 1])")


def longest_since(driver, mark):
    tasks = driver.execute_script("return window.longTasks.filter((t) => t[0] >= arguments[0])", mark)
    return max((d for _, d in tasks), default=0.0), len(tasks)


def now(driver):
    return driver.execute_script("return performance.now()")


def long_tasks(site, cli, chukotka):
    driver, profile = browser()
    text = open(chukotka, encoding="utf-8").read()
    rows = []
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": OBSERVER})
        driver.get(site + "?view=55.75,37.62,6")
        wait(driver, "return document.body.dataset.ready === 'true'")
        driver.execute_async_script("window.sheetpick.naturalLoaded.then(arguments[arguments.length - 1])")
        time.sleep(1)

        start_longest, start_tasks = longest_since(driver, 0)
        rows.append(("start (core, grid, base map)", 0, 0, start_longest, start_tasks))

        def step(name, script, *args, until=None):
            mark = now(driver)
            started = time.perf_counter()
            driver.execute_script(script, *args)
            if until:
                wait(driver, until)
            settled(driver)
            elapsed = (time.perf_counter() - started) * 1000
            longest, count = longest_since(driver, mark)
            counts = driver.execute_script("return window.sheetpick.selection.counts")
            rows.append((name, sum(counts), elapsed, longest, count))

        step("drop Chukotka, 7 scales", """
            const transfer = new DataTransfer();
            transfer.items.add(new File([arguments[0]], 'chukotka.geojson'));
            document.getElementById('drop').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));""", text,
             # The drop reads the file before it queues the choice: until its message.
             until="return document.getElementById('message').textContent.includes('chukotka')")
        tick = """for (const box of document.querySelectorAll('#scales input'))
                    if (arguments[0].includes(Number(box.value))) box.checked = true;
                  document.getElementById('scales').dispatchEvent(new Event('change'));"""
        step("tick 1:5 000", tick, [7])
        step("tick 1:2 000", tick, [8])
        step("as issued", "document.getElementById('issued').click()")
        step("single again", "document.getElementById('issued').click()")
        step("language", "document.getElementById('language').click()")
        mark = now(driver)
        for fraction in (0.25, 0.5, 0.75, 1.0):
            driver.execute_script("const l = document.querySelector('#chosen .sheet-list');"
                                  "l.scrollTop = (l.scrollHeight - l.clientHeight) * arguments[0];", fraction)
            time.sleep(0.3)
        longest, count = longest_since(driver, mark)
        rows.append(("scroll the 1:2 000 list", 0, 1200, longest, count))
        step("show 1:200 000 on the map",
             "document.querySelector(\"#chosen .scale-title[data-scale='2']\").click()")

    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    print("Long tasks (Long Tasks API, over 50 ms), Chromium headless 1400x900")
    print("%-28s %9s %9s %10s %6s" % ("step", "sheets", "step ms", "longest ms", "tasks"))
    for name, sheets, elapsed, longest, count in rows:
        print("%-28s %9d %9.0f %10.0f %6d" % (name, sheets, elapsed, longest, count))
    for scales in ("1M,500k,200k,100k,50k,25k,10k", "1M,500k,200k,100k,50k,25k,10k,5k,2k"):
        runs = []
        for _ in range(3):
            started = time.perf_counter()
            subprocess.run([cli, "--union", "--scale", scales, "--format", "csv", "--input-file", chukotka],
                           check=True, capture_output=True)
            runs.append((time.perf_counter() - started) * 1000)
        print("sheetpick-cli --union --scale %s --format csv (native, process start included): %.0f ms"
              % (scales, sorted(runs)[1]))


class Plain(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass


def cold_start(site, plain):
    print("\nCold start, empty cache: ms until the grid and the search work / until Natural Earth is drawn")
    print("%-10s %-28s %8s %8s %10s" % ("network", "server", "ready", "base map", "bytes"))
    for network, (latency, down, up) in NETWORKS.items():
        for server, address in (("sheetpick-web (compressed)", site), ("plain static server", plain)):
            driver, profile = browser()
            try:
                driver.execute_cdp_cmd("Network.enable", {})
                driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
                driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                    "offline": False, "latency": latency, "downloadThroughput": down,
                    "uploadThroughput": up})
                started = time.perf_counter()
                driver.get(address + "?view=55.75,37.62,6&tiles=http://127.0.0.1:9/{z}/{x}/{y}.png")
                wait(driver, "return document.body && document.body.dataset.ready === 'true'")
                ready = (time.perf_counter() - started) * 1000
                driver.execute_async_script(
                    "window.sheetpick.naturalLoaded.then(arguments[arguments.length - 1])")
                base = (time.perf_counter() - started) * 1000
                transferred = driver.execute_script(
                    "return performance.getEntriesByType('resource').reduce((a, e) => a + e.transferSize, 0)"
                    " + performance.getEntriesByType('navigation')[0].transferSize")
            finally:
                driver.quit()
                shutil.rmtree(profile, ignore_errors=True)
            print("%-10s %-28s %8.0f %8.0f %10d" % (network, server, ready, base, transferred))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    cli = os.path.join(build, "bin", "sheetpick-cli")
    work = tempfile.mkdtemp(prefix="sheetpick-bench-")
    chukotka = os.path.join(work, "chukotka.geojson")
    subprocess.run(["ogr2ogr", "-f", "GeoJSON", "-lco", "RFC7946=YES", "-select", "name", "-where",
                    "name = 'Chukchi Autonomous Okrug'", chukotka, NATURAL_EARTH, "states_provinces"],
                   check=True, capture_output=True)
    launcher = subprocess.Popen([os.path.join(build, "bin", "sheetpick-web")], stdout=subprocess.PIPE, text=True)
    plain = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Plain, directory=os.path.join(build, "web")))
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    try:
        site = launcher.stdout.readline().split(" ", 1)[1].strip()
        print("Chromium headless; one run of this build\n")
        long_tasks(site, cli, chukotka)
        cold_start(site, "http://127.0.0.1:%d/" % plain.server_address[1])
    finally:
        launcher.terminate()
        launcher.wait(timeout=10)
        plain.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
