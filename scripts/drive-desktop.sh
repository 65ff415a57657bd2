#!/usr/bin/env bash
# Drives the real desktop program on a virtual X server (Xvfb) with xdotool,
# as a user would, and saves a screenshot after each step in OUT (default
# build/desktop-shots): the main window refusing 75 minutes and then
# answering 55°45'20" 37°37'; the map window opened by Ctrl+D;
# a GPX file opened through "Открыть…"; a box dragged on the map; a sheet
# found by its name; the map exported to PDF (checked for the sheets' names
# with pdftotext when it is there). Exits 77 (skipped) without Xvfb, xdotool
# or ImageMagick's import.
#
#   scripts/drive-desktop.sh [BUILD_DIR [OUT]]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
out="$(realpath -m "${2:-$build/desktop-shots}")"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "drive-desktop: $tool is not installed; skipped"; exit 77; }
done
mkdir -p "$out"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to a pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <&3
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb HOME="$work" XDG_CONFIG_HOME="$work/config"
# The windows' titles are Russian: xdotool finds them only in a UTF-8 locale
# (a fresh machine's shell may have none).
export LC_ALL=C.UTF-8

shot() { import -window root "$out/$1.png"; echo "drive-desktop: $out/$1.png"; }
wait_window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
# A point inside window $1, $2 and $3 pixels from its top left corner.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

"$build/bin/SheetPick" >"$work/program.log" 2>&1 &
pids+=($!)
main="$(timeout 30 bash -c "$(declare -f wait_window); wait_window 'Подборка номенклатур карт'")"
sleep 1
shot 1-main-window

# Point A typed with 75 minutes: "Подбор" refuses it, naming the field, in Russian.
# Places in the main window as laid out on this screen (its top left corner is 0 0).
click_at "$main" 157 290                       # "Точка A"
click_at "$main" 194 331; xdotool key Home; xdotool type --delay 30 "0557500"   # latitude
click_at "$main" 194 378; xdotool key Home; xdotool type --delay 30 "0373700"   # longitude
click_at "$main" 437 322                       # "Подбор"
sleep 1
shot 1-refused-minutes
xdotool key Return
sleep 0.5
click_at "$main" 194 331; xdotool key Home; xdotool type --delay 30 "0554520"
click_at "$main" 437 322
sleep 1
shot 1-chosen

xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+d
map="$(timeout 30 bash -c "$(declare -f wait_window); wait_window 'Карта листов'")"
xdotool windowsize --sync "$map" 1100 760 windowmove --sync "$map" 20 20
sleep 1
shot 2-map-window

# Open a GPX file: Alt+О is "Открыть…"; Qt's own file dialog takes a typed path.
cp examples/walk.gpx "$work/walk.gpx"
xdotool windowfocus --sync "$map" key --clearmodifiers alt+Cyrillic_o
sleep 1.5
xdotool type --delay 20 "$work/walk.gpx"
xdotool key Return
sleep 2
shot 3-gpx-opened

# Drag a box: the tool list (clicked open), one down to "Рамка", then drag over the map.
tool_list() { click_at "$map" 310 42; xdotool key "$@" Return; }
tool_list Down
sleep 0.5
xdotool mousemove --window "$map" 150 200 mousedown 1 mousemove --window "$map" 260 320 \
  mousemove --window "$map" 330 420 mouseup 1
sleep 1
shot 4-box-drawn

# Find a sheet: back to the look tool, a click on the map, Tab to the name field.
tool_list Up Up Up
click_at "$map" 60 700
xdotool key Tab
xdotool type --delay 20 "n-37-4-в-a"
xdotool key Return
sleep 1
shot 5-sheet-found

# Export to PDF: Alt+Э is "Экспорт…".
xdotool key --clearmodifiers alt+Cyrillic_e
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 20 "$out/map.pdf"
xdotool key Return
sleep 2
shot 6-exported
if [ -s "$out/map.pdf" ] && command -v pdftotext >/dev/null; then
  pdftotext "$out/map.pdf" - | grep -q "N-37-4-В-а" && echo "drive-desktop: the PDF holds the sheets' names" ||
    { echo "drive-desktop: the PDF lacks N-37-4-В-а" >&2; exit 1; }
fi
echo "drive-desktop: screenshots in $out"
