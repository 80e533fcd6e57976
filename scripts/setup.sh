#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing,
# then configures build/ and builds the targets given (everything when none).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make binutils pkg-config libgtest-dev libunicorn-dev libncurses-dev tmux screen less
          libansilove-dev libpng-dev chromium fonts-dejavu-core dpkg-dev man-db clang
          dosbox xvfb xdotool x11-apps libvterm-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
