#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (apart from the
# gcc build) and runs each for SECONDS seconds, 60 unless given:
#   fuzz/run.sh [SECONDS] [TARGET...]      TARGET: source image viewer import
# New inputs go to build-fuzz/corpus/TARGET; the seeds in fuzz/seeds/TARGET
# are read, never written. A crash stops the script with libFuzzer's report
# and the input that caused it (crash-* in the current directory).
#
# The targets that read files take inputs up to the size the tool reads
# (MAX_INPUT_BYTES, 512 KiB), not libFuzzer's default of about 4 KiB, and
# their seeds include files of a real document's size (intro.sdoc's body
# repeated to 60 KiB, its image and program; README.md as text and as ANSI
# art) and, for source and import, one of about twice what an image holds;
# a run that needs more than 512 MB for one input fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(source image viewer import)

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build-fuzz -DSELFDOC_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-fuzz -j2 >/dev/null

for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "fuzz_$t: ${seconds} s"
  log="build-fuzz/fuzz_$t.log"
  sizes=()
  [ "$t" = viewer ] || sizes=(-max_len=524288 -rss_limit_mb=512)
  if "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -dict="fuzz/$t.dict" "${sizes[@]}" \
       "build-fuzz/corpus/$t" "fuzz/seeds/$t" >"$log" 2>&1; then
    tail -n 1 "$log"
  else
    cat "$log"
    echo "fuzz_$t failed"
    exit 1
  fi
done
