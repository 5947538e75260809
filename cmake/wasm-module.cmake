# The WebAssembly module gridseek.wasm (see cmake/wasm32-wasi.cmake). Included
# from src/CMakeLists.txt, whose source lists it builds from.
#
# Its whole surface: the exports 寻路, 寻矿, the search library's functions
# (include/gridseek_search.h; hosts read a map's header check in words from
# gridseek_describe_map), allocate, release, the traced searches (trace_path,
# trace_ore, trace_limit, trace_cells, trace_count, trace_total) and memory,
# and one import,
# gridseek.out_of_memory (common/out_of_memory.cpp). There is no
# start-up code: the module is linked without an entry point and without the
# C runtime's start files, so nothing may need a constructor
# (-Wglobal-constructors) and statics get no exit-time destructors.
add_executable(gridseek_wasm interface/wasm_memory.cpp interface/wasm_trace.cpp
  ${gridseek_sources} ${gridseek_export_sources} ${gridseek_search_interface_sources})
set_target_properties(gridseek_wasm PROPERTIES OUTPUT_NAME gridseek SUFFIX .wasm POSITION_INDEPENDENT_CODE OFF)
target_include_directories(gridseek_wasm PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(gridseek_wasm PRIVATE gridseek_warnings)
target_compile_options(gridseek_wasm PRIVATE -fno-exceptions -fno-rtti -fno-c++-static-destructors
  -Wglobal-constructors -mbulk-memory -msimd128)
# The searches probe a cell's eight neighbours in a loop meant to be
# unrolled, so that the steps become constant offsets; clang's default
# threshold keeps it rolled for wasm32, which costs a third of the time of a
# flood over an open map. The high threshold is for the call path only.
set_source_files_properties(${gridseek_sources} TARGET_DIRECTORY gridseek_wasm
  PROPERTIES COMPILE_OPTIONS "-mllvm;-unroll-threshold=1000")
# The map report runs once per map, never per cell, so it is compiled for
# size: at -O3 its loops over the report's text would unroll into some 15 KB;
# at -Oz it adds 3 KB.
set_source_files_properties(bitmap/map_report.cpp TARGET_DIRECTORY gridseek_wasm PROPERTIES COMPILE_OPTIONS -Oz)
# Picture reading runs once per map placed with picture options: compiled for
# size (-Os), it is 11 KB smaller than with the searches' unrolling and reads
# a 2048 x 2048 picture as fast, within the noise. At -Oz its clearance
# filter takes about 1.4 times as long. The other cold files (the search
# library's map, status and picture functions, the module's shims) gain
# nothing: at -Oz the module grows by 0.9 KB, as less is inlined.
set_source_files_properties(bitmap/picture_reading.cpp TARGET_DIRECTORY gridseek_wasm PROPERTIES COMPILE_OPTIONS -Os)
# The search library's functions, by the names its header declares.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/gridseek_search.h gridseek_search_declarations
  REGEX "^GRIDSEEK_SEARCH_API .*[(]")
foreach(declaration IN LISTS gridseek_search_declarations)
  string(REGEX MATCH "(gridseek_[a-z_]+)[(]" matched "${declaration}")
  target_link_options(gridseek_wasm PRIVATE "LINKER:--export=${CMAKE_MATCH_1}")
endforeach()
target_link_options(gridseek_wasm PRIVATE
  -nostartfiles
  LINKER:--no-entry
  LINKER:--export=寻路
  LINKER:--export=寻矿
  # The stack lies below the data: an overflow traps instead of overwriting it.
  LINKER:--stack-first
  LINKER:-z,stack-size=1048576
  LINKER:--strip-all)
