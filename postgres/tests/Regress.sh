#!/usr/bin/env bash
# Regress.sh [--released <folder>] <scratch> <pg_config> <source folder> <output folder> <test>...
# Runs pg_regress (PGXS's) against the server that Server.sh started in
# <scratch>: each sql/<test>.sql through psql, its output compared with
# expected/<test>.out; on a difference, the differences are shown. With
# --released, the install scripts of released versions in <folder> are put
# beside the server's own first, for the tests of ALTER EXTENSION UPDATE.
set -euo pipefail
released=
if [ "$1" = --released ]; then
  released=$2
  shift 2
fi
scratch=$(readlink -f "$1")  # the real folder: a short socket path
pg_config=$2
source=$3
output=$4
shift 4
if [ -n "$released" ]; then
  cp "$released"/sheetpick--*.sql "$scratch"/usr/share/postgresql/*/extension/
fi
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
