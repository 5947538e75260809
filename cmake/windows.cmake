# The Windows DLL: gridseek.dll exports exactly two functions under their GBK
# names: 寻矿 with ordinal 1 and 寻路 with ordinal 2. On 32-bit Windows they
# are __stdcall and exported undecorated; x64 has one calling convention and
# no decoration. Included from src/CMakeLists.txt after the gridseek target.
#
# GNU ld takes a non-ASCII export name only in double quotes, and on i686 the
# internal name must carry its stdcall suffix (@ and the argument bytes). The
# .def is written at configure time so that no file of the source tree holds
# GBK bytes.

string(ASCII 209 176 191 243 gridseek_gbk_ore)   # 寻矿 in GBK: D1 B0 BF F3
string(ASCII 209 176 194 183 gridseek_gbk_path)  # 寻路 in GBK: D1 B0 C2 B7

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(gridseek_ore_symbol "寻矿@16")
  set(gridseek_path_symbol "寻路@24")
else()
  set(gridseek_ore_symbol "寻矿")
  set(gridseek_path_symbol "寻路")
endif()

# What the linker builds the DLL from: export name = internal name @ ordinal.
set(gridseek_exports_def ${CMAKE_CURRENT_BINARY_DIR}/gridseek-exports.def)
file(CONFIGURE OUTPUT ${gridseek_exports_def} CONTENT [[
LIBRARY gridseek.dll
EXPORTS
  "@gridseek_gbk_ore@"="@gridseek_ore_symbol@" @1
  "@gridseek_gbk_path@"="@gridseek_path_symbol@" @2
]] @ONLY)
target_sources(gridseek PRIVATE ${gridseek_exports_def})

# What hosts link against: the import library maps the names a compiler
# gives the header's declarations (UTF-8, with the stdcall suffix on i686) to
# the GBK names in the DLL. The import library ld writes would carry the GBK
# names only, which no C declaration produces, so dlltool rewrites it from
# this .def (shipped beside it) after each link. dlltool's syntax:
# symbol @ordinal == name imported from the DLL.
set(gridseek_def ${CMAKE_CURRENT_BINARY_DIR}/gridseek.def)
file(CONFIGURE OUTPUT ${gridseek_def} CONTENT [[
; The import library of gridseek.dll:
;   dlltool -d gridseek.def -l libgridseek.dll.a -D gridseek.dll
; The quoted names are in UTF-8 as a compiler spells the header's
; declarations; the names after == are the DLL's export names, in GBK.
LIBRARY "gridseek.dll"
EXPORTS
  "@gridseek_ore_symbol@" @1 == "@gridseek_gbk_ore@"
  "@gridseek_path_symbol@" @2 == "@gridseek_gbk_path@"
]] @ONLY)
if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL ${GRIDSEEK_MINGW_PREFIX}-dlltool dlltool REQUIRED)
endif()
add_custom_command(TARGET gridseek POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} -d ${gridseek_def} -l $<TARGET_LINKER_FILE:gridseek> -D gridseek.dll
  COMMENT "Import library of gridseek.dll from gridseek.def"
  VERBATIM)
set_property(TARGET gridseek APPEND PROPERTY LINK_DEPENDS ${gridseek_def})
install(FILES ${gridseek_def} DESTINATION ${CMAKE_INSTALL_LIBDIR})

set_target_properties(gridseek PROPERTIES PREFIX "" OUTPUT_NAME gridseek)
# The static runtime keeps the DLL's imports to Windows system DLLs. The result
# buffer is a static object: the runtime's DllMainCRTStartup runs its
# destructor at DLL_PROCESS_DETACH, so unloading releases it without a DllMain
# of our own. Export nothing but what the .def names, even if a declaration says dllexport.
target_link_options(gridseek PRIVATE -static -Wl,--exclude-all-symbols -Wl,--no-undefined -Wl,--gc-sections)
