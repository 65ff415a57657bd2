"""sheetpick-web: serves the site on 127.0.0.1 with the types a browser
needs for WebAssembly, lists no folders, and says what is wrong with a bad
port or a missing site."""
import os
import socket
import subprocess
import time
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
                                          (["--root", "/nonexistent"], "no site found"),
                                          (["--idle-seconds", "0"], "not between 0 and 3600")])
def test_refuses_bad_options(args, message):
    result = subprocess.run([os.environ["SHEETPICK_WEB_LAUNCHER"], *args], capture_output=True,
                            text=True, timeout=20)
    assert result.returncode != 0 and message in result.stderr


class Launched:
    """sheetpick-web serving `root`, stopped when done; its standard error
    is kept for the test to read."""

    def __init__(self, root, *args):
        self.process = subprocess.Popen([os.environ["SHEETPICK_WEB_LAUNCHER"], "--root", root, *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        assert line.startswith("SheetPick: http://127.0.0.1:"), line
        self.url = line.split(": ", 1)[1].strip()
        self.port = int(self.url.rsplit(":", 1)[1].strip("/"))

    def stop(self):
        self.process.terminate()
        _, err = self.process.communicate(timeout=20)
        return err


@pytest.fixture
def small_site(tmp_path):
    root = tmp_path / "site"
    root.mkdir()
    (root / "index.html").write_text("<title>SheetPick</title>")
    (tmp_path / "secret.txt").write_text("not of the site")
    (root / "out.txt").symlink_to(tmp_path / "secret.txt")
    (root / "also").symlink_to(tmp_path)
    (root / "inside.html").symlink_to(root / "index.html")
    launched = Launched(str(root), "--idle-seconds", "1")
    yield launched
    launched.stop()


def raw_request(port, data, timeout=10):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        answer = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return answer
            answer += chunk


def test_a_link_out_of_the_site_is_not_followed(small_site):
    for path in ("out.txt", "also/secret.txt"):
        with pytest.raises(urllib.error.HTTPError) as error:
            fetch(small_site.url + path)
        assert error.value.code == 404
    _, body = fetch(small_site.url + "inside.html")
    assert b"SheetPick" in body


def test_a_nul_in_the_address_is_a_bad_request_without_a_traceback(small_site):
    for path in (b"/%00", b"/index.html%00.txt", b"/\x00x"):
        answer = raw_request(small_site.port, b"GET " + path + b" HTTP/1.0\r\n\r\n")
        assert answer.startswith(b"HTTP/1.0 400"), answer[:80]
    assert b"SheetPick" in raw_request(small_site.port, b"GET / HTTP/1.0\r\n\r\n")
    err = small_site.stop()
    assert "Traceback" not in err and err.strip() == "", err


def test_idle_connections_are_closed_and_do_not_starve_the_rest(small_site):
    idle = [socket.create_connection(("127.0.0.1", small_site.port), timeout=60)
            for _ in range(100)]
    try:
        # Held, the idle ones leave room for a request.
        _, body = fetch(small_site.url)
        assert b"SheetPick" in body
        started = time.monotonic()
        idle[0].settimeout(60)
        assert idle[0].recv(1) == b""  # closed by the server
        assert time.monotonic() - started < 10
    finally:
        for s in idle:
            s.close()
