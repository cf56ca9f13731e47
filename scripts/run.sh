#!/usr/bin/env bash
# Builds the program and starts it; extra arguments go to morvax (for example --devices=none).
# Without a display it records a short demo run with the headless tool instead and says where it went.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVAX_BUILD_DIR:-$top/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  "$top/scripts/build.sh" --target morvax-cli
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are not set), so the program's window cannot open."
  echo "Recording a demo run of 10 data points of a growing nerve cell, with simulated devices and the laser"
  echo "on, instead (virtual clock: 50 s of recording take a moment)..."
  output=$("$build/src/cli/morvax-cli" record --count 10 --virtual-time --beam on --sample neuron)
  run=$(head -n 1 <<<"$output")
  tail -n +2 <<<"$output"
  echo
  echo "The run is in $(dirname "$run")/ (under \$HOME/Morvax/Data/):"
  echo "  $run"
  echo "Open it in the program on a machine with a display:  $top/scripts/run.sh $run"
  echo "Look at it here:  $build/src/cli/morvax-cli inspect $run"
  echo "To run the program without a window anyway:  QT_QPA_PLATFORM=offscreen $0"
  exit 0
fi
"$top/scripts/build.sh" --target morvax
exec "$build/src/qt/morvax" "$@"
