"""Which native libraries the package carries, what their files are called
and how ctypes calls them, as pure functions of the platform: every
platform's choice can be checked on any one.

    >>> windows_32 = Platform("win32", 32, "AMD64")
    >>> file_name(TWO_EXPORTS, windows_32.system), calling_convention(TWO_EXPORTS, windows_32)
    ('gridseek.dll', 'stdcall')
    >>> export_keys(windows_32), export_keys(Platform("linux", 64, "aarch64"))
    ((2, 1), ('寻路', '寻矿'))

This module imports nothing of the package: the package build reads it too.
"""

from __future__ import annotations

import ctypes
import platform
import sys
from typing import NamedTuple, Tuple, Union

__all__ = ["LIBRARIES", "TWO_EXPORTS", "SEARCH_LIBRARY", "Platform", "this_platform", "file_name",
           "calling_convention", "export_keys"]

# The native libraries inside the package, by CMake target name: the library
# with the two exports, then the search library (include/gridseek_search.h),
# which answers the package's searches and checks its maps. The package build
# compiles exactly these and a wheel carries exactly these.
LIBRARIES: Tuple[str, str] = ("gridseek", "gridseek_search")
TWO_EXPORTS, SEARCH_LIBRARY = LIBRARIES

PATH_NAME = "寻路"
ORE_NAME = "寻矿"
# On Windows the DLL exports the two names in GBK, which ctypes does not look
# up (it passes names to GetProcAddress in UTF-8), so it finds them by
# ordinal there: 寻路 is 2, 寻矿 is 1, in both the 32- and the 64-bit DLL.
PATH_ORDINAL = 2
ORE_ORDINAL = 1


class Platform(NamedTuple):
    """Where the package runs: ``system`` as ``sys.platform`` says it
    ("linux", "win32", "darwin"), ``pointer_bits`` of the Python process
    (32 or 64: a 32-bit Python on 64-bit Windows is 32), ``machine`` as
    ``platform.machine()`` says it ("x86_64", "aarch64", "AMD64", ...)."""

    system: str
    pointer_bits: int
    machine: str


def this_platform() -> Platform:
    """The platform of the running Python."""
    return Platform(sys.platform, ctypes.sizeof(ctypes.c_void_p) * 8, platform.machine())


def file_name(library: str, system: str) -> str:
    """The file of a library (a name in LIBRARIES) inside the package."""
    if system == "win32":
        return library + ".dll"
    if system == "darwin":
        return "lib" + library + ".dylib"
    return "lib" + library + ".so"


def calling_convention(library: str, where: Platform) -> str:
    """"stdcall" or "cdecl": the two exports are __stdcall on 32-bit x86
    Windows (ctypes.WinDLL calls them); everything else, the search
    library everywhere included, uses the C convention (ctypes.CDLL)."""
    if library == TWO_EXPORTS and where.system == "win32" and where.pointer_bits == 32:
        return "stdcall"
    return "cdecl"


def export_keys(where: Platform) -> Tuple[Union[str, int], Union[str, int]]:
    """The keys that find the path and the ore export of the two-export
    library through ctypes (``library[key]``): ordinals on Windows, names
    elsewhere."""
    if where.system == "win32":
        return PATH_ORDINAL, ORE_ORDINAL
    return PATH_NAME, ORE_NAME
