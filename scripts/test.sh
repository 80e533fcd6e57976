#!/usr/bin/env bash
# Builds everything, runs every test (CTest's summary), then runs each fuzz
# target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
ctest --output-on-failure -j2 --timeout 600
cd ..
# Each fuzz target for a minute, built apart with clang (fuzz/run.sh).
fuzz/run.sh 60
