"""A placed scan as QGIS sees it: opened as a raster layer, in its zone, the
sheet's corners drawn by the tool's own layer (sheetpick-cli --bounds N-37-4
--output-file sheets.gpkg) fall on the frame's corners: just inside each
corner the map's paper, just outside the cut collar (black), and along the
sheet's edges, half a pixel in, the frame's line."""

import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))
import scanmaker  # noqa: E402

qgis_core = pytest.importorskip("qgis.core")
CLI = os.environ.get("SHEETPICK_CLI", "sheetpick-cli")


def test_qgis_places_the_scan_on_the_sheet(tmp_path):
    from qgis.core import QgsApplication
    path, truth, facts = scanmaker.make_scan("N-37-4", str(tmp_path / "100k--n37-004"), 21)
    out = tmp_path / "n37-004.tif"
    corners = " ".join("%.4f,%.4f" % tuple(c) for c in truth)
    subprocess.run([CLI, "--georef", path, "--corners", corners, "--output-file", str(out),
                    "--quiet"], check=True, capture_output=True)
    subprocess.run([CLI, "--bounds", "N-37-4", "--output-file", str(tmp_path / "sheets.gpkg")],
                   check=True, capture_output=True)

    QgsApplication.setPrefixPath("/usr", True)
    app = QgsApplication([], False)
    app.initQgis()
    check(str(out), str(tmp_path / "sheets.gpkg"))
    # QGIS's layers are gone by now: QGIS ends after them.
    app.exitQgis()


def check(out, sheets_file):
    from qgis.core import QgsCoordinateTransform, QgsPointXY, QgsProject, QgsRasterLayer, QgsVectorLayer
    raster = QgsRasterLayer(out, "scan")
    sheets = QgsVectorLayer(sheets_file + "|layername=sheets", "sheets", "ogr")
    assert raster.isValid() and sheets.isValid()
    assert raster.crs().authid() == "EPSG:28407"
    to_raster = QgsCoordinateTransform(sheets.crs(), raster.crs(), QgsProject.instance())
    ring = next(sheets.getFeatures()).geometry().asPolygon()[0]
    lons = [p.x() for p in ring]
    lats = [p.y() for p in ring]
    provider = raster.dataProvider()
    size = raster.rasterUnitsPerPixelX()
    for lon, lat, inward in ((min(lons), max(lats), (1, -1)), (max(lons), max(lats), (-1, -1)),
                             (max(lons), min(lats), (-1, 1)), (min(lons), min(lats), (1, 1))):
        corner = to_raster.transform(QgsPointXY(lon, lat))
        inside = QgsPointXY(corner.x() + inward[0] * 2.5 * size, corner.y() + inward[1] * 2.5 * size)
        outside = QgsPointXY(corner.x() - inward[0] * 2.5 * size, corner.y() - inward[1] * 2.5 * size)
        value_in, ok_in = provider.sample(inside, 1)
        value_out, ok_out = provider.sample(outside, 1)
        assert ok_in and value_in > 150, (lon, lat, value_in)
        assert not ok_out or value_out < 40, (lon, lat, value_out)
        # The frame's line along both edges from the corner, half a pixel in.
        line = []
        for k in range(8, 40):
            along_x = QgsPointXY(corner.x() + inward[0] * k * size, corner.y() + inward[1] * 0.5 * size)
            along_y = QgsPointXY(corner.x() + inward[0] * 0.5 * size, corner.y() + inward[1] * k * size)
            line += [provider.sample(along_x, 1)[0], provider.sample(along_y, 1)[0]]
        assert sorted(line)[len(line) // 2] < 120, (lon, lat, sorted(line))
