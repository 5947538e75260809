#!/usr/bin/env bash
# Builds the benchmark (Release, build/bench) and runs its quick mode: both tables
# on small maps, libtcod beside the short questions when the build found it, a few
# seconds. Fails on a wrong result only; the timings are printed, never judged.
# The full run is a separate command, build/bench/bench/gridseek_bench
# (docs/performance.md, "Reproduce"), and --against compares two builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
dir=build/bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_TESTS=OFF -DGRIDSEEK_BUILD_TOOLS=OFF \
  -DGRIDSEEK_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" --target gridseek_bench -j"$(nproc)"
"$dir/bench/gridseek_bench" --quick
