"""The web page as the agreement cases ask it: the site served by
sheetpick-web, one headless Chromium for the whole table (Selenium), and the
page's own ways in, driven through window.sheetpick:

  file   the case's GeoJSON read as a dropped file is read
         (selection.readFile): positions in WGS 84 shifted to the sheets'
         datum, or taken as they are where the file names that datum;
  typed  a point or a segment typed in the search box, in SK-42 or WGS 84
         as the datum list says (sheetpick.search), each point of a
         multi-point typed on its own;
  box    core.Selection.addBox, the binding for a box in the sheets' datum
         (the page has no box of its own to type).

SHEETPICK_WEB_LAUNCHER names the built sheetpick-web.
"""
import importlib.util
import os
import pathlib
import shutil
import subprocess
import tempfile
import threading
import time


def web_tests():
    """The page's own test helpers (web/tests/conftest.py): Chromium's flags
    and the tile server on 127.0.0.1."""
    path = pathlib.Path(__file__).resolve().parents[2] / "web" / "tests" / "conftest.py"
    spec = importlib.util.spec_from_file_location("sheetpick_web_tests", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# What the page is asked, one call per case: its answer per scale key, or
# {refused: message}.
ASK = """
const [ask, done] = [arguments[0], arguments[arguments.length - 1]];
const sp = window.sheetpick, core = sp.core, s = sp.selection;
const table = core.scales();
const wanted = table.filter((scale) => ask.scales.includes(scale.key));
const tick = (id, on) => {
  const box = document.getElementById(id);
  if (box.checked !== on) { box.checked = on; box.dispatchEvent(new Event('change')); }
};
(async () => {
  const out = {};
  if (ask.way === 'typed') {
    document.getElementById('datum').value = ask.datum;
    tick('lon-first', false);
    tick('sphere', ask.sphere);
    for (const scale of wanted) out[scale.key] = [];
    for (const text of ask.texts) {
      const found = sp.search(text);
      if (!found) return { refused: document.getElementById('message').textContent };
      for (const name of found.names) {
        const named = core.parseName(name);
        if (named.error) return { failed: `${name}: ${named.error}` };
        const key = table[named.first.scale].key;
        if (key in out && !out[key].includes(name)) out[key].push(name);
      }
    }
    return out;
  }
  if (ask.way === 'box') {
    let mask = 0;
    for (const scale of wanted) mask |= 1 << scale.index;
    const choice = new core.Selection(mask, true, false);
    const [south, west, north, east] = ask.box.map(sp.toSeconds);
    const added = choice.addBox(south, west, north, east);
    if (added && added.error) { choice.delete(); return { refused: added.error }; }
    for (const scale of wanted)
      out[scale.key] = choice.sheets(scale.index, ask.issued, true).names.split('\\n').filter((n) => n);
    choice.delete();
    return out;
  }
  for (const box of document.querySelectorAll('#scales input'))
    box.checked = ask.scales.includes(table[Number(box.value)].key);
  tick('issued', ask.issued);
  tick('south-mark', true);
  tick('sphere', ask.sphere);
  await s.clear();
  const errors = [];
  const read = await s.readFile(new File([ask.text], 'case.geojson'));
  if (read.failed) errors.push(read.failed);
  else errors.push(...read.errors);
  await s.settled();
  if (errors.length) return { refused: errors[0] };
  for (const scale of wanted)
    out[scale.key] = (await s.sheetsOf(scale.index)).names;
  return out;
})().then(done, (e) => done({ failed: String(e && e.stack || e) }));
"""


class Page:
    """sheetpick-web serving, Chromium showing the page; close() ends both."""

    def __init__(self, launcher):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        helpers = web_tests()
        self.tiles = helpers.TileServer()
        threading.Thread(target=self.tiles.serve_forever, daemon=True).start()
        self.server = subprocess.Popen([launcher], stdout=subprocess.PIPE, text=True)
        self.profile = tempfile.mkdtemp(prefix="sheetpick-agreement-")
        self.driver = None
        try:
            line = self.server.stdout.readline()
            assert line.startswith("SheetPick: http://127.0.0.1:"), line
            address = line.split(" ", 1)[1].strip()
            options = webdriver.ChromeOptions()
            for flag in helpers.CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile]:
                options.add_argument(flag)
            options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
            self.driver = webdriver.Chrome(
                service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options)
            self.driver.set_script_timeout(120)
            self.driver.get("%s?lang=en&tiles=http://127.0.0.1:%d/{z}/{x}/{y}.png"
                            % (address, self.tiles.server_address[1]))
            deadline = time.time() + helpers.READY_SECONDS
            while time.time() < deadline:
                state = self.driver.execute_script("return document.body.dataset.ready")
                if state:
                    assert state == "true", self.driver.find_element("id", "message").text
                    return
                time.sleep(0.1)
            raise AssertionError("the page did not start")
        except BaseException:
            self.close()
            raise

    def ask(self, **ask):
        """{scale key: [names]} or {"refused": message}."""
        answer = self.driver.execute_async_script(ASK, ask)
        assert "failed" not in answer, answer["failed"]
        return answer

    def close(self):
        if self.driver is not None:
            self.driver.quit()
            self.driver = None
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait(timeout=10)
        self.tiles.shutdown()
        self.tiles.server_close()
        shutil.rmtree(self.profile, ignore_errors=True)

