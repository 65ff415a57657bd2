#!/usr/bin/env bash
# Compares two builds of sheetpick-cli on the same seeded sample, byte for
# byte, in every output format: run it by hand when a change must not alter
# any result.
#
#   bench/compare-builds.sh OLD/sheetpick-cli NEW/sheetpick-cli [count]
#
# The sample (default 100 000 lines each) holds points and segments spread
# over the globe, many of them on sheet edges and corners (whole multiples of
# 2'30" of latitude and 3'45" of longitude), across the 180th meridian and at
# the poles, in the plane and on the sphere.
set -euo pipefail
export LC_ALL=C
old=$1 new=$2 count=${3:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$count" 'BEGIN {
  srand(20261215)
  for (i = 0; i < n; i++) {
    lat = -90 + 180 * rand(); lon = -180 + 360 * rand()
    if (i % 3 == 0) lat = int(lat * 24) / 24          # on a 2'"'"'30" parallel
    if (i % 4 == 0) lon = int(lon * 16) / 16          # on a 3'"'"'45" meridian
    if (i % 97 == 0) lat = (i % 2 ? 90 : -90)
    if (i % 89 == 0) lon = (i % 2 ? 180 : -180)
    printf "%.6f %.6f\n", lat, lon > "'"$work"'/points"
    lat2 = lat + (rand() - 0.5) * 4; lon2 = lon + (rand() - 0.5) * 6
    if (lat2 > 90) lat2 = 90; if (lat2 < -90) lat2 = -90
    if (i % 5 == 0) lat2 = lat
    printf "%.6f %.6f %.6f %.6f\n", lat, lon, lat2, lon2 > "'"$work"'/segments"
  }
}'

status=0
for input in points segments; do
  for options in "" "--format json" "--format csv" "--format geojson" "--sphere" \
                 "--sphere --format json" "--union" "--path --format csv"; do
    [ "$input" = points ] && [ "$options" = "--path --format csv" ] && continue
    "$old" $options --input-file "$work/$input" > "$work/old.out" 2>&1 || true
    "$new" $options --input-file "$work/$input" > "$work/new.out" 2>&1 || true
    if cmp -s "$work/old.out" "$work/new.out"; then
      echo "same      $input $options ($(wc -c < "$work/new.out") bytes)"
    else
      echo "DIFFERENT $input $options"; cmp "$work/old.out" "$work/new.out" | head -1
      status=1
    fi
  done
done
exit $status
