#!/usr/bin/env bash
# The Python package as a user gets it: a fresh venv of Debian's python3 made
# with --system-site-packages (so Debian's setuptools, wheel, Pillow, NumPy
# and mypy are seen), the package installed from python/ by one pip command
# without any network (which must leave python/ as it was), and its tests run
# from a folder outside the checkout against the installed copy, compared
# with the command-line tool (built here). Then a wheel: tagged manylinux for
# what its libraries need of glibc (read here with objdump), holding both
# libraries, installable on its own; and a source distribution that builds
# and installs offline on its own. Last, the benchmarks' quick modes (figures
# only).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
# Venvs and the tests' working folder lie outside the checkout.
work=$(mktemp -d "${TMPDIR:-/tmp}/gridseek-python.XXXXXX")
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3   # Debian's own: the one that sees python3-pil and python3-numpy
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1
unset GRIDSEEK_LIBRARY GRIDSEEK_SEARCH_LIBRARY

# The tool the package's command line is compared with.
cmake -S . -B build/python-tool -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_TESTS=OFF \
  -DGRIDSEEK_BUILD_BENCH=OFF >/dev/null
cmake --build build/python-tool --target gridseek_cli -j"$(nproc)" >/dev/null

mkdir -p "$work/outside"
"$python" -m venv --system-site-packages "$work/venv"
echo "--- pip install --no-index --no-build-isolation ./python"
before=$(git -C "$root" status --short --ignored -- python)
"$work/venv/bin/python" -m pip install --quiet --no-index --no-build-isolation "$root/python"
# The install builds in a folder of its own: python/ is left as it was.
[[ $(git -C "$root" status --short --ignored -- python) == "$before" ]] ||
  { echo "python suite: pip install changed python/:"; git -C "$root" status --short --ignored -- python; exit 1; } >&2

echo "--- the package's tests, from $work/outside"
(cd "$work/outside" &&
  GRIDSEEK_TOOL="$root/build/python-tool/tools/gridseek" GRIDSEEK_NO_SKIPS=1 GRIDSEEK_EXPECT_INSTALLED=1 \
    "$work/venv/bin/python" -m unittest discover -s "$root/python/tests" -t "$root/python/tests")

echo "--- pip wheel"
rm -rf "$root/build/python-wheels"
"$work/venv/bin/python" -m pip wheel --quiet --no-index --no-build-isolation --no-deps -w "$root/build/python-wheels" \
  "$root/python"
version=$("$work/venv/bin/python" -c 'import gridseek; print(gridseek.__version__)')
arch=$("$python" -c 'import sysconfig; print(sysconfig.get_platform().split("-", 1)[1].replace("-", "_"))')
ls "$root/build/python-wheels"
wheels=("$root"/build/python-wheels/gridseek-"$version"-py3-none-*.whl)
[[ ${#wheels[@]} -eq 1 && -f "${wheels[0]}" ]] || { echo "python suite: expected one wheel" >&2; exit 1; }
wheel=${wheels[0]}
"$python" "$root/python/tests/package_checks/check_wheel.py" "$wheel" "$arch"

echo "--- the wheel alone, in a second venv"
"$python" -m venv --system-site-packages "$work/venv-wheel"
"$work/venv-wheel/bin/python" -m pip install --quiet --no-index "$wheel"
(cd "$work/outside" &&
  "$work/venv-wheel/bin/python" -m gridseek ore "$root/examples/maps/cave.bmp" 6 16 &&
  "$work/venv-wheel/bin/python" "$root/python/tests/package_checks/smoke.py")

echo "--- the source distribution, built, then installed offline in a third venv"
rm -rf "$root/build/python-sdist"
(cd "$root/python" && "$work/venv/bin/python" -c \
  'import sys; from setuptools import build_meta; print(build_meta.build_sdist(sys.argv[1]))' "$root/build/python-sdist")
sdist=$root/build/python-sdist/gridseek-$version.tar.gz
"$python" "$root/python/tests/package_checks/check_sdist.py" "$sdist"
"$python" -m venv --system-site-packages "$work/venv-sdist"
(cd "$work/outside" &&
  "$work/venv-sdist/bin/python" -m pip install --quiet --no-index --no-build-isolation "$sdist" &&
  "$work/venv-sdist/bin/python" "$root/python/tests/package_checks/smoke.py")

echo "--- the benchmarks, quick (figures only)"
(cd "$work/outside" && "$work/venv/bin/python" "$root/python/bench/bench_map.py" --quick --sizes 64,1024 &&
  "$work/venv/bin/python" "$root/python/bench/bench_threads.py" --quick --sides 512 --searches 8)
