# Checks that the files which state the version by themselves state the
# project's: the JS package (js/package.json) and the manual page
# (tools/gridseek.1). Run as cmake -DVERSION=x.y.z -DSOURCE=dir -P this file.
file(READ ${SOURCE}/js/package.json package)
string(JSON package_version GET "${package}" version)
if(NOT package_version STREQUAL VERSION)
  message(FATAL_ERROR "js/package.json says version ${package_version}, the project ${VERSION}")
endif()
file(STRINGS ${SOURCE}/tools/gridseek.1 title REGEX "^\\.TH ")
if(NOT title MATCHES "\"gridseek ${VERSION}\"")
  message(FATAL_ERROR "tools/gridseek.1 says ${title}, the project ${VERSION}")
endif()
message(STATUS "version ${VERSION}: js/package.json and tools/gridseek.1 agree")
