#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVAX_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
# The fuzz targets keep building and holding their properties: a short run of each when clang is there.
if command -v clang++ >/dev/null; then
  "$top/scripts/fuzz.sh" smoke 3
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
