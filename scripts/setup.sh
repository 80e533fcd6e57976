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
# Node.js may come from elsewhere than Debian (NodeSource's nodejs holds its
# own npm and conflicts with Debian's npm): Debian's only when there is none.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# DOSBox-X for the end-to-end test, as the lock file gives it; npm ci
# leaves node_modules/.package-lock.json newer than the lock file it followed.
if [ ! tests/node_modules/.package-lock.json -nt tests/package-lock.json ]; then
  npm ci --prefix tests --no-audit --no-fund >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
