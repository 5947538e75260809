#!/usr/bin/env bash
# Installs every Debian package that building and testing gridseek needs.
# With --if-missing it does nothing when they are all present already.
set -euo pipefail

packages=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  googletest libpng-dev libtcod-dev python3 valgrind file g++-multilib g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64 binutils pkgconf dpkg-dev gzip
  python3-venv python3-setuptools python3-wheel python3-pil python3-numpy mypy
  lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs
  chromium)
# Debian's nodejs leaves npm to its own package; a Node.js build that bundles
# npm (such as NodeSource's) conflicts with that package, so it is only asked
# for when no npm is on the PATH.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
if [[ "${1:-}" == "--if-missing" ]]; then
  for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && exit 0
else
  missing=("${packages[@]}")
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
