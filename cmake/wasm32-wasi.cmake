# Builds the WebAssembly module (build/wasm/src/gridseek.wasm) with Debian's
# clang 14, lld 14 (wasm-ld), WASI libc and libc++ for wasm32:
#
#   cmake -S . -B build/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake
#   cmake --build build/wasm -j2
#
# Only the module is built: it holds the library's call path (header checks,
# search grid, both searches), compiled without exceptions. Tests, tools and
# benchmarks are native programs and are left out.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(GRIDSEEK_WASM ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# The compiler checks link nothing: a module has no main to link against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(GRIDSEEK_BUILD_TESTS OFF CACHE BOOL "")
set(GRIDSEEK_BUILD_TOOLS OFF CACHE BOOL "")
set(GRIDSEEK_BUILD_BENCH OFF CACHE BOOL "")
set(GRIDSEEK_BUILD_FUZZ OFF CACHE BOOL "")
