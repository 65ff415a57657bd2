#!/usr/bin/env bash
# Whole-process benchmark of sheetpick-cli against bare programs, run by hand:
#
#   bench/cli/run.sh [path/to/sheetpick-cli]            (default: build/bin/sheetpick-cli)
#   bench/cli/run.sh --check COUNT [path/to/sheetpick-cli]
#
# Each job is done twice on the same seeded input: by sheetpick-cli and by
# plain_sheets (bench/cli/PlainSheets.cpp, built beside the tool), a bare
# program written for that job alone that must write the very same bytes; any
# difference stops the run with an error. Jobs:
#   - 1 000 000 points, text, seven scales (the default run);
#   - the same points, --format csv and --format geojson (the sheets laid on
#     WGS 84, --sheet-crs EPSG:4326, so that GeoJSON's positions are the grid's);
#   - start-up: one point (processor time the mean of 200 runs, by perf stat);
#   - --union of the points at 1:10 000;
#   - 10 000 segments of 1 to 5 degrees at 1:10 000, in the plane.
# Every job runs RUNS times (default 5), the two programs in turn, pinned to
# one core when taskset is there; the table gives the processor time (user
# and system) and peak memory of each, as the lowest and highest of the runs,
# and the ratio of processor times run by run, lowest to highest.
# --check COUNT only compares the outputs on COUNT points and segments, once,
# untimed (the test suite does this on a small input).
# BENCH_DIR keeps the generated files and outputs there.
set -euo pipefail
export LC_ALL=C

check=0 count=1000000
if [ "${1:-}" = --check ]; then
  check=1 count=$2
  shift 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:-$root/build/bin/sheetpick-cli}
plain=$(dirname "$tool")/plain_sheets
runs=${RUNS:-5}
for program in "$tool" "$plain"; do
  if [ ! -x "$program" ]; then
    echo "no program at $program: build sheetpick-cli and plain_sheets first" >&2
    exit 2
  fi
done
if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
pin=()
if [ $check = 0 ] && command -v taskset >/dev/null; then pin=(taskset -c 0); fi

points=$work/points-$count.txt
segments=$work/segments-$((count / 100 + 1)).txt
one=$work/one.txt
[ -s "$points" ] || awk -v n="$count" 'BEGIN { srand(20261215); for (i = 0; i < n; i++)
    printf "%.6f %.6f\n", -89.9 + 179.8 * rand(), -180 + 360 * rand() }' > "$points"
[ -s "$segments" ] || awk -v n=$((count / 100 + 1)) 'BEGIN { srand(1215); for (i = 0; i < n; i++) {
    lat = -70 + 140 * rand(); lon = -180 + 360 * rand(); len = 1 + 4 * rand(); a = 6.283185307 * rand()
    printf "%.6f %.6f %.6f %.6f\n", lat, lon, lat + len * sin(a), lon + len * cos(a) } }' > "$segments"
echo "55.755831 37.617673" > "$one"

# measure OUT REPEAT COMMAND...: runs the command with its output to OUT and
# prints "cpu_seconds peak_kib"; with REPEAT > 1 the processor time is the
# mean of REPEAT runs by perf stat (finer than /usr/bin/time's hundredths).
measure() {
  local out=$1 repeat=$2
  shift 2
  /usr/bin/time -f "%U %S %M" -o "$work/time" "${pin[@]}" "$@" > "$out" 2>/dev/null
  read -r user sys kib < "$work/time"
  local cpu
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
  if [ "$repeat" -gt 1 ]; then
    cpu=$("${pin[@]}" perf stat -r "$repeat" -x, -e task-clock "$@" 2>&1 >/dev/null |
          awk -F, '/task-clock/ { printf "%.5f", $1 / 1000 }')
  fi
  echo "$cpu $kib"
}

# job LABEL INPUT PLAIN_JOB REPEAT TOOL_OPTIONS...
status=0
job() {
  local label=$1 input=$2 bare=$3 repeat=$4
  shift 4
  local tool_times=() plain_times=() ratios=() tool_mem=() plain_mem=()
  local n=$runs
  [ $check = 1 ] && n=1
  for ((r = 0; r < n; r++)); do
    read -r tc tm < <(measure "$work/tool.out" "$repeat" "$tool" "$@" --input-file "$input")
    read -r pc pm < <(measure "$work/plain.out" "$repeat" "$plain" "$bare" "$input")
    if ! cmp -s "$work/tool.out" "$work/plain.out"; then
      echo "DIFFERENT: $label: sheetpick-cli $* and plain_sheets $bare differ:" >&2
      cmp "$work/tool.out" "$work/plain.out" >&2 || true
      status=1
      return
    fi
    tool_times+=("$tc") plain_times+=("$pc") tool_mem+=("$tm") plain_mem+=("$pm")
    ratios+=("$(awk -v a="$tc" -v b="$pc" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
  done
  if [ $check = 1 ]; then
    echo "same  $label ($(wc -c < "$work/tool.out") bytes)"
    return
  fi
  range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd' ' | awk '{ printf ($1 == $2 ? "%s" : "%s–%s"), $1, $2 }'; }
  mib() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | awk '{ printf "%.0f\n", $1 / 1024 }' | paste -sd' ' | awk '{ printf ($1 == $2 ? "%s" : "%s–%s"), $1, $2 }'; }
  printf '| %s | %s s, %s MiB | %s s, %s MiB | %s |\n' "$label" "$(range "${tool_times[@]}")" \
    "$(mib "${tool_mem[@]}")" "$(range "${plain_times[@]}")" "$(mib "${plain_mem[@]}")" "$(range "${ratios[@]}")"
}

if [ $check = 0 ]; then
  echo "sheetpick-cli against bare programs, $runs paired runs, $(nproc) cores, $(uname -m)"
  echo "program: $tool"
  echo
  echo "| job | sheetpick-cli (cpu, peak) | bare program (cpu, peak) | cpu ratio |"
  echo "|---|---|---|---|"
fi
lines=$(wc -l < "$points" | tr -d ' ')
seglines=$(wc -l < "$segments" | tr -d ' ')
job "$lines points, text, seven scales" "$points" text 1
job "$lines points, --format csv" "$points" csv 1 --format csv
job "$lines points, --format geojson" "$points" geojson 1 --format geojson --sheet-crs EPSG:4326
job "start-up, one point (mean of 200 runs)" "$one" text $([ $check = 1 ] && echo 1 || echo 200)
job "--union of $lines points, 1:10 000" "$points" union 1 --union --scale 10000
job "$seglines segments of 1–5°, plane, 1:10 000" "$segments" segments 1 --scale 10000
exit $status
