#!/usr/bin/env bash
# Whole-process benchmark of sheetpick-cli, run by hand (not by ./test):
#
#   bench/cli/run.sh [path/to/sheetpick-cli]     (default: build/bin/sheetpick-cli)
#
# The first figure is measured against plain_names (bench/cli/PlainNames.cpp,
# built beside the tool), which writes the same seven names straight from the
# integer rules: the ratio of their processor times says what everything else
# the tool does costs.
#
# Generates, with a fixed seed, one million points spread over the globe
# (decimal degrees, six decimals) and one thousand long segments (10 to 30
# degrees of longitude each), then times the real program on them, pinned to
# one core when taskset is there, best of three runs:
#   - points, default mode (a result per line), text, all seven scales,
#     written to a file: the figure to compare, in points per second;
#   - the same points as JSON Lines;
#   - the segments, plane and sphere, in segments per second.
# BENCH_DIR keeps the generated files and outputs there instead of in a
# temporary folder that is removed at the end.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:-$root/build/bin/sheetpick-cli}
plain=$(dirname "$tool")/plain_names
if [ ! -x "$tool" ]; then
  echo "no program at $tool: build first (scripts/build.sh) or give its path" >&2
  exit 2
fi
if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c 0); fi

points=$work/points.txt
segments=$work/segments.txt
if [ ! -s "$points" ]; then
  awk 'BEGIN { srand(20261215); for (i = 0; i < 1000000; i++)
         printf "%.6f %.6f\n", -89.9 + 179.8 * rand(), -180 + 360 * rand() }' > "$points"
fi
if [ ! -s "$segments" ]; then
  awk 'BEGIN { srand(1215); for (i = 0; i < 1000; i++) {
         lat = -70 + 140 * rand(); lon = -180 + 360 * rand();
         printf "%.6f %.6f %.6f %.6f\n", lat, lon, lat + 20 * rand() - 10, lon + 10 + 20 * rand() } }' > "$segments"
fi

# best_seconds COMMAND...: the shortest wall time of three runs, and the
# processor time (user and system) of that run; the rate is counted on the
# wall time, the processor time shows how much other load took from it.
best_seconds() {
  local best="" cpu="" TIMEFORMAT='%R %U %S'
  for _ in 1 2 3; do
    local times
    times=$({ time "$@" 2>/dev/null; } 2>&1)
    read -r wall user sys <<<"$times"
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$wall
      cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    fi
  done
  echo "$best $cpu"
}

report() {  # label, count, unit, "wall cpu", output file
  read -r wall cpu <<<"$4"
  awk -v l="$1" -v n="$2" -v u="$3" -v t="$wall" -v c="$cpu" -v o="$(stat -c %s "$5")" \
    'BEGIN { printf "%-38s %7.3f s (cpu %6.3f s) %10.0f %s/s  (%d MB out)\n", l, t, c, n / t, u, o / 1e6 }'
}

echo "sheetpick-cli benchmark on $(nproc) cores, $(uname -m); program $tool"
t=$(best_seconds "${pin[@]}" "$tool" --input-file "$points" --output-file "$work/points.out")
report "1 000 000 points, text, seven scales" 1000000 points "$t" "$work/points.out"
if [ -x "$plain" ]; then
  p=$(best_seconds "${pin[@]}" sh -c 'exec "$0" < "$1" > "$2"' "$plain" "$points" "$work/plain.out")
  report "  the same by the bare naming rules" 1000000 points "$p" "$work/plain.out"
  awk -v a="${t#* }" -v b="${p#* }" 'BEGIN { printf "  processor time, tool / bare rules: %.2f\n", a / b }'
fi
t=$(best_seconds "${pin[@]}" "$tool" --format json --input-file "$points" --output-file "$work/points.jsonl")
report "1 000 000 points, JSON Lines" 1000000 points "$t" "$work/points.jsonl"
t=$(best_seconds "${pin[@]}" "$tool" --input-file "$segments" --output-file "$work/segments.out")
report "1 000 long segments, plane" 1000 segments "$t" "$work/segments.out"
t=$(best_seconds "${pin[@]}" "$tool" --sphere --input-file "$segments" --output-file "$work/sphere.out")
report "1 000 long segments, sphere" 1000 segments "$t" "$work/sphere.out"
