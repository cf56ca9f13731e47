#!/usr/bin/env bash
# Builds the program and starts it; extra arguments go to morvax (for example --devices=none).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVAX_BUILD_DIR:-$top/build}
"$top/scripts/build.sh" --target morvax
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: set DISPLAY, or QT_QPA_PLATFORM=offscreen to run without a window." >&2
fi
exec "$build/src/qt/morvax" "$@"
