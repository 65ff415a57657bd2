#!/usr/bin/env bash
# fuzz/run.sh [target] [seconds] [libFuzzer options...]
#
# Targets: orvik (the library's four exports, the default), coordinates
# (the text decoder and the coordinate reader), names (the name reader), area
# (the area cover against an exact reference) and gis (files of every format
# the tools read, GeoJSON to GeoPackage, through geo/ into the choice). Builds the target with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/, then fuzzes it for the given time (default 300 s). New inputs
# go to fuzz/corpus-work/ (orvik) or fuzz/corpus-work-<target>/ (not checked
# in), seeded from fuzz/corpus/ or fuzz/corpus-<target>/; a crash is written
# to build-fuzz/crash-* and replays with
#   build-fuzz/bin/<target>_fuzz build-fuzz/crash-<hash>
# or, without clang, build/bin/<target>_fuzz_replay build-fuzz/crash-<hash>.
set -euo pipefail
cd "$(dirname "$0")/.."
target=orvik
case "${1:-}" in
  orvik|coordinates|names|area|gis) target=$1; shift ;;
  ''|[0-9]*) ;;
  *) echo "fuzz/run.sh: unknown target $1 (orvik, coordinates, names, area, gis)" >&2; exit 2 ;;
esac
seconds=${1:-300}
shift || true

seeds=fuzz/corpus-$target work=fuzz/corpus-work-$target max_len=512
case $target in
  orvik) binary=orvik_fuzz seeds=fuzz/corpus work=fuzz/corpus-work max_len=256 ;;
  coordinates) binary=coordinate_fuzz ;;
  names) binary=name_fuzz ;;
  area) binary=area_fuzz max_len=128 ;;
  gis) binary=gis_fuzz max_len=32768 ;;  # a GeoPackage seed is 22 KB
esac

scripts/install-deps.sh --extras
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DSHEETPICK_SANITIZE=ON -DSHEETPICK_FUZZER=ON -DSHEETPICK_GUI=OFF -DSHEETPICK_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target "$binary"

mkdir -p "$work"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
exec "build-fuzz/bin/$binary" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ "$@" "$work" "$seeds"
