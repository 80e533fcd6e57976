#!/usr/bin/env bash
# Builds the terminal viewer of the introduction (and nothing else), then
# shows it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh intro_viewer
echo "Built: build/intro_viewer"
if [ -t 0 ] && [ -t 1 ]; then
  exec build/intro_viewer
fi
echo "Not starting build/intro_viewer: its standard input and output must be a terminal; run it from one."
