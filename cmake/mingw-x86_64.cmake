# Cross-compiles for 64-bit Windows with mingw-w64 (x86_64).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(GRIDSEEK_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
