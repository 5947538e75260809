#!/usr/bin/env bash
# The Windows DLLs and their zips, both architectures: cross-builds
# gridseek.dll, gridseek_search.dll and gridseek.exe with mingw-w64 (i686 into
# build/win32, x86_64 into build/win64), checks the export and import tables,
# packs gridseek-VERSION-win32.zip and -win64.zip with cpack, unpacks them, and
# runs from the unpacked files, under wine: the Windows host tests and shared
# case files (LoadLibrary), a host linked with the import library, the
# out-of-storage exit, the search DLL's export directory and calling
# convention, a host linked with the search library's import library that
# asks it everything (a batch on two threads among it), and the command-line
# tool. One 64-bit wine prefix runs the programs of both architectures.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc)
version=$(sed -n 's/^project(gridseek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix i686-w64-mingw32-objdump \
  x86_64-w64-mingw32-objdump wine wineserver python3; do
  command -v "$tool" >/dev/null || { echo "windows: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# Debian's wine64 package holds the 64-bit loader; the wine command starts it
# for 64-bit programs.
[[ -x /usr/lib/wine/wine64 ]] || command -v wine64 >/dev/null ||
  { echo "windows: the 64-bit wine loader is missing (package wine64)" >&2; exit 1; }

# The tables of a built program, as objdump shows them. gridseek.dll must
# export exactly the two GBK names, 寻矿 with ordinal 1 and 寻路 with ordinal
# 2; gridseek_search.dll exactly the functions its header declares, by their
# plain names (no _ or @ decoration); every program imports Windows system
# DLLs only.
check_tables() {  # objdump FILE FORMAT KIND(dll|search-dll|exe) [HEADER]
  "$1" -p "$2" > "$2.objdump"
  python3 - "$2" "$3" "$4" "${5:-}" <<'PY'
import re, sys
path, fmt, kind, header = sys.argv[1:]
text = open(path + '.objdump', 'rb').read()
def fail(msg):
    print('windows: %s: %s' % (path, msg), file=sys.stderr)
    sys.exit(1)
if not re.search(rb'file format ' + fmt.encode() + rb'\n', text):
    fail('not of format ' + fmt)
system = {'kernel32.dll', 'user32.dll', 'gdi32.dll', 'advapi32.dll', 'msvcrt.dll', 'ntdll.dll'}
imports = [m.decode().lower() for m in re.findall(rb'^\tDLL Name: (\S+)$', text, re.M)]
if not imports or any(d not in system for d in imports):
    fail('imports %s; only Windows system DLLs are allowed' % imports)
if kind in ('dll', 'search-dll'):
    base = re.search(rb'^Ordinal Base\s+(\d+)$', text, re.M)
    if not base:
        fail('no export table')
    base = int(base.group(1))
    counts = re.search(rb'Export Address Table\s+([0-9a-f]+)\s+\[Name Pointer/Ordinal\] Table\s+([0-9a-f]+)', text)
    table = text.split(b'[Ordinal/Name Pointer] Table', 1)[1].split(b'\n\n', 1)[0]
    names = {m.group(2): int(m.group(1)) + base for m in re.finditer(rb'^\t\[\s*(\d+)\] (.*)$', table, re.M)}
if kind == 'dll':
    if not counts or int(counts.group(1), 16) != 2 or int(counts.group(2), 16) != 2:
        fail('the export table does not hold exactly two entries')
    expected = {bytes.fromhex('D1B0BFF3'): 1, bytes.fromhex('D1B0C2B7'): 2}
    if names != expected:
        fail('exports %r, expected %r' % (names, expected))
    print('windows: %s (%s): exports 寻矿 @1, 寻路 @2 (GBK names); imports %s' % (path, fmt, ', '.join(imports)))
elif kind == 'search-dll':
    declared = sorted(set(re.findall(rb'^GRIDSEEK_SEARCH_API[^(]*[ *](gridseek_[a-z_]+)\(',
                                     open(header, 'rb').read(), re.M)))
    if len(declared) < 20:
        fail('%s declares only %r' % (header, declared))
    if not counts or int(counts.group(1), 16) != len(declared) or int(counts.group(2), 16) != len(declared):
        fail('the export table does not hold exactly %d entries' % len(declared))
    if sorted(names) != declared:
        fail('exports %r, expected the header\'s %r' % (sorted(names), declared))
    print('windows: %s (%s): exports the %d functions of gridseek_search.h by their plain names; imports %s'
          % (path, fmt, len(declared), ', '.join(imports)))
else:
    print('windows: %s (%s): imports %s' % (path, fmt, ', '.join(imports)))
PY
}

# Builds one architecture, packs and unpacks its zip, and builds the host
# tests against the unpacked files.
build_arch() {  # NAME(win32|win64) TOOLCHAIN MINGW_PREFIX FORMAT
  local name=$1 toolchain=$root/cmake/$2 prefix=$3 format=$4
  local out=build/$name
  local gtest=$root/$out/gtest
  bash "$root/scripts/build-googletest.sh" "$toolchain" $out/googletest "$gtest"

  cmake -S . -B $out -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGRIDSEEK_BUILD_TESTS=OFF -DGRIDSEEK_BUILD_BENCH=OFF -DGRIDSEEK_BUILD_FUZZ=OFF >/dev/null
  cmake --build $out -j"$jobs"
  check_tables $prefix-objdump $out/src/gridseek.dll "$format" dll
  check_tables $prefix-objdump $out/tools/gridseek.exe "$format" exe

  rm -rf $out/packages $out/unpacked
  (cd $out && cpack -G ZIP >/dev/null)
  local zip=$out/packages/gridseek-$version-$name.zip
  [[ -f $zip ]] || { echo "windows: cpack made no $zip" >&2; exit 1; }
  mkdir -p $out/unpacked
  (cd $out/unpacked && cmake -E tar xf "$root/$zip")
  local tree=$out/unpacked/gridseek-$version-$name
  local file
  for file in bin/gridseek.dll bin/gridseek.exe lib/libgridseek.dll.a lib/gridseek.def include/gridseek.h \
    bin/gridseek_search.dll lib/libgridseek_search.dll.a include/gridseek_search.h \
    lib/cmake/gridseek/gridseekConfig.cmake lib/pkgconfig/gridseek.pc lib/pkgconfig/gridseek_search.pc \
    share/doc/gridseek/README.md share/doc/gridseek/LICENSE; do
    [[ -f $tree/$file ]] || { echo "windows: $zip lacks $file" >&2; exit 1; }
  done
  echo "windows: $zip: $(cd $out/unpacked && find . -type f | wc -l) files"
  # The search DLL as shipped (cpack strips it).
  check_tables $prefix-objdump $tree/bin/gridseek_search.dll "$format" search-dll "$tree/include/gridseek_search.h"

  cmake -S tests/windows -B $out/host -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -Dgridseek_DIR="$root/$tree/lib/cmake/gridseek" -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
  cmake --build $out/host -j"$jobs"
}

build_arch win32 mingw-i686.cmake i686-w64-mingw32 pei-i386
build_arch win64 mingw-x86_64.cmake x86_64-w64-mingw32 pei-x86-64

# One wine prefix for this run, in a temporary folder, removed at the end.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/gridseek-wine.XXXXXX")
export GRIDSEEK_WINEPREFIX=$prefix
cleanup() {
  WINEPREFIX=$prefix timeout 30 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
wine_run=$root/tests/windows/wine-run.sh
"$wine_run" cmd /c exit 0 </dev/null >/dev/null 2>&1 || { echo "windows: wine does not start" >&2; exit 1; }

# Runs the tool under wine; its output (carriage returns removed) in $out.
run_tool() {
  set +e
  out=$("$wine_run" "$@" </dev/null 2>&1 | tr -d '\r')
  status=${PIPESTATUS[0]}
  set -e
}
expect() {  # WHAT CONDITION...
  local what=$1; shift
  if ! "$@"; then
    echo "windows: $what failed; status $status, output:" >&2
    printf '%s\n' "$out" >&2
    exit 1
  fi
}

for name in win32 win64; do
  echo "windows: $name"
  ctest --test-dir build/$name/host --output-on-failure

  # The shell's view of the out-of-storage exit: ExitProcess(-1) ends wine
  # with status 255, after a message box that returns at once without a display.
  set +e
  "$wine_run" build/$name/host/gridseek_out_of_storage_child.exe plain </dev/null
  status=$?
  set -e
  if [[ $status -ne 255 ]]; then
    echo "windows: $name: out-of-storage child ended with status $status, expected 255" >&2
    exit 1
  fi
  echo "windows: $name: out-of-storage child ended with status 255"

  # The tool from the unpacked zip: it finds the DLL beside itself and reads
  # BMP maps only.
  tool=build/$name/unpacked/gridseek-$version-$name/bin/gridseek.exe
  work=build/$name/tool-run
  rm -rf $work && mkdir -p $work
  run_tool $tool path examples/maps/maze.bmp 1 1 39 29
  expect "$name: gridseek path" [ "$status" -eq 0 ]
  expect "$name: gridseek path output" grep -q '^path from (1, 1) to (39, 29): 186 cells$' <<<"$out"
  run_tool $tool ore examples/maps/cave.bmp 6 16 --json --draw $work/cave.bmp --scale 4
  expect "$name: gridseek ore --draw" [ "$status" -eq 0 ]
  expect "$name: gridseek ore output" python3 -c '
import json, sys
result = json.loads(sys.argv[1])
assert (result["cell"], result["direction"]) == ([38, 14], 4), result' "$out"
  expect "$name: the BMP picture" python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"BM" and struct.unpack("<iiHH", data[18:30])[2:] == (1, 24), "not a 24-bit BMP"' $work/cave.bmp
  run_tool $tool --help
  expect "$name: gridseek --help" grep -q 'This build reads BMP maps only' <<<"$out"
  run_tool $tool path examples/maps/maze.bmp 1 1 3 1 --draw $work/maze.png
  expect "$name: gridseek --draw OUT.png" [ "$status" -eq 2 ]
  expect "$name: gridseek --draw OUT.png message" grep -q 'writes BMP pictures only' <<<"$out"
  echo "windows: $name: gridseek.exe from the zip: path, ore, BMP picture, --help, PNG refused"
done
