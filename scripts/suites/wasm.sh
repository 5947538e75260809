#!/usr/bin/env bash
# The WebAssembly module and the JavaScript package (js/): builds the module
# (build/wasm) and the native results programs (build/release), runs npm test
# (case files and random maps against the native library and the native
# search library, the module's imports and exports, out of memory, input
# checks, the Worker wrapper in Node and in chromium), packs the package and
# installs the tarball into an empty project, where it must load and search
# and its declarations must type-check; then the benchmark's quick mode
# (fails only on a wrong result).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc)
typescript=typescript@5.9.3

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target gridseek_native_results gridseek_native_search_results gridseek_cli -j"$jobs"

cd js
npm run build
npm test
# The Worker wrapper in Debian's chromium, headless (playwright-core from the lock file; no browser is downloaded).
(cd test/browser && npm ci --no-audit --no-fund --silent && npm test)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npm pack --pack-destination "$work" --silent >/dev/null
tarball=$(ls "$work"/gridseek-*.tgz)
echo "wasm: packed $(basename "$tarball"), $(stat -c %s "$tarball") bytes:"
tar -tzf "$tarball" | sed 's/^/  /'
mkdir "$work/app"
cp test/package-check/check.mjs test/package-check/check.ts "$work/app/"
(
  cd "$work/app"
  npm init -y >/dev/null && npm pkg set type=module
  npm install --no-audit --no-fund --silent "$tarball" "$typescript"
  node check.mjs "$root/examples/maps/maze.bmp"
  npx --no-install tsc --strict --noEmit --target es2022 --module node16 --moduleResolution node16 \
    --lib es2022,dom check.ts
  echo "package check: declarations type-check"
)

cd bench
npm ci --no-audit --no-fund --silent
cd "$root"
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_TESTS=OFF -DGRIDSEEK_BUILD_TOOLS=OFF \
  -DGRIDSEEK_BUILD_BENCH=ON >/dev/null
cmake --build build/bench --target gridseek_bench_host -j"$jobs"
node --expose-gc js/bench/bench.mjs --quick
