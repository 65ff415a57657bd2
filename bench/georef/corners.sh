#!/usr/bin/env bash
# The frame's corners found in 200 drawn scans (tests/geo/scans/corner_run.py):
# found within 2 px, refused by name, or wrong.
#   bench/georef/corners.sh [BUILD] [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
SHEETPICK_CLI="$build/bin/sheetpick-cli" /usr/bin/python3 \
  "$here/../../tests/geo/scans/corner_run.py" "${2:-200}" 0 "$work"
