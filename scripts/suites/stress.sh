#!/usr/bin/env bash
# Stress suite: a Release build in build/stress, then the 24-bit serpentine
# map at 8192 x 8192 (201 MB file) and at 16384 x 16384 (805 MB file) through
# both searches; prints the time of each search and the peak resident size of
# the whole process (ru_maxrss), the host's own copy of the map included.
# GRIDSEEK_STRESS_SIDES changes the sides (space-separated).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/stress
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_BENCH=OFF -DGRIDSEEK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target gridseek_stress gridseek
for side in ${GRIDSEEK_STRESS_SIDES:-8192 16384}; do
  "$build/tests/stress/gridseek_stress" "$side"
done
