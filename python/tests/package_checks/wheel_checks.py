"""Checks the wheels and the source distribution that scripts/build-wheels.sh
writes into a dist folder: exactly one of each kind; each wheel well formed
(a zip whose WHEEL, METADATA and RECORD agree with its name and its files);
its files exactly the package's with the native files the loader looks for
on the wheel's platform; each native file built for that platform, exporting
exactly its own functions (the two exports under their ordinals on Windows)
and importing only what every such system has, read with the platform's
objdump. The native files are not run here (scripts/suites/wheels.sh runs
them).

    python3 wheel_checks.py DIST
"""

import base64
import csv
import email.parser
import hashlib
import io
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PACKAGE_SOURCE = os.path.join(CHECKOUT, "python", "src", "gridseek")
sys.path.insert(0, os.path.dirname(PACKAGE_SOURCE))
from gridseek._loader import (LIBRARIES, ORE_NAME, PATH_NAME, SEARCH_LIBRARY, TWO_EXPORTS,  # noqa: E402
                              Platform, calling_convention, export_keys, file_name)
from gridseek._version_from_source import version_in  # noqa: E402

DIST = sys.argv[1] if len(sys.argv) > 1 else os.path.join(CHECKOUT, "dist")
with open(os.path.join(CHECKOUT, "CMakeLists.txt"), encoding="utf-8") as f:
    VERSION = version_in(f.read())

# The wheels, by platform tag: the platform of the Pythons that install it,
# the objdump that reads its native files, and the file format it must name.
WHEELS = {
    "manylinux_2_17_x86_64.manylinux2014_x86_64": (Platform("linux", 64, "x86_64"), "objdump", "elf64-x86-64"),
    "manylinux_2_17_aarch64.manylinux2014_aarch64": (Platform("linux", 64, "aarch64"), "aarch64-linux-gnu-objdump",
                                                     "elf64-littleaarch64"),
    "win_amd64": (Platform("win32", 64, "AMD64"), "x86_64-w64-mingw32-objdump", "pei-x86-64"),
    "win32": (Platform("win32", 32, "x86"), "i686-w64-mingw32-objdump", "pei-i386"),
}
# What a manylinux_2_17 library may need: glibc's own libraries, and no
# symbol version newer than 2.17.
LINUX_LIBRARIES = {"libc.so.6", "libm.so.6"}
NEWEST_GLIBC = (2, 17)
WINDOWS_SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}
# Libraries that export C functions of their own, and where those are
# declared: every function written after the marker at the start of a line.
DECLARED_EXPORTS = {
    "gridseek_search": ("include/gridseek_search.h", "GRIDSEEK_SEARCH_API"),
}


def wheel_name(tag):
    return f"gridseek-{VERSION}-py3-none-{tag}.whl"


def expected_exports(library, system):
    """The names (bytes) a native file must export, and nothing else: the
    two exports in GBK on Windows and UTF-8 elsewhere, or the functions its
    source declares."""
    if library == TWO_EXPORTS:
        encoding = "gbk" if system == "win32" else "utf-8"
        return {PATH_NAME.encode(encoding), ORE_NAME.encode(encoding)}
    source, marker = DECLARED_EXPORTS[library]
    with open(os.path.join(CHECKOUT, source), encoding="utf-8") as f:
        text = f.read()
    names = set(re.findall(r"^" + marker + r"[ \t]+[^;{(\n]*?\b(\w+)\s*\(", text, re.M))
    assert names, f"no function declared with {marker} in {source}"
    return {name.encode("ascii") for name in names}


def package_files(system):
    """The files a wheel for a platform must hold inside gridseek/."""
    sources = {name for name in os.listdir(PACKAGE_SOURCE) if name.endswith(".py") or name == "py.typed"}
    written = {"_version.py", "LICENSE"}  # by the package build
    return {"gridseek/" + name for name in sources | written | {file_name(lib, system) for lib in LIBRARIES}}


def objdump(tool, path, option):
    return subprocess.run([tool, option, path], capture_output=True, check=True).stdout


class ElfTables:
    """What objdump reads of an ELF shared object: its format, the libraries
    it needs, the glibc symbol versions it asks for and the names it exports."""

    def __init__(self, tool, path):
        private = objdump(tool, path, "-p")
        dynamic = objdump(tool, path, "-T")
        self.format = re.search(rb"file format (\S+)", private).group(1).decode()
        self.needed = {m.decode() for m in re.findall(rb"^\s+NEEDED\s+(\S+)$", private, re.M)}
        self.glibc = {(int(a), int(b)) for a, b in re.findall(rb"\bGLIBC_([0-9]+)\.([0-9]+)", private + dynamic)}
        self.exports = set()
        for line in dynamic.splitlines():
            match = re.match(rb"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.*)$", line)
            if match and match.group(2) != b"*UND*" and b"l" not in match.group(1) and b"d" not in match.group(1):
                self.exports.add(match.group(3).split()[-1])


class PeTables:
    """What objdump reads of a PE DLL: its format, the DLLs it imports and
    its exports as {name: ordinal}, with the number of exported functions."""

    def __init__(self, tool, path):
        private = objdump(tool, path, "-p")
        self.format = re.search(rb"file format (\S+)", private).group(1).decode()
        self.imports = {m.decode().lower() for m in re.findall(rb"^\tDLL Name: (\S+)$", private, re.M)}
        base = int(re.search(rb"^Ordinal Base\s+(\d+)$", private, re.M).group(1))
        counts = re.search(rb"Export Address Table\s+([0-9a-f]+)\s+\[Name Pointer/Ordinal\] Table\s+([0-9a-f]+)",
                           private)
        self.function_count, self.name_count = int(counts.group(1), 16), int(counts.group(2), 16)
        table = private.split(b"[Ordinal/Name Pointer] Table", 1)[1].split(b"\n\n", 1)[0]
        self.exports = {m.group(2): int(m.group(1)) + base
                        for m in re.finditer(rb"^\t\[\s*(\d+)\] (.*)$", table, re.M)}


class Dist(unittest.TestCase):
    def test_holds_the_four_wheels_and_the_sdist_and_no_other_of_the_package(self):
        expected = {wheel_name(tag) for tag in WHEELS} | {f"gridseek-{VERSION}.tar.gz"}
        self.assertEqual({name for name in os.listdir(DIST) if name.startswith("gridseek-")}, expected)


# (tag, platform, objdump, format, path) of each wheel.
WHEEL_FILES = [(tag, where, tool, fmt, os.path.join(DIST, wheel_name(tag)))
               for tag, (where, tool, fmt) in WHEELS.items()]


class Wheels(unittest.TestCase):

    def test_zip_is_sound_and_its_names_unique(self):
        for tag, _, _, _, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                self.assertIsNone(archive.testzip())
                names = archive.namelist()
                self.assertEqual(len(names), len(set(names)))

    def test_wheel_file_names_its_tags(self):
        for tag, _, _, _, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                wheel = email.parser.Parser().parsestr(
                    archive.read(f"gridseek-{VERSION}.dist-info/WHEEL").decode("utf-8"))
                self.assertEqual(wheel["Wheel-Version"], "1.0")
                self.assertEqual(wheel["Root-Is-Purelib"], "false")
                self.assertEqual(sorted(wheel.get_all("Tag")),
                                 sorted(f"py3-none-{platform}" for platform in tag.split(".")))

    def test_metadata_names_the_package_and_version(self):
        for tag, _, _, _, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                metadata = email.parser.Parser().parsestr(
                    archive.read(f"gridseek-{VERSION}.dist-info/METADATA").decode("utf-8"))
                self.assertEqual((metadata["Name"], metadata["Version"]), ("gridseek", VERSION))
                self.assertEqual(metadata["Requires-Python"], ">=3.8")
                self.assertEqual(archive.read("gridseek/_version.py").decode(),
                                 f'"""Written by the package build."""\n\n__version__ = "{VERSION}"\n')

    def test_record_lists_every_file_with_its_hash_and_size(self):
        for tag, _, _, _, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                record_name = f"gridseek-{VERSION}.dist-info/RECORD"
                rows = list(csv.reader(io.StringIO(archive.read(record_name).decode("utf-8"))))
                self.assertEqual(sorted(row[0] for row in rows), sorted(archive.namelist()))
                for name, digest, size in rows:
                    if name == record_name:
                        self.assertEqual((digest, size), ("", ""))
                        continue
                    data = archive.read(name)
                    digest_of_data = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
                    expected = "sha256=" + digest_of_data
                    self.assertEqual((name, digest, size), (name, expected, str(len(data))))

    def test_files_are_the_package_and_the_native_files_its_loader_looks_for(self):
        for tag, where, _, _, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                dist_info = {f"gridseek-{VERSION}.dist-info/{name}" for name in ("METADATA", "WHEEL", "RECORD",
                                                                                "top_level.txt")}
                self.assertEqual(set(archive.namelist()), package_files(where.system) | dist_info)

    def test_native_files_are_built_for_the_platform_with_their_exports_and_imports(self):
        for tag, where, tool, fmt, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                with tempfile.TemporaryDirectory() as tmp:
                    for library in LIBRARIES:
                        native = archive.extract("gridseek/" + file_name(library, where.system), tmp)
                        exports = expected_exports(library, where.system)
                        with self.subTest(library=library):
                            if where.system == "win32":
                                tables = PeTables(tool, native)
                                self.assertEqual(tables.format, fmt)
                                self.assertTrue(tables.imports, "no import table")
                                self.assertLessEqual(tables.imports, WINDOWS_SYSTEM_DLLS)
                                self.assertEqual((tables.function_count, tables.name_count),
                                                 (len(exports), len(exports)))
                                self.assertEqual(set(tables.exports), exports)
                            else:
                                tables = ElfTables(tool, native)
                                self.assertEqual(tables.format, fmt)
                                self.assertLessEqual(tables.needed, LINUX_LIBRARIES)
                                self.assertLessEqual(max(tables.glibc, default=NEWEST_GLIBC), NEWEST_GLIBC)
                                self.assertEqual(tables.exports, exports)

    def test_loader_keys_find_the_two_exports_in_each_wheel(self):
        # The keys the package's loader uses on the platform that installs
        # the wheel name the right function of its library.
        for tag, where, tool, _, path in WHEEL_FILES:
            with self.subTest(wheel=tag), zipfile.ZipFile(path) as archive:
                with tempfile.TemporaryDirectory() as tmp:
                    library_path = archive.extract("gridseek/" + file_name(TWO_EXPORTS, where.system), tmp)
                    path_key, ore_key = export_keys(where)
                    if where.system == "win32":
                        by_ordinal = {ordinal: name for name, ordinal in PeTables(tool, library_path).exports.items()}
                        self.assertEqual((by_ordinal.get(path_key), by_ordinal.get(ore_key)),
                                         (PATH_NAME.encode("gbk"), ORE_NAME.encode("gbk")))
                    else:
                        self.assertLessEqual({path_key.encode(), ore_key.encode()}, 
                                             ElfTables(tool, library_path).exports)

    def test_only_32_bit_windows_calls_the_two_exports_with_stdcall(self):
        for tag, where, _, _, _ in WHEEL_FILES:
            self.assertEqual(calling_convention(TWO_EXPORTS, where), "stdcall" if tag == "win32" else "cdecl")
            self.assertEqual(calling_convention(SEARCH_LIBRARY, where), "cdecl")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
