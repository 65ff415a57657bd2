"""A GeoJSON file's "crs" member: positions in WGS 84 where it names none or
WGS 84, in SK-42 as they are where it names EPSG:4284, and a file in any
other CRS refused with a message (never its numbers misread as degrees).
The sheets each gives are checked against sheetpick-cli for the same file."""
import json

import pytest

from conftest import run_cli

NAMES = [
    (None, "wgs84"),
    ("EPSG:4326", "wgs84"),
    ("urn:ogc:def:crs:OGC:1.3:CRS84", "wgs84"),
    ("urn:ogc:def:crs:EPSG::4326", "wgs84"),
    ("EPSG:4284", "sk42"),
    ("urn:ogc:def:crs:EPSG::4284", "sk42"),
    ("EPSG:28407", None),
    ("urn:ogc:def:crs:EPSG::3857", None),
    ("+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22", None),
]


def doc(crs):
    out = {"type": "FeatureCollection",
           "features": [{"type": "Feature", "properties": {},
                         "geometry": {"type": "LineString", "coordinates": [[37.5, 55.0], [37.5, 55.5]]}}]}
    if crs:
        out["crs"] = {"type": "name", "properties": {"name": crs}}
    return out


def read(page, text):
    """What the page's file reader makes of the text: sheets at 1:100 000, or
    the reason it refused."""
    return page.browser.execute_async_script("""
        const [text, done] = [arguments[0], arguments[arguments.length - 1]];
        const s = window.sheetpick.selection;
        (async () => {
            await s.clear();
            const read = await s.readFile(new File([text], 'case.geojson'));
            if (read.failed || read.errors.length) return {refused: read.failed || read.errors[0]};
            await s.settled();
            const scale = window.sheetpick.core.scales().find((x) => x.key === '1:100000').index;
            return {names: (await s.sheetsOf(scale)).names};
        })().then(done, (e) => done({refused: 'threw ' + e}));
    """, text)


@pytest.mark.parametrize("crs,datum", NAMES, ids=[str(n[0]) for n in NAMES])
def test_file_crs_decides_the_datum(page, tmp_path, crs, datum):
    page.open(lang="en")
    text = json.dumps(doc(crs))
    answer = read(page, text)
    if datum is None:
        assert "coordinate system" in answer.get("refused", ""), answer
        return
    path = tmp_path / "line.geojson"
    path.write_text(text, encoding="utf-8")
    out = run_cli("--south-mark", "--scale", "100k", "--input-file", str(path)).stdout
    assert sorted(answer["names"]) == sorted(line for line in out.splitlines()
                                            if line and not line.startswith("#"))
    # On a meridian edge in SK-42 the line has sheets on both sides; shifted
    # from WGS 84 it lies east of the edge.
    assert len(answer["names"]) == (6 if datum == "sk42" else 3)
