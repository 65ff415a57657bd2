#!/usr/bin/env bash
# Configures and builds into build/.
#   scripts/build.sh            everything: the programs, the Python package, the
#                               database extension, the QGIS plugin, the web page
#                               and the tests (the parts whose tools are installed)
#   scripts/build.sh desktop    only the desktop program and its library
set -euo pipefail
cd "$(dirname "$0")/.."
# Every part named each time, so that one build folder serves both: a
# desktop-only configure is undone by the next full one, and a folder made
# before some dependency was installed takes it up once it is there.
case "${1:-}" in
  desktop)
    parts=(-DBUILD_TESTING=OFF -DSHEETPICK_CLI=OFF -DSHEETPICK_QGIS=OFF -DSHEETPICK_PYTHON=OFF
           -DSHEETPICK_WEB=OFF -DSHEETPICK_POSTGRES=OFF)
    targets=(--target SheetPick) ;;
  "")
    parts=(-DBUILD_TESTING=ON -DSHEETPICK_CLI=ON -DSHEETPICK_QGIS=ON -DSHEETPICK_PYTHON=AUTO
           -DSHEETPICK_WEB=AUTO -DSHEETPICK_POSTGRES=AUTO)
    targets=() ;;
  *) echo "usage: $0 [desktop]" >&2; exit 2 ;;
esac
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${parts[@]}"
else
  cmake -S . -B build "${parts[@]}" > /dev/null
fi
cmake --build build -j"$(nproc)" "${targets[@]}"
