#!/usr/bin/env bash
# Builds everything and runs every test, then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and
# runs every test there too (each run ends with CTest's summary), then runs
# each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
(cd build && ctest --output-on-failure -j2 --timeout 600)

# The 16-bit DOS objects never see these flags (platform/dos/CMakeLists.txt).
# Any sanitizer report fails its test; LeakSanitizer ignores only what the
# Unicorn engine keeps (scripts/lsan.supp).
echo "Again with AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-sanitize -j"$(nproc)"
suppressions="$PWD/scripts/lsan.supp"
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions="$suppressions":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j2 --timeout 600)

# Each fuzz target for a minute, built apart with clang (fuzz/run.sh).
fuzz/run.sh 60
