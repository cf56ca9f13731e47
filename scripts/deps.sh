#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail
packages=(cmake g++ make ccache pkg-config qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          libopencv-core-dev libopencv-imgproc-dev libtiff-dev python3-tifffile poppler-utils xdg-utils)
# Optional: real GenICam cameras (--devices=aravis); aravis-0.8.pc also names libusb-1.0 and zlib;
# real DAQ boards through comedi (--board=comedi). Without them the build has no real devices.
optional=(libaravis-dev libusb-1.0-0-dev zlib1g-dev libcomedi-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_optional+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  echo "Installing (optional): ${missing_optional[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing_optional[@]}" ||
    echo "Optional packages not installed: building without real cameras" >&2
fi
