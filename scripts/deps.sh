#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing, and the decimal-comma
# locale the export tests use. In CI (CI=true) the optional packages are required as well, so the
# tests of every back end run there: one that cannot be installed fails the run.
set -euo pipefail
packages=(cmake g++ make ccache pkg-config qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          libopencv-core-dev libopencv-imgproc-dev libtiff-dev python3-tifffile poppler-utils xdg-utils locales)
# Optional: real GenICam cameras (--devices=aravis); aravis-0.8.pc also names libusb-1.0 and zlib;
# real DAQ boards through comedi (--board=comedi).
# clang with libFuzzer: the fuzz smoke run of the test command.
# Without them the build has no real devices, and the fuzz targets are not run.
optional=(libaravis-dev libusb-1.0-0-dev zlib1g-dev libcomedi-dev clang libclang-rt-dev)
# A locale whose decimal separator is a comma.
comma_locale=de_DE.UTF-8

if [ "${CI:-}" = true ]; then
  packages+=("${optional[@]}")
  optional=()
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_optional+=("$p")
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_optional[@]} -gt 0 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  echo "Installing (optional): ${missing_optional[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing_optional[@]}" ||
    echo "Optional packages not installed: building without real cameras, fuzz targets not run" >&2
fi

# locale -a names it de_DE.utf8.
if ! locale -a 2>/dev/null | grep -qix "${comma_locale/UTF-8/utf8}"; then
  echo "Generating the locale $comma_locale"
  $sudo localedef -i "${comma_locale%%.*}" -f UTF-8 "$comma_locale"
fi
