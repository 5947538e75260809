#!/usr/bin/env bash
# The Python package's wheels for every platform and its source distribution,
# as `bash scripts/build-wheels.sh` writes them into dist/, checked and run:
#  - each wheel's tags, WHEEL, METADATA and RECORD (hashes, sizes), its file
#    list, and each native file's format, exports and imports, read with the
#    platform's objdump (python/tests/package_checks/wheel_checks.py); the
#    source distribution's file list (check_sdist.py);
#  - each wheel's native files, unpacked from it, on their platform: the case
#    files through the two exports and through the search library, and the
#    search library's map reports on every case's map and damaged copies of it
#    (python/tests/wheel_host/), natively for x86_64, under qemu-user for
#    aarch64 and under wine for win32 and win_amd64; every platform's reports
#    must equal the x86_64 ones;
#  - the Windows host tests (tests/windows/) against each Windows wheel's DLL;
#  - the x86_64 wheel installed by pip, offline, into a fresh venv: the
#    package's tests from outside the checkout, and the smoke run.
# No Windows Python runs here: a Windows wheel is checked through its files,
# its DLLs under wine and the loader's choices (python/tests/test_loader.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
python=/usr/bin/python3   # Debian's own: the one that sees python3-pil and python3-numpy
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1
unset GRIDSEEK_LIBRARY GRIDSEEK_SEARCH_LIBRARY

for tool in objdump aarch64-linux-gnu-objdump i686-w64-mingw32-objdump x86_64-w64-mingw32-objdump qemu-aarch64 \
  wine wineserver; do
  command -v "$tool" >/dev/null || { echo "wheels: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done

bash scripts/build-wheels.sh
version=$(sed -n 's/^project(gridseek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

echo "--- the wheels' and the sdist's files"
"$python" python/tests/package_checks/wheel_checks.py dist
"$python" python/tests/package_checks/check_sdist.py "dist/gridseek-$version.tar.gz"

work=$(mktemp -d "${TMPDIR:-/tmp}/gridseek-wheels.XXXXXX")
prefix=$work/wine
export GRIDSEEK_WINEPREFIX=$prefix
cleanup() {
  if [[ -d $prefix ]]; then WINEPREFIX=$prefix timeout 30 wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# platform, wheel tag, tool-chain file (none: this machine), how its programs run.
platforms=(
  "native manylinux_2_17_x86_64.manylinux2014_x86_64 - -"
  "linux_aarch64 manylinux_2_17_aarch64.manylinux2014_aarch64 linux-aarch64.cmake qemu"
  "win32 win32 mingw-i686.cmake wine"
  "win_amd64 win_amd64 mingw-x86_64.cmake wine"
)
for entry in "${platforms[@]}"; do
  read -r platform tag toolchain runner <<<"$entry"
  echo "--- $platform: the wheel's files on their platform"
  unpacked=$work/$platform
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$root/dist/gridseek-$version-py3-none-$tag.whl")
  host=build/wheels/host-$platform
  toolchain_args=()
  [[ $toolchain != - ]] && toolchain_args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain")
  cmake -S python/tests/wheel_host -B $host -DCMAKE_BUILD_TYPE=Release "${toolchain_args[@]}" >/dev/null
  cmake --build $host -j"$(nproc)" >/dev/null
  # The two-export library and the search library, named as the package's loader names them.
  system=linux
  [[ $platform == win* ]] && system=win32
  read -r library search_library < <("$python" -c 'import sys; sys.path.insert(0, "python/src")
from gridseek._loader import LIBRARIES, file_name
print(*(file_name(library, sys.argv[1]) for library in LIBRARIES))' $system)
  run=("$host/gridseek_wheel_host" "$unpacked/gridseek/$library" "$unpacked/gridseek/$search_library" "$root/tests/cases")
  case $runner in
    qemu) run=(qemu-aarch64 -L /usr/aarch64-linux-gnu "${run[@]}") ;;
    # wine sees the host's root as drive Z:.
    wine) run=(tests/windows/wine-run.sh "${run[0]}.exe" "Z:${run[1]}" "Z:${run[2]}" "Z:${run[3]}") ;;
  esac
  "${run[@]}" </dev/null | tr -d '\r' >"$work/$platform.out" || { cat "$work/$platform.out"; exit 1; }
  tail -n 1 "$work/$platform.out"
  grep '^report ' "$work/$platform.out" >"$work/$platform.reports"
  if [[ $platform == native ]]; then
    echo "wheels: native: $(wc -l <"$work/native.reports") map reports, which the others must equal"
  elif ! diff -u "$work/native.reports" "$work/$platform.reports" >"$work/$platform.diff"; then
    head -n 40 "$work/$platform.diff"
    echo "wheels: the $platform search library's map reports differ from the x86_64 one" >&2
    exit 1
  else
    echo "wheels: $platform: $(wc -l <"$work/$platform.reports") map reports, the same as x86_64's"
  fi
done

# The Windows host tests, built against the library's CMake package from the
# wheel's own build, with the wheel's DLL in place of the built one. Their
# GoogleTest is the Windows suite's (built once for both suites).
for entry in "win32 mingw-i686.cmake build/win32" "win_amd64 mingw-x86_64.cmake build/win64"; do
  read -r platform toolchain gtest_build <<<"$entry"
  echo "--- $platform: the Windows host tests on the wheel's DLL"
  bash scripts/build-googletest.sh "$root/cmake/$toolchain" $gtest_build/googletest "$root/$gtest_build/gtest" \
    >/dev/null
  installed=$work/installed-$platform
  cmake --install build/wheels/$platform/library --prefix "$installed" >/dev/null
  cmp "$installed/bin/gridseek.dll" "$work/$platform/gridseek/gridseek.dll" ||
    echo "wheels: $platform: the wheel's DLL differs from its build's; testing the wheel's"
  cp "$work/$platform/gridseek/gridseek.dll" "$installed/bin/gridseek.dll"
  cmake -S tests/windows -B build/wheels/windows-host-$platform -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -Dgridseek_DIR="$installed/lib/cmake/gridseek" \
    -DGTest_DIR="$root/$gtest_build/gtest/lib/cmake/GTest" >/dev/null
  cmake --build build/wheels/windows-host-$platform -j"$(nproc)" >/dev/null
  ctest --test-dir build/wheels/windows-host-$platform --output-on-failure
done

echo "--- the x86_64 wheel, installed offline into a fresh venv"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-index "dist/gridseek-$version-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.whl"
mkdir -p "$work/outside"
(cd "$work/outside" &&
  GRIDSEEK_EXPECT_INSTALLED=1 "$work/venv/bin/python" -m unittest discover -s "$root/python/tests" -t "$root/python/tests" &&
  "$work/venv/bin/python" "$root/python/tests/package_checks/smoke.py" &&
  [[ $("$work/venv/bin/python" -m gridseek ore "$root/examples/maps/cave.bmp" 6 16) == "38 14 4 39 14" ]])
echo "wheels: every wheel checked"
