# Further test programs beyond the unit-test executable.

# Fuzz-target replays over the seed corpus and the kept crashers.
include(${PROJECT_SOURCE_DIR}/fuzz/replay.cmake)

# The large-map stress program (run by scripts/suites/stress.sh, not by ctest).
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/stress/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/stress ${CMAKE_CURRENT_BINARY_DIR}/stress)
endif()

# A host written in C: the public header compiles as C, and both exports,
# looked up with dlsym, give the documented results through intptr_t variables.
add_executable(gridseek_c_host ${CMAKE_CURRENT_SOURCE_DIR}/c_host_test.c)
set_target_properties(gridseek_c_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(gridseek_c_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(gridseek_c_host PRIVATE ${CMAKE_DL_LIBS} gridseek_warnings)
add_dependencies(gridseek_c_host gridseek)
add_test(NAME c_host COMMAND gridseek_c_host $<TARGET_FILE:gridseek>)
set_tests_properties(c_host PROPERTIES PASS_REGULAR_EXPRESSION "c host: all checks passed")

# Random maps with the native results of both exports, for comparing other
# builds of the library with this one (js/test/native.test.js).
add_executable(gridseek_native_results ${CMAKE_CURRENT_SOURCE_DIR}/native_results.cpp)
target_link_libraries(gridseek_native_results PRIVATE gridseek_test_support gridseek_test_warnings)
add_dependencies(gridseek_native_results gridseek)

# Random maps with this build's answers to the search library's queries, for
# comparing other builds of it (js/test/native-search.test.js).
add_executable(gridseek_native_search_results ${CMAKE_CURRENT_SOURCE_DIR}/native_search_results.cpp)
target_link_libraries(gridseek_native_search_results PRIVATE gridseek_test_support gridseek_test_warnings)
add_dependencies(gridseek_native_search_results gridseek)

# The version stated by the JS package and the manual page is the project's.
add_test(NAME version.consistent
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE=${PROJECT_SOURCE_DIR}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/version_check.cmake)

# Many threads on shared maps, each with a searcher of its own, and batches
# over several searchers: every answer is the one a single thread gives.
# scripts/suites/tsan.sh builds and runs it under ThreadSanitizer.
find_package(Threads REQUIRED)
add_executable(gridseek_search_threads ${CMAKE_CURRENT_SOURCE_DIR}/threads/search_threads.cpp)
target_link_libraries(gridseek_search_threads PRIVATE gridseek_core gridseek_test_warnings Threads::Threads)
add_test(NAME search_threads COMMAND gridseek_search_threads)
