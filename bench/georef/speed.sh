#!/usr/bin/env bash
# sheetpick-cli --georef on a 10 000 x 8 000 px scan against the bare GDAL
# run an engineer would type for the same job: gdal_translate with the four
# corners as tie points (their ground positions from cs2cs), then gdalwarp
# with a thin plate spline, the sheet's outline (from cs2cs, a vertex every
# minute) as cutline, the same pixel size, resampling and COG options.
#   bench/georef/speed.sh [BUILD]   (BUILD defaults to build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
cli="$build/bin/sheetpick-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/big_scan.py" "$work"
corners="$(cat "$work/corners.txt")"
scan="$work/100k--j38-063.tif"
# J-38-63: 38 00'..38 20' N, 43 00'..43 30' E; Gauss-Kruger zone 8.
zone=EPSG:28408
south=38; north=38.333333333333; west=43; east=43.5

start=$(date +%s.%N)
"$cli" --georef "$scan" --corners "$corners" --output-file "$work/tool.tif" --quiet > "$work/tool.txt"
tool=$(echo "$(date +%s.%N) - $start" | bc)
res=$(awk -F'\t' '{sub("resolution ", "", $5); print $5}' "$work/tool.txt")

# The bare run's inputs, made before its clock starts.
read -r nw ne se sw <<< "$corners"
ground=$(printf '%s %s\n' "$north" "$west" "$north" "$east" "$south" "$east" "$south" "$west" |
         cs2cs -f %.4f EPSG:4284 "$zone" | awk '{print $2, $1}')
gcps=()
i=0
for c in $nw $ne $se $sw; do
  i=$((i + 1))
  read -r x y <<< "$(echo "$ground" | sed -n "${i}p")"
  gcps+=(-gcp "${c%,*}" "${c#*,}" "$x" "$y")
done
/usr/bin/python3 - "$south" "$west" "$north" "$east" > "$work/edge.txt" <<'PY'
import sys
s, w, n, e = map(float, sys.argv[1:])
steps = 30
ring = []
for (a, b) in (((w, s), (e, s)), ((e, s), (e, n)), ((e, n), (w, n)), ((w, n), (w, s))):
    ring += [(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps) for i in range(steps)]
ring.append(ring[0])
for lon, lat in ring:
    print(lat, lon)
PY
cs2cs -f %.4f EPSG:4284 "$zone" < "$work/edge.txt" |
  awk -v zone="${zone#EPSG:}" 'BEGIN{printf "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:EPSG::%s\"}},\"features\":[{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[", zone}
       {printf "%s[%s,%s]", (NR>1?",":""), $2, $1} END{print "]]}}]}"}' \
  > "$work/outline.json"
opts=(-of COG -co COMPRESS=JPEG -co QUALITY=90 -co BLOCKSIZE=512 -co OVERVIEWS=AUTO
      -co OVERVIEW_RESAMPLING=AVERAGE -co NUM_THREADS=ALL_CPUS -co BIGTIFF=IF_SAFER)

start=$(date +%s.%N)
gdal_translate -q -of VRT -a_srs "$zone" "${gcps[@]}" "$scan" "$work/tied.vrt"
gdalwarp -q -overwrite -tps -r bilinear -tr "$res" "$res" -tap -dstalpha -multi \
  -wo NUM_THREADS=ALL_CPUS -wm 512 -t_srs "$zone" \
  -cutline "$work/outline.json" -crop_to_cutline \
  "${opts[@]}" "$work/tied.vrt" "$work/bare.tif"
bare=$(echo "$(date +%s.%N) - $start" | bc)

# The same through a tiled GeoTIFF, then gdal_translate to COG.
start=$(date +%s.%N)
gdal_translate -q -of VRT -a_srs "$zone" "${gcps[@]}" "$scan" "$work/tied.vrt"
gdalwarp -q -overwrite -tps -r bilinear -tr "$res" "$res" -tap -dstalpha -multi \
  -wo NUM_THREADS=ALL_CPUS -wm 512 -t_srs "$zone" \
  -cutline "$work/outline.json" -crop_to_cutline -co TILED=YES \
  "$work/tied.vrt" "$work/warped.tif"
gdal_translate -q "${opts[@]}" "$work/warped.tif" "$work/bare2.tif"
bare2=$(echo "$(date +%s.%N) - $start" | bc)

printf 'sheetpick-cli --georef: %.2f s\n' "$tool"
printf 'gdal_translate + gdalwarp -of COG, same corners and cutline: %.2f s (ratio %.2f)\n' \
  "$bare" "$(echo "$tool / $bare" | bc -l)"
printf 'gdal_translate + gdalwarp to GeoTIFF + gdal_translate -of COG: %.2f s (ratio %.2f)\n' \
  "$bare2" "$(echo "$tool / $bare2" | bc -l)"
gdalinfo "$work/tool.tif" | grep -E '^Size'
gdalinfo "$work/bare.tif" | grep -E '^Size'
