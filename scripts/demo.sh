#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Quorvane and runs its demo line: a simulated
# call that goes through every state, with traffic, a drop and a new call, repeating.
# Pass --scenario FILE to run another script, or no argument for the built-in one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-demo -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target quorvane quorvane_sounds
# The program plays its cues from the current directory, as it always does.
cd build-demo/res/sounds
if [ "$#" -eq 0 ]; then set -- --demo; fi
exec ../../app/quorvane "$@"
