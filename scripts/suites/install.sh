#!/usr/bin/env bash
# Installing and packaging on Linux, used the way users use them (build/install):
#  1. `cmake --install` into a temporary prefix: the files and links, the
#     library's SONAME, dependencies and exports, no absolute path in any
#     installed file; then the tree is moved, and from its new place a CMake
#     project finds it with find_package(gridseek), examples/host.c and a
#     linked host are compiled with pkg-config, and the installed tool runs.
#  2. cpack: the .deb's fields and the tarball; the tarball's tool runs.
#  3. As root: dpkg -i of the .deb, the installed gridseek, man page,
#     pkg-config and find_package, then dpkg -r.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc)
build=build/install
version=$(sed -n 's/^project(gridseek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
major=${version%%.*}
maze=$root/examples/maps/maze.bmp
maze_path='^path from \(1, 1\) to \(39, 29\): 186 cells$'

for tool in cmake cpack pkg-config cc readelf nm dpkg-deb dpkg-shlibdeps file gzip; do
  command -v "$tool" >/dev/null || { echo "install: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done
fail() { echo "install: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/gridseek-install.XXXXXX")
installed_deb=0
cleanup() {
  if [[ $installed_deb -eq 1 ]]; then dpkg --purge gridseek >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- 1. cmake --install ------------------------------------------------------
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr/local -DGRIDSEEK_BUILD_TESTS=OFF \
  -DGRIDSEEK_BUILD_BENCH=OFF -DGRIDSEEK_BUILD_FUZZ=OFF >/dev/null
cmake --build $build -j"$jobs"
stage=$work/stage
cmake --install $build --prefix "$stage" >/dev/null

for file in lib/libgridseek.so.$version include/gridseek.h lib/cmake/gridseek/gridseekConfig.cmake \
  lib/cmake/gridseek/gridseekConfigVersion.cmake lib/cmake/gridseek/gridseekTargets.cmake lib/pkgconfig/gridseek.pc \
  bin/gridseek share/man/man1/gridseek.1 share/doc/gridseek/README.md share/doc/gridseek/LICENSE; do
  [[ -f $stage/$file ]] || fail "cmake --install did not install $file"
done
[[ $(readlink "$stage/lib/libgridseek.so.$major") == libgridseek.so.$version ]] || fail "libgridseek.so.$major link"
[[ $(readlink "$stage/lib/libgridseek.so") == libgridseek.so.$major ]] || fail "libgridseek.so link"
lib=$stage/lib/libgridseek.so.$version
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ $soname == libgridseek.so.$major ]] || fail "SONAME is '$soname'"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
# The library uses nothing of the C++ runtime: the C library alone.
[[ $needed == "libc.so.6 " ]] || fail "the library needs $needed"
exports=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
[[ $exports == "寻矿 寻路 " ]] || fail "the library exports: $exports"
echo "install: $soname, needs $needed, exports $exports"
# Relocatable: neither the build tree nor the prefix is named in any file.
if grep -rlF -e "$root" -e "$stage" "$stage"; then fail "the files above name the build tree or the prefix"; fi

moved=$work/moved-elsewhere
mv "$stage" "$moved"

cmake -S tests/consumer -B $work/consumer -DCMAKE_PREFIX_PATH="$moved" >/dev/null
cmake --build $work/consumer >/dev/null
out=$($work/consumer/consumer "$maze" 1 1 39 29)
grep -q '^path: 186 cells from (1,1) to (39,29)$' <<<"$out" || fail "find_package consumer: $out"
echo "install: find_package(gridseek) consumer: ${out%%$'\n'*}"

export PKG_CONFIG_PATH=$moved/lib/pkgconfig
[[ $(pkg-config --modversion gridseek) == "$version" ]] || fail "pkg-config --modversion gridseek"
[[ -f $(pkg-config --variable=includedir gridseek)/gridseek.h ]] || fail "pkg-config's includedir"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror examples/host.c -o $work/host $(pkg-config --cflags --libs gridseek) -ldl
out=$($work/host "$moved/lib/libgridseek.so.$major" "$maze" 1 1 39 29)
grep -q '^186 cells: (1,1) ' <<<"$out" || fail "examples/host.c: $out"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror tests/consumer/consumer.c -o $work/linked $(pkg-config --cflags --libs gridseek)
out=$(LD_LIBRARY_PATH=$(pkg-config --variable=libdir gridseek) $work/linked "$maze" 1 1 39 29)
grep -q '^path: 186 cells' <<<"$out" || fail "pkg-config linked host: $out"
unset PKG_CONFIG_PATH
echo "install: examples/host.c and a linked host built with pkg-config"

out=$("$moved/bin/gridseek" path "$maze" 1 1 39 29)
grep -qE "$maze_path" <<<"$out" || fail "installed gridseek: $out"
echo "install: the moved tree's gridseek finds its library"

# --- 2. packages ---------------------------------------------------------------
# Packages are built for /usr, with Debian's multiarch library folder.
cmake -S . -B $build -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build $build -j"$jobs"
rm -rf $build/packages
(cd $build && cpack >/dev/null)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb=$build/packages/gridseek_$version-1_$arch.deb
tgz=$build/packages/gridseek-$version-linux-$(uname -m).tar.gz
[[ -f $deb && -f $tgz ]] || fail "cpack made: $(ls $build/packages)"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == gridseek && $(field Version) == "$version-1" && $(field Architecture) == "$arch" ]] ||
  fail "control: $(field Package) $(field Version) $(field Architecture)"
[[ -n $(field Section) && $(field Maintainer) == *'<'*'@'*'>' ]] || fail "control: section or maintainer"
[[ $(field Depends) == *libc6* ]] || fail "Depends: $(field Depends)"
dpkg-deb -c "$deb" > $work/deb-files
grep -q " ./usr/lib/$multiarch/libgridseek.so.$version$" $work/deb-files || fail "no multiarch library in the .deb"
grep -q " ./usr/share/man/man1/gridseek.1.gz$" $work/deb-files || fail "no gzipped manual page in the .deb"
grep -q " ./usr/share/doc/gridseek/copyright$" $work/deb-files || fail "no copyright file in the .deb"
echo "install: $(basename "$deb"): Section $(field Section), Depends $(field Depends)"

mkdir -p $work/tarball
tar -xzf "$tgz" -C $work/tarball
out=$($work/tarball/gridseek-$version-linux-$(uname -m)/bin/gridseek path "$maze" 1 1 39 29)
grep -qE "$maze_path" <<<"$out" || fail "the tarball's gridseek: $out"
echo "install: $(basename "$tgz"): its gridseek runs"

# --- 3. the .deb on this system ----------------------------------------------
if [[ $(id -u) -ne 0 ]]; then
  echo "install: not root: dpkg -i of the .deb skipped"
  exit 0
fi
if [[ $(dpkg-query -W -f '${Status}' gridseek 2>/dev/null) == *" installed" ]]; then
  fail "a gridseek package is installed already; remove it first"
fi
installed_deb=1
dpkg -i "$deb" >/dev/null
[[ $(command -v gridseek) == /usr/bin/gridseek ]] || fail "gridseek on PATH: $(command -v gridseek)"
out=$(cd / && gridseek path /usr/share/doc/gridseek/examples/maze.bmp 1 1 39 29)
grep -qE "$maze_path" <<<"$out" || fail "the packaged gridseek: $out"
gzip -t /usr/share/man/man1/gridseek.1.gz || fail "manual page"
[[ $(pkg-config --cflags --libs gridseek | xargs) == -lgridseek ]] ||
  fail "pkg-config --cflags --libs gridseek: $(pkg-config --cflags --libs gridseek)"
# shellcheck disable=SC2046
cc -std=c11 examples/host.c -o $work/host-deb $(pkg-config --cflags --libs gridseek) -ldl
out=$($work/host-deb libgridseek.so.$major "$maze" 1 1 39 29)
grep -q '^186 cells: ' <<<"$out" || fail "examples/host.c against the package: $out"
cmake -S tests/consumer -B $work/consumer-deb >/dev/null
cmake --build $work/consumer-deb >/dev/null
out=$($work/consumer-deb/consumer "$maze" 1 1 39 29)
grep -q '^path: 186 cells' <<<"$out" || fail "find_package consumer against the package: $out"
dpkg -r gridseek >/dev/null
installed_deb=0
dpkg --purge gridseek >/dev/null  # the package's record, kept by -r for its maintainer scripts
[[ ! -e /usr/bin/gridseek && ! -e /usr/lib/$multiarch/libgridseek.so.$major ]] || fail "dpkg -r left files behind"
echo "install: dpkg -i, gridseek, man page, pkg-config, find_package, host.c, dpkg -r"
