# Run by cpack on the staged files of each package before it is built; only
# the .deb is changed. Debian wants /usr/share/doc/PACKAGE/copyright and
# changelog.Debian.gz, and manual pages compressed with gzip -9n. A package installs to /usr and
# nowhere else, so its .pc files name /usr themselves: pkg-config then leaves
# out the system folders, as for Debian's own libraries.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# One staging folder per generator; the files lie under the packaging prefix.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_GRIDSEEK_MANDIR}/man*/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB docdirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_GRIDSEEK_DOCDIR}"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_GRIDSEEK_DOCDIR}")
foreach(docdir IN LISTS docdirs)
  file(READ "${CPACK_RESOURCE_FILE_LICENSE}" licence)
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" licence "${licence}")
  file(WRITE "${docdir}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: gridseek\n\n"
    "Files: *\n"
    "Copyright: 2026 the gridseek developers\n"
    "License: Zlib\n ${licence}")
  # The packaging's own changelog, dated like the build (SOURCE_DATE_EPOCH
  # when set).
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE "${docdir}/changelog.Debian"
    "gridseek (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
    "  * Package built by CPack from the gridseek ${CPACK_PACKAGE_VERSION} sources.\n\n"
    " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
  execute_process(COMMAND gzip -9nf "${docdir}/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE pcfiles "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/gridseek.pc"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/gridseek_search.pc")
foreach(pc IN LISTS pcfiles)
  file(READ "${pc}" text)
  string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=${CPACK_PACKAGING_INSTALL_PREFIX}" text "${text}")
  file(WRITE "${pc}" "${text}")
endforeach()
