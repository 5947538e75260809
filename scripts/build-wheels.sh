#!/usr/bin/env bash
# Builds every wheel of the Python package and its source distribution into
# dist/ (emptied first), offline, with Debian's python3-setuptools and
# python3-wheel (no pip, no package index):
#
#   gridseek-VERSION-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.whl    this machine's compiler
#   gridseek-VERSION-py3-none-manylinux_2_17_aarch64.manylinux2014_aarch64.whl  cmake/linux-aarch64.cmake
#   gridseek-VERSION-py3-none-win_amd64.whl                                      cmake/mingw-x86_64.cmake
#   gridseek-VERSION-py3-none-win32.whl                                          cmake/mingw-i686.cmake
#   gridseek-VERSION.tar.gz                                                      the source distribution
#
#   build-wheels.sh [DIST]      (default: dist/ in the checkout)
#
# Each wheel's native build stays in build/wheels/PLATFORM (native for this
# machine's), where a second run rebuilds only what changed and the wheels
# suite (scripts/suites/wheels.sh) finds the Windows import libraries.
# Warnings are errors unless GRIDSEEK_CMAKE_ARGS says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)
python=/usr/bin/python3   # Debian's own, with its setuptools and wheel

for tool in cmake g++ clang++ aarch64-linux-gnu-ld i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "build-wheels: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done
"$python" -c 'import setuptools, wheel' 2>/dev/null ||
  { echo "build-wheels: $python lacks setuptools or wheel (apt install python3-setuptools python3-wheel)" >&2; exit 1; }

export GRIDSEEK_CMAKE_ARGS=${GRIDSEEK_CMAKE_ARGS:--DGRIDSEEK_WERROR=ON}
rm -f "$dist"/gridseek-*.whl "$dist"/gridseek-*.tar.gz
cd "$root/python"
for platform in native linux_aarch64 win_amd64 win32; do
  echo "build-wheels: $platform"
  log=$root/build/wheels/$platform.log
  mkdir -p "$root/build/wheels"
  if ! GRIDSEEK_WHEEL_PLATFORM=${platform/#native/} GRIDSEEK_BUILD_DIR=$root/build/wheels/$platform \
    "$python" -c 'import sys; from setuptools import build_meta; print(build_meta.build_wheel(sys.argv[1]))' \
    "$dist" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build-wheels: the $platform wheel failed (log above, also in $log)" >&2
    exit 1
  fi
done
echo "build-wheels: sdist"
"$python" -c 'import sys; from setuptools import build_meta; print(build_meta.build_sdist(sys.argv[1]))' "$dist" \
  >"$root/build/wheels/sdist.log" 2>&1 || { cat "$root/build/wheels/sdist.log" >&2; exit 1; }
ls -l "$dist"
