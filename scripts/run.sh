#!/usr/bin/env bash
# Builds everything, then shows the introduction in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "Built: build/selfdoc, build/intro_viewer, build/notes_viewer, build/dos/INTRO.EXE, build/dos/NOTES.EXE"
if [ -t 0 ] && [ -t 1 ] && [ -x build/intro_viewer ]; then
  exec build/intro_viewer
fi
