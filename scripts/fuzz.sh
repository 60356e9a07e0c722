#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) in a folder of their own, and
# runs each for a fixed time from its committed corpus. A finding stops the script with the
# input saved under <build>/fuzz-findings.
# Usage: scripts/fuzz.sh [build folder, default build-fuzz] [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}
CC=clang CXX=clang++ cmake -S . -B "$build" -DQUORVANE_FUZZ=ON -DQUORVANE_SANITIZE=ON -DQUORVANE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target quorvane_fuzzers
mkdir -p "$build/fuzz-findings"
for fuzzer in "$build"/tests/fuzz/quorvane_*_fuzzer; do
  name=$(basename "$fuzzer")
  name=${name#quorvane_}
  name=${name%_fuzzer}
  # New inputs go to a scratch folder: the committed corpus is only read.
  work=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  # A cue must be decoded or refused within milliseconds: two seconds is a hang.
  status=0
  "$fuzzer" -max_total_time="$seconds" -timeout=2 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$name-" "$work" "tests/fuzz/corpus/$name" >"$work.log" 2>&1 ||
    status=$?
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work.log" >&2
    echo "fuzz target $name failed (status $status); inputs in $build/fuzz-findings" >&2
    exit 1
  fi
  grep -E "^Done|stat::number_of_executed_units" "$work.log"
  rm -f "$work.log"
done
