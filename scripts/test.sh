#!/usr/bin/env bash
# Builds everything and runs every test; then the tests of the toolkit-free folders once more in a
# build with the address and undefined-behaviour sanitizers (build-asan/, or $MORVAX_ASAN_BUILD_DIR),
# and the installed program from a temporary prefix. In CI (CI=true) warnings are errors, and a
# test that did not run (skipped, disabled, its back end or tool missing) fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVAX_BUILD_DIR:-$top/build}
asan_build=${MORVAX_ASAN_BUILD_DIR:-$top/build-asan}
ci=false
[ "${CI:-}" = true ] && ci=true
"$top/scripts/build.sh"

# The fuzz targets keep building and holding their properties: a short run of each when clang is there.
if command -v clang++ >/dev/null; then
  "$top/scripts/fuzz.sh" smoke 3
elif $ci; then
  echo "CI: clang++ is missing, the fuzz targets cannot run" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# ctest: every test, with its JUnit report; in CI a test that did not run fails.
run_tests() {
  local dir=$1 report=$2
  shift 2
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --output-junit "$report" "$@"
  if $ci; then
    python3 "$top/scripts/tests_not_run.py" "$report"
  fi
}

run_tests "$build" "$scratch/tests.xml"

# The sanitizer build: the tests without the Qt layer (Qt's own libraries are not instrumented), no
# benchmarks. -O1 keeps it quick to build and to run; a finding of either sanitizer ends its test
# with a failure.
cmake -S "$top" -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DMORVAX_BUILD_GUI=OFF -DMORVAX_BUILD_BENCH=OFF -DMORVAX_TEST_TIMEOUT=1500 >/dev/null
cmake --build "$asan_build" -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests "$asan_build" "$scratch/tests-asan.xml"

# The program as a lab machine gets it.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
"$scratch/prefix/bin/morvax-cli" --help >/dev/null
test -x "$scratch/prefix/bin/morvax"
echo "The installed morvax-cli starts"
