# What `cmake --install` puts under the prefix (GNUInstallDirs layout):
#
#   lib/libgridseek.so.0.1.0, .so.0, .so    the library (bin/gridseek.dll and
#                                           lib/libgridseek.dll.a on Windows)
#   include/gridseek.h                      the public header
#   lib/cmake/gridseek/                     find_package(gridseek) -> gridseek::gridseek
#   lib/pkgconfig/gridseek.pc               pkg-config --cflags --libs gridseek
#   share/doc/gridseek/                     README.md, LICENSE, docs/, examples/ (host.c, maps)
#
# plus, with the tools, bin/gridseek and its manual page. Every installed
# file finds the others relative to itself, so the tree may be moved.
include(CMakePackageConfigHelpers)

set(GRIDSEEK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/gridseek CACHE STRING
  "Where the CMake package files go, relative to the prefix")
set(GRIDSEEK_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig CACHE STRING
  "Where gridseek.pc goes, relative to the prefix")

install(TARGETS gridseek EXPORT gridseekTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT gridseekTargets NAMESPACE gridseek:: DESTINATION ${GRIDSEEK_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/gridseekConfig.cmake.in
  ${PROJECT_BINARY_DIR}/gridseekConfig.cmake INSTALL_DESTINATION ${GRIDSEEK_INSTALL_CMAKEDIR})
# SONAME libgridseek.so.0 promises the same two exports for every 0.x, so any
# 0.x satisfies a request for 0.y. The file also rejects a package built for
# another pointer width.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gridseekConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gridseekConfig.cmake ${PROJECT_BINARY_DIR}/gridseekConfigVersion.cmake
  DESTINATION ${GRIDSEEK_INSTALL_CMAKEDIR})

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
gridseek_prefix_from(${GRIDSEEK_INSTALL_PKGCONFIGDIR} gridseek_pc_prefix)
gridseek_dir_under_prefix(${CMAKE_INSTALL_LIBDIR} gridseek_pc_libdir)
gridseek_dir_under_prefix(${CMAKE_INSTALL_INCLUDEDIR} gridseek_pc_includedir)
configure_file(${CMAKE_CURRENT_LIST_DIR}/gridseek.pc.in ${PROJECT_BINARY_DIR}/gridseek.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/gridseek.pc DESTINATION ${GRIDSEEK_INSTALL_PKGCONFIGDIR})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README links into docs/, so the reference goes beside it (a source
# tree cut down to the library, as the Python sdist carries, has none).
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/host.c ${PROJECT_SOURCE_DIR}/examples/maps/cave.bmp
  ${PROJECT_SOURCE_DIR}/examples/maps/field.bmp ${PROJECT_SOURCE_DIR}/examples/maps/maze.bmp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
