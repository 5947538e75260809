#!/usr/bin/env bash
# Installing and packaging on Linux, used the way users use them (build/install):
#  1. `cmake --install` into a temporary prefix: the files and links of both
#     libraries (the two exports and the search library), their SONAMEs,
#     dependencies and exports, no absolute path in any installed file; then
#     the tree is moved, and from its new place a CMake project finds it with
#     find_package(gridseek) and its two components and runs a host of each
#     library (tests/consumer), an unknown component is refused,
#     examples/host.c and linked hosts of both libraries are compiled with
#     pkg-config, and the installed tool runs.
#  2. cpack: the .deb's fields, files and shlibs, and the tarball; the
#     tarball's tool and a host of its search library run.
#  3. As root: dpkg -i of the .deb, the installed gridseek, man page,
#     pkg-config and find_package hosts of both libraries, then dpkg -r.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc)
build=build/install
version=$(sed -n 's/^project(gridseek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
major=${version%%.*}
maze=$root/examples/maps/maze.bmp
maze_path='^path from \(1, 1\) to \(39, 29\): 186 cells$'
# What tests/consumer/search_consumer.c prints on the maze from (1, 1) to (39, 29).
search_path='^path: 186 cells from \(1,1\) to \(39,29\)$'
search_passed='^search consumer: all checks passed$'
# Exactly the functions gridseek_search.h declares.
search_functions=$(sed -n 's/^GRIDSEEK_SEARCH_API[^(]*[ *]\(gridseek_[a-z_]*\)(.*/\1/p' include/gridseek_search.h |
  sort | tr '\n' ' ')
[[ $(wc -w <<<"$search_functions") -ge 20 ]] || { echo "install: gridseek_search.h declares: $search_functions" >&2; exit 1; }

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

for file in lib/libgridseek.so.$version lib/libgridseek_search.so.$version include/gridseek.h \
  include/gridseek_search.h lib/cmake/gridseek/gridseekConfig.cmake lib/cmake/gridseek/gridseekConfigVersion.cmake \
  lib/cmake/gridseek/gridseekTargets.cmake lib/pkgconfig/gridseek.pc lib/pkgconfig/gridseek_search.pc \
  bin/gridseek share/man/man1/gridseek.1 share/doc/gridseek/README.md share/doc/gridseek/LICENSE; do
  [[ -f $stage/$file ]] || fail "cmake --install did not install $file"
done
# Each library: its links, SONAME, dependencies (nothing of the C++ runtime:
# the C library alone, threads included) and exports.
check_library() {  # NAME EXPORTS
  local name=$1 expected=$2 lib=$stage/lib/lib$1.so.$version soname needed exports
  [[ $(readlink "$stage/lib/lib$name.so.$major") == lib$name.so.$version ]] || fail "lib$name.so.$major link"
  [[ $(readlink "$stage/lib/lib$name.so") == lib$name.so.$major ]] || fail "lib$name.so link"
  soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [[ $soname == lib$name.so.$major ]] || fail "lib$name: SONAME is '$soname'"
  needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
  [[ $needed == "libc.so.6 " ]] || fail "lib$name needs $needed"
  exports=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
  [[ $exports == "$expected" ]] || fail "lib$name exports: $exports"
  if [[ $(wc -w <<<"$exports") -le 2 ]]; then
    echo "install: $soname, needs $needed, exports $exports"
  else
    echo "install: $soname, needs $needed, exports the $(wc -w <<<"$exports") functions its header declares"
  fi
}
check_library gridseek "寻矿 寻路 "
check_library gridseek_search "$search_functions"
# Relocatable: neither the build tree nor the prefix is named in any file.
if grep -rlF -e "$root" -e "$stage" "$stage"; then fail "the files above name the build tree or the prefix"; fi

moved=$work/moved-elsewhere
mv "$stage" "$moved"

cmake -S tests/consumer -B $work/consumer -DCMAKE_PREFIX_PATH="$moved" >/dev/null
cmake --build $work/consumer >/dev/null
out=$($work/consumer/consumer "$maze" 1 1 39 29)
grep -q '^path: 186 cells from (1,1) to (39,29)$' <<<"$out" || fail "find_package consumer: $out"
echo "install: find_package(gridseek) consumer: ${out%%$'\n'*}"
out=$($work/consumer/search_consumer "$maze" 1 1 39 29) || fail "find_package search consumer: $out"
if ! grep -qE "$search_path" <<<"$out" || ! grep -qE "$search_passed" <<<"$out"; then
  fail "find_package search consumer: $out"
fi
printf '%s\n' "$out" | sed 's/^/install: find_package(gridseek) search consumer: /'

# A component the package does not have is refused.
mkdir -p $work/unknown-component
printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(unknown_component LANGUAGES NONE)' \
  'find_package(gridseek CONFIG REQUIRED COMPONENTS gridseek_search no_such_library)' \
  > $work/unknown-component/CMakeLists.txt
if cmake -S $work/unknown-component -B $work/unknown-component/build -DCMAKE_PREFIX_PATH="$moved" \
  >$work/unknown-component.log 2>&1; then
  fail "find_package(gridseek COMPONENTS no_such_library) succeeded"
fi
grep -q no_such_library $work/unknown-component.log || fail "the refusal of an unknown component does not name it"
echo "install: find_package(gridseek COMPONENTS no_such_library) is refused"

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
[[ $(pkg-config --modversion gridseek_search) == "$version" ]] || fail "pkg-config --modversion gridseek_search"
[[ -f $(pkg-config --variable=includedir gridseek_search)/gridseek_search.h ]] || fail "gridseek_search.pc's includedir"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror tests/consumer/search_consumer.c -o $work/search-linked \
  $(pkg-config --cflags --libs gridseek_search)
out=$(LD_LIBRARY_PATH=$(pkg-config --variable=libdir gridseek_search) $work/search-linked "$maze" 1 1 39 29) ||
  fail "pkg-config search host: $out"
grep -qE "$search_passed" <<<"$out" || fail "pkg-config search host: $out"
unset PKG_CONFIG_PATH
echo "install: examples/host.c and linked hosts of both libraries built with pkg-config"

out=$("$moved/bin/gridseek" path "$maze" 1 1 39 29)
grep -qE "$maze_path" <<<"$out" || fail "installed gridseek: $out"
echo "install: the moved tree's gridseek finds its library"

# --- 2. packages ---------------------------------------------------------------
# Packages are built for /usr, with Debian's multiarch library folder, which
# the CMake package and the .pc files follow (-U: whatever folders an earlier
# configure of this build folder cached).
cmake -S . -B $build -DCMAKE_INSTALL_PREFIX=/usr -UGRIDSEEK_INSTALL_CMAKEDIR -UGRIDSEEK_INSTALL_PKGCONFIGDIR >/dev/null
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
for file in lib/$multiarch/libgridseek.so.$version lib/$multiarch/libgridseek_search.so.$version \
  include/gridseek.h include/gridseek_search.h lib/$multiarch/pkgconfig/gridseek.pc \
  lib/$multiarch/pkgconfig/gridseek_search.pc lib/$multiarch/cmake/gridseek/gridseekTargets.cmake; do
  grep -q " ./usr/$file$" $work/deb-files || fail "no /usr/$file in the .deb"
done
for name in gridseek gridseek_search; do
  grep -q " ./usr/lib/$multiarch/lib$name.so.$major -> lib$name.so.$version$" $work/deb-files ||
    fail "no lib$name.so.$major link in the .deb"
done
# The shlibs file names both libraries, so that packages built against them
# depend on this one.
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs > $work/deb-shlibs
for name in gridseek gridseek_search; do
  grep -qE "^lib$name $major gridseek \(>= $version(-1)?\)$" $work/deb-shlibs || fail "shlibs: $(cat $work/deb-shlibs)"
done
grep -q " ./usr/share/man/man1/gridseek.1.gz$" $work/deb-files || fail "no gzipped manual page in the .deb"
grep -q " ./usr/share/doc/gridseek/copyright$" $work/deb-files || fail "no copyright file in the .deb"
echo "install: $(basename "$deb"): Section $(field Section), Depends $(field Depends)"

mkdir -p $work/tarball
tar -xzf "$tgz" -C $work/tarball
tarball=$work/tarball/gridseek-$version-linux-$(uname -m)
out=$($tarball/bin/gridseek path "$maze" 1 1 39 29)
grep -qE "$maze_path" <<<"$out" || fail "the tarball's gridseek: $out"
# shellcheck disable=SC2046
cc -std=c11 tests/consumer/search_consumer.c -o $work/search-tarball \
  $(PKG_CONFIG_PATH=$tarball/lib/$multiarch/pkgconfig pkg-config --cflags --libs gridseek_search)
out=$(LD_LIBRARY_PATH=$tarball/lib/$multiarch $work/search-tarball "$maze" 1 1 39 29) ||
  fail "a search host of the tarball: $out"
grep -qE "$search_passed" <<<"$out" || fail "a search host of the tarball: $out"
echo "install: $(basename "$tgz"): its gridseek runs, a host built with its gridseek_search.pc runs"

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
for name in gridseek gridseek_search; do
  [[ $(pkg-config --cflags --libs $name | xargs) == -l$name ]] ||
    fail "pkg-config --cflags --libs $name: $(pkg-config --cflags --libs $name)"
done
# shellcheck disable=SC2046
cc -std=c11 examples/host.c -o $work/host-deb $(pkg-config --cflags --libs gridseek) -ldl
out=$($work/host-deb libgridseek.so.$major "$maze" 1 1 39 29)
grep -q '^186 cells: ' <<<"$out" || fail "examples/host.c against the package: $out"
cmake -S tests/consumer -B $work/consumer-deb >/dev/null
cmake --build $work/consumer-deb >/dev/null
out=$($work/consumer-deb/consumer "$maze" 1 1 39 29)
grep -q '^path: 186 cells' <<<"$out" || fail "find_package consumer against the package: $out"
out=$($work/consumer-deb/search_consumer "$maze" 1 1 39 29) ||
  fail "find_package search consumer against the package: $out"
grep -qE "$search_passed" <<<"$out" || fail "find_package search consumer against the package: $out"
# shellcheck disable=SC2046
cc -std=c11 tests/consumer/search_consumer.c -o $work/search-deb $(pkg-config --cflags --libs gridseek_search)
out=$($work/search-deb "$maze" 1 1 39 29) || fail "pkg-config search host against the package: $out"
grep -qE "$search_passed" <<<"$out" || fail "pkg-config search host against the package: $out"
dpkg -r gridseek >/dev/null
installed_deb=0
dpkg --purge gridseek >/dev/null  # the package's record, kept by -r for its maintainer scripts
for file in /usr/bin/gridseek /usr/lib/$multiarch/libgridseek.so.$major /usr/lib/$multiarch/libgridseek_search.so.$major \
  /usr/include/gridseek_search.h /usr/lib/$multiarch/pkgconfig/gridseek_search.pc; do
  [[ ! -e $file ]] || fail "dpkg -r left $file behind"
done
echo "install: dpkg -i, gridseek, man page, pkg-config and find_package hosts of both libraries, host.c, dpkg -r"
