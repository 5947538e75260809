#!/usr/bin/env bash
# The 32-bit Linux build: both libraries (the two exports and the search
# library) and the whole GoogleTest suite built with -m32 into build/linux32,
# where intptr_t and so the callers' variables are 32 bits, as are size_t and
# the search library's counts and offsets, and ctest on it, the search
# library's tests among it. Then the build is installed and a CMake project
# of its own (tests/consumer), also -m32, finds it with find_package and runs a
# host of each library. Debian ships GoogleTest's libraries for the host
# architecture only, so a 32-bit GoogleTest is built from its sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
out=build/linux32
toolchain=$root/cmake/linux-i686.cmake
jobs=$(nproc)

[[ -d /usr/src/googletest ]] || { echo "linux32: /usr/src/googletest missing (googletest package)" >&2; exit 1; }
echo 'int main(){return sizeof(void*)==4?0:1;}' > /tmp/gridseek-m32-probe.$$.c
if ! gcc -m32 -o /tmp/gridseek-m32-probe.$$ /tmp/gridseek-m32-probe.$$.c 2>/dev/null || ! /tmp/gridseek-m32-probe.$$; then
  rm -f /tmp/gridseek-m32-probe.$$ /tmp/gridseek-m32-probe.$$.c
  echo "linux32: gcc -m32 cannot build or run programs (g++-multilib missing?)" >&2
  exit 1
fi
rm -f /tmp/gridseek-m32-probe.$$ /tmp/gridseek-m32-probe.$$.c

gtest=$root/$out/gtest
bash "$root/scripts/build-googletest.sh" "$toolchain" $out/googletest "$gtest"

# -O2, not the usual -O3: GCC 12's -O3 inlining gives false -Wrestrict and
# -Wfree-nonheap-object reports inside std::string and std::vector at -m32.
# The benchmarks and the command-line tools need host-architecture libraries
# (Google Benchmark, libpng) that are not installed for i386.
cmake -S . -B $out -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DGTest_DIR="$gtest/lib/cmake/GTest" -DGRIDSEEK_BUILD_TOOLS=OFF -DGRIDSEEK_BUILD_BENCH=OFF \
  -DGRIDSEEK_BUILD_FUZZ=OFF >/dev/null
cmake --build $out -j"$jobs"

for so in $out/src/libgridseek.so $out/src/libgridseek_search.so; do
  file -L "$so" | grep -q 'ELF 32-bit' || { echo "linux32: $so is not a 32-bit library" >&2; exit 1; }
done
# The search library's GoogleTest cases are among those ctest runs.
search_tests=$(ctest --test-dir $out -N -R 'SearchLibrary' | sed -n 's/^Total Tests: //p')
[[ ${search_tests:-0} -gt 0 ]] || { echo "linux32: no search library test in $out" >&2; exit 1; }
echo "linux32: $search_tests search library tests among those below"
ctest --test-dir $out --output-on-failure -j"$jobs"

# The installed 32-bit libraries, used through the CMake package by 32-bit hosts.
work=$(mktemp -d "${TMPDIR:-/tmp}/gridseek-linux32.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install $out --prefix "$work/prefix" >/dev/null
cmake -S tests/consumer -B "$work/consumer" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
maze=$root/examples/maps/maze.bmp
for program in consumer search_consumer; do
  file "$work/consumer/$program" | grep -q 'ELF 32-bit' || { echo "linux32: $program is not a 32-bit program" >&2; exit 1; }
done
out=$("$work/consumer/consumer" "$maze" 1 1 39 29)
grep -q '^path: 186 cells from (1,1) to (39,29)$' <<<"$out" || { echo "linux32: consumer: $out" >&2; exit 1; }
out=$("$work/consumer/search_consumer" "$maze" 1 1 39 29) || { echo "linux32: search consumer: $out" >&2; exit 1; }
grep -q '^search consumer: all checks passed$' <<<"$out" || { echo "linux32: search consumer: $out" >&2; exit 1; }
printf '%s\n' "$out" | sed 's/^/linux32: the installed search library from a 32-bit host: /'
