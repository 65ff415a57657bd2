#!/usr/bin/env bash
# Builds the Debian packages into build/packages/ with CPack: sheetpick (the
# desktop program and its library), sheetpick-cli, libsheetpick-dev,
# python3-sheetpick, qgis-plugin-sheetpick and postgresql-15-sheetpick.
# Installs what is missing and builds build/ first; the packages take the
# files from that build (see packaging/CMakeLists.txt).
#
#   scripts/package.sh
#   sudo apt install ./build/packages/*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
rm -f build/packages/*.deb
cpack --config build/CPackConfig.cmake -B build/packages
rm -rf build/packages/_CPack_Packages
ls -l build/packages/*.deb
