#!/usr/bin/env bash
# Playground suite: builds the WebAssembly module into the JS package
# (npm run build in js/) and the native command-line tool, then drives the
# playground page (web/) in Debian's chromium, headless, with playwright-core,
# and compares what the page shows with the native library's results.
# Screenshots and the maps saved from the page go to build/playground-test/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/playground

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_TESTS=OFF -DGRIDSEEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target gridseek_cli

npm_quiet=(--no-audit --no-fund --loglevel=error)
cd "$root/js"
if [[ -f package-lock.json ]]; then npm ci "${npm_quiet[@]}"; fi
npm run build

cd "$root/web/test"
npm ci "${npm_quiet[@]}"
GRIDSEEK_TOOL="$build/tools/gridseek" GRIDSEEK_ARTIFACTS="$root/build/playground-test" npm test
