#!/usr/bin/env bash
# CompletionTest.sh <bash completion file> <sheetpick-cli>
# Drives the bash completion of sheetpick-cli as bash does on Tab: sets the
# command line in COMP_WORDS and calls the completion function, then checks
# what it offers against what the tool's own --help lists and against the
# values the tool accepts.
set -uo pipefail
completion=$1
cli=$2
for f in /usr/share/bash-completion/bash_completion "$completion"; do
  # shellcheck disable=SC1090
  source "$f" || { echo "cannot read $f" >&2; exit 1; }
done
failures=0

# offers "<command line up to the cursor>": the offered words, sorted, one a line.
offers() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  read -r -a COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _sheetpick_cli sheetpick-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort
}

expect() {
  local line=$1 want got
  want=$(printf '%s\n' "${@:2}" | sed '/^$/d' | LC_ALL=C sort)
  got=$(offers "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line<Tab>' offers [$(echo $got)], expected [$(echo $want)]" >&2
    failures=$((failures + 1))
  fi
}

expect "sheetpick-cli --format " text json csv geojson
expect "sheetpick-cli --format=" text json csv geojson
expect "sheetpick-cli 55.75 37.62 --format g" geojson
expect "sheetpick-cli --encoding " utf-8 cp1251
expect "sheetpick-cli --scale " 1M 500k 200k 100k 50k 25k 10k 5k 2k
expect "sheetpick-cli --scale 2" 200k 25k 2k
expect "sheetpick-cli --scale 1M,5" 1M,500k 1M,50k 1M,5k
expect "sheetpick-cli --input-string " ""
expect "sheetpick-cli --no-t" --no-titles

# File names after the options that take a file.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/routes"
touch "$scratch/points.txt" "$scratch/plan.csv"
cd "$scratch" || exit 1
for option in --input-file --output-file --export; do
  expect "sheetpick-cli $option " plan.csv points.txt routes
  expect "sheetpick-cli $option p" plan.csv points.txt
done
cd - >/dev/null || exit 1

# "--" offers exactly the options that --help lists, found here by a plain
# look at its option lines.
listed=$("$cli" --help | grep -oE '^  -[-a-zA-Z0-9]+( |$)' | tr -d ' ' | LC_ALL=C sort -u)
if [ "$(echo "$listed" | wc -l)" -lt 10 ]; then
  echo "FAIL: found only [$(echo $listed)] in $cli --help" >&2
  failures=$((failures + 1))
fi
expect "sheetpick-cli -" $listed

[ $failures -eq 0 ] && echo "bash completion: all offers as expected"
exit $((failures > 0))
