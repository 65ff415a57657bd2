"""sheetpick-web: serves the site on 127.0.0.1 with the types a browser
needs for WebAssembly, lists no folders, and says what is wrong with a bad
port or a missing site."""
import os
import subprocess
import urllib.error
import urllib.request

import pytest


def fetch(url):
    with urllib.request.urlopen(url, timeout=10) as response:
        return response.headers.get_content_type(), response.read()


def test_serves_the_site_with_webassembly_types(site):
    assert site.startswith("http://127.0.0.1:")
    kind, body = fetch(site + "js/sheetpick-core.wasm")
    assert kind == "application/wasm" and body[:4] == b"\0asm"
    kind, body = fetch(site)
    assert kind == "text/html" and b"SheetPick" in body
    kind, _ = fetch(site + "data/countries.geojson")
    assert kind == "application/geo+json"
    for missing in ("js/", "../CMakeCache.txt", "nothing.html"):
        with pytest.raises(urllib.error.HTTPError) as error:
            fetch(site + missing)
        assert error.value.code == 404


@pytest.mark.parametrize("args,message", [(["--port", "70000"], "not between 0 and 65535"),
                                          (["--root", "/nonexistent"], "no site found")])
def test_refuses_bad_options(args, message):
    result = subprocess.run([os.environ["SHEETPICK_WEB_LAUNCHER"], *args], capture_output=True,
                            text=True, timeout=20)
    assert result.returncode != 0 and message in result.stderr
