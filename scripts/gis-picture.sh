#!/usr/bin/env bash
# Draws a layer file written by sheetpick-cli (layers `sheets` and `input`)
# as a picture, headless, with GDAL's rasterisation and ImageMagick's labels:
#   scripts/gis-picture.sh sheets.gpkg picture.png "caption"
# The input is filled light green, its outline dark green, the sheets' edges
# red with each sheet's name at its centre. Degrees of the layer's own CRS
# are scaled so that a degree of longitude has its true length at the middle
# latitude.
set -euo pipefail
layers=$1 picture=$2 caption=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

read -r xmin ymin xmax ymax < <(ogrinfo -ro -so "$layers" sheets |
  sed -n 's/^Extent: (\(.*\), \(.*\)) - (\(.*\), \(.*\))$/\1 \2 \3 \4/p')
width=900
read -r x0 y1 x1 y0 height < <(awk -v a="$xmin" -v b="$ymin" -v c="$xmax" -v d="$ymax" \
  -v w="$width" 'BEGIN {
    mx = (c - a) * 0.06; my = (d - b) * 0.06;
    a -= mx; c += mx; b -= my; d += my;
    k = cos((b + d) / 2 * 3.14159265358979 / 180);
    printf "%.9f %.9f %.9f %.9f %d\n", a, d, c, b, int(w * (d - b) / ((c - a) * k) + 0.5) }')

gdal_create -q -of GTiff -outsize "$width" "$height" -bands 3 -ot Byte -burn 255 \
  -a_srs "$(ogrinfo -ro -so "$layers" sheets | sed -n 's/.*ID\["EPSG",\([0-9]*\)\]\]$/EPSG:\1/p' | tail -1)" \
  -a_ullr "$x0" "$y1" "$x1" "$y0" "$scratch/canvas.tif"
gdal_rasterize -q -b 1 -b 2 -b 3 -burn 214 -burn 236 -burn 200 -l input "$layers" "$scratch/canvas.tif"
ogr2ogr -f GPKG "$scratch/lines.gpkg" "$layers" -nlt MULTILINESTRING
gdal_rasterize -q -at -b 1 -b 2 -b 3 -burn 40 -burn 110 -burn 40 -l input \
  "$scratch/lines.gpkg" "$scratch/canvas.tif"
gdal_rasterize -q -at -b 1 -b 2 -b 3 -burn 200 -burn 30 -burn 30 -l sheets \
  "$scratch/lines.gpkg" "$scratch/canvas.tif"
gdal_translate -q -of PNG "$scratch/canvas.tif" "$scratch/canvas.png"

labels=()
while IFS=, read -r name south west north east; do
  read -r px py < <(awk -v s="$south" -v w="$west" -v n="$north" -v e="$east" \
    -v x0="$x0" -v x1="$x1" -v y0="$y0" -v y1="$y1" -v W="$width" -v H="$height" \
    'BEGIN { printf "%d %d\n", ((w + e) / 2 - x0) / (x1 - x0) * W, (y1 - (s + n) / 2) / (y1 - y0) * H }')
  labels+=(-annotate "+$((px - 45))+$((py + 5))" "$name")
done < <(ogr2ogr -f CSV /vsistdout/ "$layers" sheets -select name,south,west,north,east |
  tail -n +2 | tr -d '"')
convert "$scratch/canvas.png" -font DejaVu-Sans -pointsize 15 -fill '#a01010' "${labels[@]}" \
  -gravity north -splice 0x34 -pointsize 16 -fill black -annotate +0+8 "$caption" "$picture"
