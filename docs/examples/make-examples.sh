#!/usr/bin/env bash
# Makes the example files of the README's GIS section with GDAL's ogr2ogr:
# a GPS track with two waypoints (GPX), a field round a wood (KML, a polygon
# with a hole), and survey marks in Gauss-Kruger metres (text).
set -euo pipefail
cd "$(dirname "$0")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/track.geojson" <<'JSON'
{"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Morning walk"},
  "geometry": {"type": "MultiLineString", "coordinates": [[
   [37.5402, 55.7318], [37.5721, 55.7466], [37.6003, 55.7512], [37.6240, 55.7700],
   [37.6512, 55.7795], [37.6808, 55.7893]]]}}]}
JSON
cat > "$scratch/waypoints.geojson" <<'JSON'
{"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Start"},
  "geometry": {"type": "Point", "coordinates": [37.5402, 55.7318]}},
 {"type": "Feature", "properties": {"name": "Kremlin"},
  "geometry": {"type": "Point", "coordinates": [37.6240, 55.7700]}}]}
JSON
# GPX is written in one go: both layers gathered in a GeoPackage first.
ogr2ogr -f GPKG "$scratch/walk.gpkg" "$scratch/waypoints.geojson" -nln waypoints
ogr2ogr -update -f GPKG "$scratch/walk.gpkg" "$scratch/track.geojson" -nln tracks \
  -nlt MULTILINESTRING
rm -f walk.gpx
ogr2ogr -f GPX walk.gpx "$scratch/walk.gpkg"

cat > "$scratch/field.geojson" <<'JSON'
{"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"Name": "Field 7"},
  "geometry": {"type": "Polygon", "coordinates": [
   [[37.530, 55.690], [37.700, 55.675], [37.850, 55.700], [37.870, 55.800],
    [37.820, 55.900], [37.650, 55.915], [37.515, 55.880], [37.540, 55.780],
    [37.530, 55.690]],
   [[37.615, 55.745], [37.760, 55.742], [37.758, 55.840], [37.618, 55.838],
    [37.615, 55.745]]]}}]}
JSON
rm -f field.kml
ogr2ogr -f KML field.kml "$scratch/field.geojson" -nln field

# SK-42 Gauss-Kruger zone 7 (EPSG:28407): northing, then easting with the
# zone number in front, as surveyors write them.
cat > marks.txt <<'TXT'
6180000 7411000
6183913.5 7413757.6
6190250 7405500
TXT
