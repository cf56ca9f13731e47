#!/usr/bin/env bash
# The fuzz targets of fuzz/: built with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into build-fuzz/ (or $MORVAX_FUZZ_BUILD_DIR).
#   scripts/fuzz.sh build               build the targets and the seed writer
#   scripts/fuzz.sh seeds               rewrite the seed corpus fuzz/corpus/<target>/ with the program's writers
#   scripts/fuzz.sh run TARGET SECONDS  fuzz one target (params, datapoint, run, bmp, tga, frame); findings go to build-fuzz/findings/
#   scripts/fuzz.sh all SECONDS         fuzz every target for SECONDS each
#   scripts/fuzz.sh smoke [SECONDS]     every target for a few seconds (default 3) on a copy of its seeds
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVAX_FUZZ_BUILD_DIR:-$top/build-fuzz}
targets=(params datapoint run bmp tga frame)
# Inputs up to the size of real files: a run of five camera-sized data points takes about 86 KB.
max_len=131072

build() {
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DMORVAX_BUILD_GUI=OFF -DMORVAX_BUILD_TESTS=OFF -DMORVAX_BUILD_BENCH=OFF -DMORVAX_BUILD_FUZZ=ON >/dev/null
  mkdir -p "$build"
  cmake --build "$build" -j "$(nproc)" --target make_seeds "${targets[@]/#/fuzz_}" >"$build/build.log" 2>&1 ||
    { tail -40 "$build/build.log" >&2; return 1; }
}

# run TARGET SECONDS CORPUS: fuzzes TARGET for SECONDS on CORPUS (seeds read from fuzz/corpus/TARGET too).
run() {
  local target=$1 seconds=$2 corpus=$3
  rm -rf "$build/findings/$target"
  mkdir -p "$corpus" "$build/findings/$target"
  # The last status line ("DONE cov: ... ft: ...") gives the coverage reached.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 -rss_limit_mb=2048 \
    -timeout=30 -artifact_prefix="$build/findings/$target/" "$corpus" "$top/fuzz/corpus/$target" 2>&1 |
    grep -E "^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|==|SUMMARY|.*property broken)" || true
  # libFuzzer exits non-zero on a finding; the artifacts tell.
  if compgen -G "$build/findings/$target/*" >/dev/null; then
    echo "fuzz_$target: findings in $build/findings/$target" >&2
    return 1
  fi
}

case "${1:-}" in
  build) build ;;
  seeds)
    build
    rm -rf "$top/fuzz/corpus"
    "$build/fuzz/make_seeds" "$top/fuzz/corpus"
    ;;
  run)
    [[ $# -eq 3 ]] || { echo "usage: $0 run TARGET SECONDS" >&2; exit 2; }
    build
    run "$2" "$3" "$build/corpus/$2"
    ;;
  all)
    [[ $# -eq 2 ]] || { echo "usage: $0 all SECONDS" >&2; exit 2; }
    build
    status=0
    for t in "${targets[@]}"; do echo "== $t"; run "$t" "$2" "$build/corpus/$t" || status=1; done
    exit $status
    ;;
  smoke)
    build
    status=0
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    for t in "${targets[@]}"; do echo "== $t"; run "$t" "${2:-3}" "$scratch/$t" || status=1; done
    exit $status
    ;;
  *)
    sed -n '2,9p' "$0" >&2
    exit 2
    ;;
esac
