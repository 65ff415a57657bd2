#!/usr/bin/env python3
"""Writes the seeds of fuzz/corpus-gis/ for the formats beyond GeoJSON, GPX
and KML (whose seeds are written by hand): the same few features written by
GDAL as a GeoPackage, FlatGeobuf, shapefile, KMZ, MapInfo table and MIF,
ODS, XLSX, GML, SQLite, CSV and GeoJSON text sequence, and a DXF written
here. Each seed is laid out as GisFuzz.cpp reads it. Run with Debian's
Python (python3-gdal); it rewrites the seeds it writes, and only those."""
import os
import struct
import sys
import tempfile

from osgeo import gdal, ogr, osr

gdal.UseExceptions()
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-gis")

# The kinds of GisFuzz.cpp: its index, its files' extensions, GDAL's driver.
KINDS = [
    (3, [".gpkg"], "GPKG"),
    (4, [".fgb"], "FlatGeobuf"),
    (5, [".shp", ".shx", ".dbf", ".prj"], "ESRI Shapefile"),
    (6, [".kmz"], "LIBKML"),
    (7, [".tab", ".dat", ".map", ".id"], "MapInfo File"),
    (9, [".ods"], "ODS"),
    (10, [".xlsx"], "XLSX"),
    (11, [".gml"], "GML"),
    (12, [".sqlite"], "SQLite"),
    (13, [".csv"], "CSV"),
    (14, [".mif", ".mid"], "MapInfo File"),
    (15, [".geojsons"], "GeoJSONSeq"),
]

FEATURES = [
    ("mark", "POINT (37.624 55.77)"),
    ("walk", "LINESTRING (37.5 55.7,37.9 55.9,38.2 55.8)"),
    ("field", "POLYGON ((30 59,31 59,31 60,30 60,30 59),(30.2 59.2,30.4 59.2,30.4 59.4,30.2 59.2))"),
    ("east", "POINT (179.9 65.1)"),
]


def write(driver, path, epsg, per_type, options):
    ds = gdal.GetDriverByName(driver).Create(path, 0, 0, 0, gdal.GDT_Unknown, options)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    groups = {}
    for name, wkt in FEATURES:
        kind = wkt.split(" ")[0] if per_type else "all"
        groups.setdefault(kind, []).append((name, wkt))
    options = {"GPKG": ["SPATIAL_INDEX=NO"], "CSV": ["GEOMETRY=AS_WKT"]}.get(driver, [])
    for kind, features in groups.items():
        geometry = {"POINT": ogr.wkbPoint, "LINESTRING": ogr.wkbLineString,
                    "POLYGON": ogr.wkbPolygon}.get(kind, ogr.wkbUnknown)
        layer = ds.CreateLayer("seed" if kind == "all" else kind.lower(), srs, geometry, options)
        layer.CreateField(ogr.FieldDefn("name", ogr.OFTString))
        for name, wkt in features:
            f = ogr.Feature(layer.GetLayerDefn())
            f.SetField("name", name)
            f.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
            layer.CreateFeature(f)
    ds = None


def seed(kind, files, scales):
    parts = b""
    for data in files[:-1]:
        parts += struct.pack("<I", len(data)) + data
    return bytes([ord("0") + kind, ord(scales)]) + parts + files[-1]


def main():
    # Small pages keep a database a few kilobytes long.
    gdal.SetConfigOption("OGR_SQLITE_PRAGMA", "page_size=512")
    with tempfile.TemporaryDirectory() as scratch:
        for kind, extensions, driver in KINDS:
            for epsg, scales in ((4326, "7"), (4284, "?")):
                path = os.path.join(scratch, "seed%d-%d%s" % (kind, epsg, extensions[0]))
                stem = os.path.splitext(path)[0]
                folder = driver in ("ESRI Shapefile", "MapInfo File")
                options = {"SQLite": ["SPATIALITE=NO"]}.get(driver, [])
                if extensions[0] == ".mif":
                    options = ["FORMAT=MIF"]
                # One geometry type a layer where the format wants it; a
                # folder of shapefiles or tables, whose points make the seed.
                write(driver, stem if folder else path, epsg,
                      folder or driver in ("GPKG", "SQLite"), options)
                if folder:
                    stem = os.path.join(stem, "point")
                files = [open(stem + e, "rb").read() for e in extensions]
                name = "%s-%d%s" % (driver.lower().replace(" ", "-"), epsg, extensions[0])
                with open(os.path.join(HERE, name), "wb") as out:
                    out.write(seed(kind, files, scales))
    # A DXF of the entities alone, as many programs write it.
    dxf = "\n".join(["0", "SECTION", "2", "ENTITIES",
                     "0", "POINT", "8", "0", "10", "37.624", "20", "55.77",
                     "0", "LWPOLYLINE", "8", "0", "90", "3", "70", "1",
                     "10", "30", "20", "59", "10", "31", "20", "59", "10", "31", "20", "60",
                     "0", "TEXT", "8", "0", "10", "38", "20", "56", "40", "1", "1", "N-37",
                     "0", "ENDSEC", "0", "EOF", ""]).encode()
    with open(os.path.join(HERE, "entities.dxf"), "wb") as out:
        out.write(seed(8, [dxf], "1"))
    for name in sorted(os.listdir(HERE)):
        print("%8d %s" % (os.path.getsize(os.path.join(HERE, name)), name), file=sys.stderr)


if __name__ == "__main__":
    main()
