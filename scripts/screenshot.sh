#!/usr/bin/env bash
# Draws the pictures of the desktop program in docs/ from the real windows,
# with no display needed (Qt's offscreen platform): the main window holding
# Moscow to Tula traced in both projections, the print window opened on that
# selection, and the sheet diagram opened on it by its shortcut (at 1:100 000).
# The points are typed and the buttons clicked as a user would.
#
#   scripts/screenshot.sh                         # builds build/ first
#   BUILD_DIR=build-mine scripts/screenshot.sh    # another, configured build tree
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ "$build" = build ]; then
  scripts/install-deps.sh
  scripts/build.sh
else
  cmake --build "$build" --target sheetpick_screenshot
fi
QT_QPA_PLATFORM=offscreen "$build/bin/sheetpick_screenshot" \
  docs/sheetpick-main.png docs/sheetpick-print.png docs/sheetpick-diagram.png
echo "Wrote docs/sheetpick-main.png, docs/sheetpick-print.png and docs/sheetpick-diagram.png"
