#!/usr/bin/env bash
# Regress.sh <scratch> <pg_config> <source folder> <output folder> <test>...
# Runs pg_regress (PGXS's) against the server that Server.sh started in
# <scratch>: each sql/<test>.sql through psql, its output compared with
# expected/<test>.out; on a difference, the differences are shown.
set -euo pipefail
scratch=$(readlink -f "$1")  # the real folder: a short socket path
pg_config=$2
source=$3
output=$4
shift 4
regress=$(dirname "$("$pg_config" --pgxs)")/../test/regress/pg_regress
[ -f "$scratch/port" ] || { echo "FAIL: no server started in $scratch" >&2; exit 1; }
rm -rf "$output"
mkdir -p "$output"
if ! "$regress" --host="$scratch" --port="$(cat "$scratch/port")" --user=postgres \
    --dbname=sheetpick_regress --inputdir="$source" --outputdir="$output" \
    --bindir="$("$pg_config" --bindir)" "$@"; then
  cat "$output/regression.diffs" >&2 || true
  exit 1
fi
