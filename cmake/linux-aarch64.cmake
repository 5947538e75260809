# Cross-compiles for 64-bit ARM Linux (aarch64) on an x86-64 Debian host,
# with clang and Debian's cross C and C++ libraries for arm64
# (libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross and
# libgcc-12-dev-arm64-cross, linked by binutils-aarch64-linux-gnu). Debian
# 12's GCC cross compiler (g++-aarch64-linux-gnu) cannot be installed beside
# gcc-multilib, which the 32-bit Linux build needs; clang's driver finds the
# same libraries and start files under /usr/aarch64-linux-gnu and
# /usr/lib/gcc-cross. Programs run through qemu-user with the cross
# libraries as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GRIDSEEK_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${GRIDSEEK_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${GRIDSEEK_CROSS_TRIPLE})
set(CMAKE_AR ${GRIDSEEK_CROSS_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${GRIDSEEK_CROSS_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${GRIDSEEK_CROSS_TRIPLE}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${GRIDSEEK_CROSS_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${GRIDSEEK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${GRIDSEEK_CROSS_TRIPLE})
