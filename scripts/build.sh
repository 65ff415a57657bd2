#!/usr/bin/env bash
# Configures and builds into build/
set -euo pipefail
cd "$(dirname "$0")/.."
# Configured every time (a second or two): a build folder made before some
# dependency was installed takes it up once it is there.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
else
  cmake -S . -B build > /dev/null
fi
cmake --build build -j"$(nproc)"
