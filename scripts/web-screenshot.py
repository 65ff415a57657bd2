#!/usr/bin/python3
"""Takes the pictures of the web page in docs/ with headless Chromium: the
site served by the built sheetpick-web, Natural Earth as the base map (no
tiles); on a wide screen a winding track dropped as a GPX file and the card
of one of its sheets (sheetpick-web.png), on a phone (390x844) where it
stands, with the accuracy circle and its sheets (sheetpick-web-phone.png).
Run after building: scripts/web-screenshot.py [build folder]."""
import math
import os
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FLAGS = ("--headless --disable-gpu --disable-quic --no-first-run "
         "--disable-background-networking --disable-component-update --disable-sync "
         "--window-size=1400,860").split()
if hasattr(os, "geteuid") and os.geteuid() == 0:
    FLAGS.append("--no-sandbox")  # Chromium will not start as root with its sandbox


def track():
    points = "".join('<trkpt lat="%.6f" lon="%.6f"/>' % (55.75 + 0.12 * math.sin(i / 40.0),
                                                         37.62 + 0.25 * math.cos(i / 57.0) + i * 1e-4)
                     for i in range(400))
    return ('<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">'
            '<trk><trkseg>%s</trkseg></trk></gpx>' % points)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
    out = os.path.join(here, "..", "docs", "sheetpick-web.png")
    server = subprocess.Popen([os.path.join(build, "bin", "sheetpick-web")], stdout=subprocess.PIPE, text=True)
    options = webdriver.ChromeOptions()
    for flag in FLAGS + ["--user-data-dir=" + tempfile.mkdtemp()]:
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        address = server.stdout.readline().split(" ", 1)[1].strip()
        # Tiles off: the picture is made offline, on Natural Earth.
        driver.get(address + "?view=55.74,37.68,10&tiles=http://127.0.0.1:1/{z}/{x}/{y}.png")
        while driver.execute_script("return document.body.dataset.ready") != "true":
            time.sleep(0.2)
        driver.execute_script("document.getElementById('show-tiles').click()")
        driver.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([arguments[0]], 'walk.gpx'));
            document.getElementById('drop').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """, track())
        time.sleep(2)
        driver.execute_script("window.sheetpick.map.setView([55.74, 37.66], 10, {animate: false});"
                              "window.sheetpick.showSheet(window.sheetpick.core.parseName('N-37-4-В').first)")
        time.sleep(1)
        driver.save_screenshot(out)

        # On a phone, in the field: the position near the edge of two sheets.
        phone = os.path.join(here, "..", "docs", "sheetpick-web-phone.png")
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
        driver.execute_cdp_cmd("Browser.grantPermissions",
                               {"origin": address.rstrip("/"), "permissions": ["geolocation"]})
        driver.execute_cdp_cmd("Emulation.setGeolocationOverride",
                               {"latitude": 55.9985, "longitude": 37.62, "accuracy": 250})
        driver.get(address + "?view=55.9985,37.62,14&tiles=http://127.0.0.1:1/{z}/{x}/{y}.png")
        while driver.execute_script("return document.body.dataset.ready") != "true":
            time.sleep(0.2)
        driver.execute_script("document.getElementById('show-tiles').click();"
                              "document.getElementById('panel-toggle').click();"
                              "document.getElementById('locate').click()")
        time.sleep(2)
        driver.execute_script("document.getElementById('field').scrollIntoView()")
        time.sleep(0.5)
        driver.save_screenshot(phone)
    finally:
        driver.quit()
        server.terminate()
    print("Wrote", os.path.normpath(out), "and", os.path.normpath(phone))


if __name__ == "__main__":
    main()
