#!/usr/bin/env bash
# Installs the Debian packages that building and testing gridseek needs.
#
#   install-deps.sh [--example] [--if-missing]
#
# Without --example: every package of every build and test suite (the wasm
# toolchain, mingw-w64, wine, chromium, Mono and LuaJIT for the host examples,
# ...), as scripts/test.sh and .ci/run need them.
# --example: only what scripts/run-example.sh needs to build the library and
# the command-line tool with PNG support (cmake, make, gcc/g++, libpng-dev).
# --if-missing: do nothing when the chosen packages are all present already.
set -euo pipefail

example=false
if_missing=false
for arg in "$@"; do
  case "$arg" in
    --example) example=true ;;
    --if-missing) if_missing=true ;;
    *) echo "install-deps: unknown argument: $arg (use --example and/or --if-missing)" >&2; exit 2 ;;
  esac
done

if $example; then
  # The library and the tool (C and C++ compilers, CMake 3.25, make as
  # CMake's default generator) and libpng for the tool's PNG pictures.
  packages=(cmake make g++ libpng-dev)
else
  packages=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    googletest libpng-dev libtcod-dev python3 valgrind file g++-multilib g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine32:i386 wine64 binutils pkgconf dpkg-dev gzip
    # The ARM64 wheel: clang with Debian's arm64 cross libraries, run under qemu-user
    # (cmake/linux-aarch64.cmake); Debian 12's g++-aarch64-linux-gnu conflicts with g++-multilib.
    binutils-aarch64-linux-gnu libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross libgcc-12-dev-arm64-cross qemu-user
    python3-venv python3-setuptools python3-wheel python3-pil python3-numpy mypy
    lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs
    chromium
    mono-mcs mono-runtime libmono-system4.0-cil luajit)
  # Debian's nodejs leaves npm to its own package; a Node.js build that bundles
  # npm (such as NodeSource's) conflicts with that package, so it is only asked
  # for when no npm is on the PATH.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
if $if_missing; then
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
# wine32 is an i386 package; the example's packages are all native.
if ! $example; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
