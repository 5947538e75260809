#!/usr/bin/env bash
# Builds the gridseek command-line tool and runs it on the bundled maps:
# a path through the maze, an ore search in the cave and the depth of every
# cell of the maze from its corner, each drawn as a PNG in out/. It installs only the packages that this build needs (as root, when
# any is missing); scripts/test.sh installs the rest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" --example --if-missing

build=build/example
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_TESTS=OFF -DGRIDSEEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target gridseek_cli >/dev/null
mkdir -p out

echo "\$ gridseek path examples/maps/maze.bmp 1 1 39 29 --draw out/maze-path.png"
"$build/tools/gridseek" path examples/maps/maze.bmp 1 1 39 29 --draw out/maze-path.png
echo
echo "\$ gridseek ore examples/maps/cave.bmp 6 16 --draw out/cave-ore.png"
"$build/tools/gridseek" ore examples/maps/cave.bmp 6 16 --draw out/cave-ore.png
echo
echo "\$ gridseek tree examples/maps/maze.bmp 1 1 --draw out/maze-depth.png"
"$build/tools/gridseek" tree examples/maps/maze.bmp 1 1 --draw out/maze-depth.png
echo
echo "pictures: out/maze-path.png out/cave-ore.png out/maze-depth.png (the tool: $build/tools/gridseek)"
