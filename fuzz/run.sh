#!/usr/bin/env bash
# fuzz/run.sh [seconds] [libFuzzer options...]
#
# Builds the fuzz target of the library's exports with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/, then
# fuzzes it for the given time (default 300 s). New inputs go to
# fuzz/corpus-work/ (not checked in), seeded from fuzz/corpus/; a crash is
# written to build-fuzz/crash-* and replays with
#   build-fuzz/bin/orvik_fuzz build-fuzz/crash-<hash>
# or, without clang, build/bin/orvik_fuzz_replay build-fuzz/crash-<hash>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true

scripts/install-deps.sh --extras
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DSHEETPICK_SANITIZE=ON -DSHEETPICK_FUZZER=ON -DSHEETPICK_GUI=OFF -DSHEETPICK_BENCH=OFF >/dev/null
cmake --build build-fuzz --target orvik_fuzz

mkdir -p fuzz/corpus-work
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec build-fuzz/bin/orvik_fuzz -max_total_time="$seconds" -timeout=10 -max_len=256 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ "$@" fuzz/corpus-work fuzz/corpus
