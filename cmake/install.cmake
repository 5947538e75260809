# What `cmake --install` puts under the prefix (GNUInstallDirs layout):
#
#   lib/libgridseek.so.0.1.0, .so.0, .so    the two-export library (bin/gridseek.dll
#                                           and lib/libgridseek.dll.a on Windows)
#   lib/libgridseek_search.so.0.1.0, ...    the search library (bin/gridseek_search.dll
#                                           and lib/libgridseek_search.dll.a on Windows)
#   include/gridseek.h, gridseek_search.h   their headers
#   lib/cmake/gridseek/                     find_package(gridseek) -> gridseek::gridseek
#                                           and gridseek::gridseek_search
#   lib/pkgconfig/gridseek.pc, gridseek_search.pc
#   share/doc/gridseek/                     README.md, LICENSE, docs/, examples/ (host.c, maps)
#
# plus, with the tools, bin/gridseek and its manual page. Every installed
# file finds the others relative to itself, so the tree may be moved.
include(CMakePackageConfigHelpers)

# Where the CMake package files and the .pc files go, relative to the prefix.
# Empty: under the library folder, which they then follow when the prefix
# changes (lib/x86_64-linux-gnu/ under /usr on Debian).
set(GRIDSEEK_INSTALL_CMAKEDIR "" CACHE STRING
  "Where the CMake package files go, relative to the prefix (empty: LIBDIR/cmake/gridseek)")
set(GRIDSEEK_INSTALL_PKGCONFIGDIR "" CACHE STRING
  "Where gridseek.pc and gridseek_search.pc go, relative to the prefix (empty: LIBDIR/pkgconfig)")
set(gridseek_cmakedir ${GRIDSEEK_INSTALL_CMAKEDIR})
if(NOT gridseek_cmakedir)
  set(gridseek_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/gridseek)
endif()
set(gridseek_pkgconfigdir ${GRIDSEEK_INSTALL_PKGCONFIGDIR})
if(NOT gridseek_pkgconfigdir)
  set(gridseek_pkgconfigdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# One package, two libraries: its components are the targets' names.
set(GRIDSEEK_PACKAGE_COMPONENTS gridseek gridseek_search)
install(TARGETS ${GRIDSEEK_PACKAGE_COMPONENTS} EXPORT gridseekTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT gridseekTargets NAMESPACE gridseek:: DESTINATION ${gridseek_cmakedir})
string(REPLACE ";" " " gridseek_component_names "${GRIDSEEK_PACKAGE_COMPONENTS}")
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/gridseekConfig.cmake.in
  ${PROJECT_BINARY_DIR}/gridseekConfig.cmake INSTALL_DESTINATION ${gridseek_cmakedir})
# SONAME libgridseek.so.0 promises the same two exports for every 0.x, and
# libgridseek_search.so.0 the same functions, so any 0.x satisfies a request
# for 0.y. The file also rejects a package built for another pointer width.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gridseekConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gridseekConfig.cmake ${PROJECT_BINARY_DIR}/gridseekConfigVersion.cmake
  DESTINATION ${gridseek_cmakedir})

# pkg-config: the prefix is found from the .pc file's own folder.
function(gridseek_prefix_from dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${CMAKE_INSTALL_PREFIX}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH up /prefix/${dir} /prefix)
    string(REGEX REPLACE "/$" "" up "${up}")
    set(${out} "\${pcfiledir}/${up}" PARENT_SCOPE)
  endif()
endfunction()
function(gridseek_dir_under_prefix dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
gridseek_prefix_from(${gridseek_pkgconfigdir} gridseek_pc_prefix)
gridseek_dir_under_prefix(${CMAKE_INSTALL_LIBDIR} gridseek_pc_libdir)
gridseek_dir_under_prefix(${CMAKE_INSTALL_INCLUDEDIR} gridseek_pc_includedir)
foreach(library IN LISTS GRIDSEEK_PACKAGE_COMPONENTS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${library}.pc.in ${PROJECT_BINARY_DIR}/${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${library}.pc DESTINATION ${gridseek_pkgconfigdir})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README links into docs/, so the reference goes beside it (a source
# tree cut down to the library, as the Python sdist carries, has none).
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/host.c ${PROJECT_SOURCE_DIR}/examples/maps/cave.bmp
  ${PROJECT_SOURCE_DIR}/examples/maps/field.bmp ${PROJECT_SOURCE_DIR}/examples/maps/maze.bmp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
