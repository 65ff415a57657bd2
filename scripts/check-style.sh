#!/usr/bin/env bash
# The tree's C++ as .clang-format writes it, and the core without the
# findings of the checks in .clang-tidy. Runs from ./test (CTest: style);
# by hand:
#   scripts/check-style.sh            check, and say where
#   scripts/check-style.sh --fix      format the tree in place
# clang-tidy needs a build folder with compile_commands.json (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
# The tree's C++: what git tracks, or, in a copy without git, every source
# but the build folders' and the npm packages'.
sources_of() {  # PATTERN...
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files "$@"
  else
    local names=()
    for pattern in "$@"; do names+=(-o -path "./$pattern"); done
    find . \( -path './build*' -o -path '*/node_modules' -o -path './.git' \) -prune -o \
      \( "${names[@]:1}" \) -type f -print | sed 's|^\./||' | sort
  fi
}
mapfile -t sources < <(sources_of '*.cpp' '*.h' | grep -v '^fuzz/corpus')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
status=0
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/sheetpick-format.$$; then
  grep -E '^[^ ].*: (warning|error):' /tmp/sheetpick-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/not as .clang-format writes it: /' >&2
  echo "scripts/check-style.sh --fix formats them" >&2
  status=1
fi
rm -f /tmp/sheetpick-format.$$
if [ -f "$build/compile_commands.json" ]; then
  if ! sources_of 'library/*.cpp' |
      xargs -P"$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null; then
    status=1
  fi
else
  echo "no $build/compile_commands.json: clang-tidy not run" >&2
fi
exit $status
