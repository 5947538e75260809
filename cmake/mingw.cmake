# Shared part of the mingw-w64 tool-chain files (mingw-i686.cmake,
# mingw-x86_64.cmake), which set GRIDSEEK_MINGW_PREFIX and the processor
# first. The posix thread model variant is used because GoogleTest's sources
# build only with it. Cross-built executables run through wine (see
# tests/windows/wine-run.sh); a 64-bit wine prefix runs both architectures.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${GRIDSEEK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRIDSEEK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GRIDSEEK_MINGW_PREFIX}-windres)
set(CMAKE_AR ${GRIDSEEK_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${GRIDSEEK_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${GRIDSEEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes (and winpthreads) statically, so that the DLL
# and the programs import nothing but Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh)
