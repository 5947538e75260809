# Packages made by `cpack` from a Release build (see docs/packaging.md):
#
#   Linux    gridseek_0.1.0-1_amd64.deb            (DEB)
#            gridseek-0.1.0-linux-x86_64.tar.gz    (TGZ)
#   Windows  gridseek-0.1.0-win32.zip, -win64.zip  (ZIP, cross-built with mingw-w64)
#
# Each holds what `cmake --install` puts under a prefix.
set(CPACK_PACKAGE_NAME gridseek)
set(CPACK_PACKAGE_VENDOR "the gridseek developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact path and ore searches on grid maps given as BMP bytes")
set(CPACK_PACKAGE_DESCRIPTION
  "gridseek is a small shared library with a C interface of two functions:\n\
a path search from a start cell to a goal cell over the white cells of a\n\
map, and an ore search that floods from a cell to the first cell next to a\n\
black pixel. Maps are handed over as BMP file bytes in memory.\n\
.\n\
Beside it, the search library libgridseek_search answers with the same\n\
cells on maps and searchers that callers keep: maps changed in place,\n\
exact 32-bit coordinates, search trees (every cell's depth and parent),\n\
many goals from one flood, the nearest reachable cell, and batches of\n\
questions spread over threads; it has no global state.\n\
.\n\
This package holds both libraries, their headers, CMake and pkg-config\n\
files, and the gridseek command-line tool, which runs one search on a BMP\n\
or PNG map file and can draw the result.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME gridseek-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME gridseek-${PROJECT_VERSION}-win32)
  endif()
else()
  set(CPACK_GENERATOR DEB TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" gridseek_system)
  set(CPACK_PACKAGE_FILE_NAME gridseek-${PROJECT_VERSION}-${gridseek_system})

  # Debian's conventions: lower-case name, upstream version and Debian
  # revision, a section, a maintainer, dependencies computed by
  # dpkg-shlibdeps, a shlibs file for the library, files under /usr (the
  # generator's default prefix; configure with CMAKE_INSTALL_PREFIX=/usr for
  # the multiarch library folder, lib/x86_64-linux-gnu).
  set(GRIDSEEK_DEB_MAINTAINER "gridseek developers <gridseek@invalid>" CACHE STRING
    "Maintainer field of the .deb")
  set(CPACK_DEBIAN_PACKAGE_NAME gridseek)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GRIDSEEK_DEB_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # ldconfig runs through dpkg's trigger (CPack's scripts also call it).
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  # The Debian-only files: copyright, changelog.Debian.gz, the manual page
  # compressed.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)
  # (cpack sees only CPACK_ variables.)
  set(CPACK_GRIDSEEK_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GRIDSEEK_MANDIR ${CMAKE_INSTALL_MANDIR})
endif()

include(CPack)
