#!/usr/bin/env bash
# LoaderRefuses.sh <host> <library> <stub-1> <stub-2> <stub-3> <stub-4>
#
# <host> is a program bound to the library at start-up (orvik_host), which
# prints "started" first thing in main. Each stub is a library of the same
# file name that lacks export 1..4. The host is copied into throw-away folders,
# laid out like the build tree (bin/ and lib/ side by side), and the loader
# must: run it with the real library beside it; refuse it without a library;
# refuse it with each stub, before main.
set -uo pipefail
unset LD_LIBRARY_PATH LD_PRELOAD

host=$1 library=$2
shift 2
stubs=("$@")
names=(OrvikClear OrvikAddLine OrvikFillSpisokMap OrvikSetProection)
libname=$(basename "$library")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# lay_out <folder> [<library>]: the host in <folder>/bin, the library in <folder>/lib.
lay_out() {
    mkdir -p "$1/bin" "$1/lib"
    cp "$host" "$1/bin/probe"
    if [ $# -gt 1 ]; then cp "$2" "$1/lib/$libname"; fi
}

# expect <case> <folder> <exit code> [<text that stderr must hold>...]
expect() {
    local what=$1 folder=$2 code=$3 out err status text
    shift 3
    out=$("$folder/bin/probe" 2>"$work/stderr")
    status=$?
    err=$(cat "$work/stderr")
    local ok=1
    [ "$status" -eq "$code" ] || ok=0
    for text in "$@"; do grep -qF -- "$text" <<<"$err" || ok=0; done
    if [ "$code" -ne 0 ] && grep -q started <<<"$out"; then ok=0; fi
    if [ $ok -eq 1 ]; then
        echo "ok: $what (exit $status)"
    else
        echo "FAILED: $what: exit $status, expected $code and stderr with: $*"
        echo "  stdout: $out"
        echo "  stderr: $err"
        failures=$((failures + 1))
    fi
}

lay_out "$work/real" "$library"
expect "runs with its library" "$work/real" 0

lay_out "$work/none"
expect "refused without its library" "$work/none" 127 "error while loading shared libraries: $libname"

for i in 0 1 2 3; do
    lay_out "$work/short$i" "${stubs[$i]}"
    expect "refused when ${names[$i]} is missing" "$work/short$i" 127 \
        "symbol lookup error" "undefined symbol: ${names[$i]}"
done

[ $failures -eq 0 ]
