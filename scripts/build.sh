#!/usr/bin/env bash
# Configures and builds everything into build/ (or $MORVAX_BUILD_DIR). In CI (CI=true) warnings
# are errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build=${MORVAX_BUILD_DIR:-$top/build}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"
