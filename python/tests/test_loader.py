"""The loader's choices for every platform a wheel is built for, and for
some no wheel is built for, as pure functions of the platform; and that
gridseek.Library follows them. Windows is not run here: the Library test
hands it stand-ins for ctypes' DLL classes, which record what they are
asked for, so only the package's own wiring is checked. The Windows DLLs
themselves run under wine in scripts/suites/wheels.sh."""

import ctypes
import struct
import sys
import unittest
from unittest import mock

from gridseek import _library
from gridseek._loader import (LIBRARIES, ORE_NAME, SEARCH_LIBRARY, TWO_EXPORTS, Platform, calling_convention,
                              export_keys, file_name, this_platform)

# Platform -> (the file of a library NAME, the two-export library's calling
# convention, the keys of its path and ore exports).
CHOICES = [
    # 32-bit Python on 32- and on 64-bit Windows (machine says the OS's CPU).
    (Platform("win32", 32, "x86"), ("{}.dll", "stdcall", (2, 1))),
    (Platform("win32", 32, "AMD64"), ("{}.dll", "stdcall", (2, 1))),
    (Platform("win32", 64, "AMD64"), ("{}.dll", "cdecl", (2, 1))),
    (Platform("win32", 64, "ARM64"), ("{}.dll", "cdecl", (2, 1))),
    (Platform("linux", 64, "x86_64"), ("lib{}.so", "cdecl", ("寻路", "寻矿"))),
    (Platform("linux", 64, "aarch64"), ("lib{}.so", "cdecl", ("寻路", "寻矿"))),
    (Platform("linux", 32, "i686"), ("lib{}.so", "cdecl", ("寻路", "寻矿"))),
    (Platform("darwin", 64, "arm64"), ("lib{}.dylib", "cdecl", ("寻路", "寻矿"))),
]


class Choices(unittest.TestCase):
    def test_files_convention_and_keys_by_platform(self):
        self.assertEqual(LIBRARIES, ("gridseek", "gridseek_search"))
        for where, (pattern, convention, keys) in CHOICES:
            with self.subTest(platform=where):
                got = (file_name(TWO_EXPORTS, where.system), file_name(SEARCH_LIBRARY, where.system),
                       calling_convention(TWO_EXPORTS, where), export_keys(where))
                self.assertEqual(got, (pattern.format("gridseek"), pattern.format("gridseek_search"), convention,
                                       keys))

    def test_search_library_is_called_with_the_c_convention_everywhere(self):
        for where, _ in CHOICES:
            with self.subTest(platform=where):
                self.assertEqual(calling_convention(SEARCH_LIBRARY, where), "cdecl")

    def test_this_platform_is_the_running_python(self):
        here = this_platform()
        self.assertEqual((here.system, here.pointer_bits), (sys.platform, struct.calcsize("P") * 8))
        self.assertIsInstance(here.machine, str)


class _Function:
    argtypes = None
    restype = None


def _recording_dll(kind, calls):
    class Dll:
        def __init__(self, path):
            calls.append((kind, path))

        def __getitem__(self, key):
            calls.append(("key", key))
            return _Function()
    return Dll


class LibraryFollowsTheLoader(unittest.TestCase):
    def open_as(self, where):
        """What Library("x") asks of ctypes when the loader sees `where`:
        the DLL class and path, then the export keys."""
        calls = []
        with mock.patch.object(_library, "this_platform", return_value=where), \
                mock.patch.object(_library.sys, "platform", where.system), \
                mock.patch.object(ctypes, "CDLL", _recording_dll("CDLL", calls)), \
                mock.patch.object(ctypes, "WinDLL", _recording_dll("WinDLL", calls), create=True):
            _library.Library("x")
        return calls

    def test_dll_class_and_keys_by_platform(self):
        for where, (_, convention, keys) in CHOICES:
            with self.subTest(platform=where):
                kind = "WinDLL" if convention == "stdcall" else "CDLL"
                self.assertEqual(self.open_as(where), [(kind, "x"), ("key", keys[0]), ("key", keys[1])])

    def test_missing_export_is_named_in_words(self):
        class NoOre:
            def __init__(self, path):
                pass

            def __getitem__(self, key):
                if key in (ORE_NAME, 1):
                    raise AttributeError(key)
                return _Function()
        for where in (Platform("win32", 64, "AMD64"), Platform("linux", 64, "aarch64")):
            with self.subTest(platform=where):
                with mock.patch.object(_library, "this_platform", return_value=where), \
                        mock.patch.object(ctypes, "CDLL", NoOre):
                    with self.assertRaisesRegex(OSError, "^x is not a gridseek library: it does not export 寻矿$"):
                        _library.Library("x")


if __name__ == "__main__":
    unittest.main()
