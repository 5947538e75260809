"""Build of the gridseek Python package.

Beside the Python files the package carries its own copies of the native
libraries that _loader.LIBRARIES names (the library with the two exports
and the search library): the build configures native/ with CMake,
which takes in the library's source tree (library only: no tests, tools or
benchmarks), builds those targets and copies their files into the package
under the names the package loads them by. The source tree is the checkout
this folder lies in, or, in a source distribution, its library/ folder (the
sdist command copies the library's sources there).

The wheel is tagged for its platform but not for a Python version or ABI
(the libraries are loaded with ctypes). On Linux with glibc the tag is
manylinux_X_Y (with the manylinux2014 alias for 2.17): X.Y is the newest
glibc symbol version the libraries need, and at least 2.17; it stays the
plain linux tag when they need any library beyond glibc's own.

Environment:
  GRIDSEEK_WHEEL_PLATFORM      build for another platform than this one, with
                               a tool-chain file of the library's tree:
                               win_amd64, win32 (mingw-w64) or linux_aarch64
                               (see CROSS_PLATFORMS)
  GRIDSEEK_BUILD_DIR           the CMake build folder (default: one per
                               platform inside setuptools' build_temp)
  GRIDSEEK_CMAKE_ARGS          more arguments for the configure step
                               (e.g. "-G Ninja -DCMAKE_CXX_COMPILER=clang++")
  CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: the number of CPUs)
"""

import atexit
import os
import platform
import re
import runpy
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build import build as _build
from setuptools.command.build_py import build_py as _build_py
from setuptools.command.egg_info import egg_info as _egg_info
from setuptools.command.sdist import sdist as _sdist

try:  # setuptools >= 70.1 has its own; before that it comes with wheel
    from setuptools.command.bdist_wheel import bdist_wheel as _bdist_wheel
except ImportError:
    try:
        from wheel.bdist_wheel import bdist_wheel as _bdist_wheel
    except ImportError:
        _bdist_wheel = None

HERE = Path(__file__).resolve().parent
PACKAGE = "gridseek"
# Which native libraries the package carries and their file names: one
# module, read here as the package reads it.
LOADER = runpy.run_path(str(HERE / "src" / PACKAGE / "_loader.py"))
LIBRARIES = LOADER["LIBRARIES"]
NATIVE_SUFFIXES = (".so", ".dll", ".dylib")
# The platforms a wheel is cross-built for here (GRIDSEEK_WHEEL_PLATFORM):
# the tool-chain file in the library's tree and the sys.platform of the
# Pythons that install the wheel.
CROSS_PLATFORMS = {
    "win_amd64": ("cmake/mingw-x86_64.cmake", "win32"),
    "win32": ("cmake/mingw-i686.cmake", "win32"),
    "linux_aarch64": ("cmake/linux-aarch64.cmake", "linux"),
}
# What a source distribution carries of the library, under library/.
LIBRARY_SOURCES = ("CMakeLists.txt", "LICENSE", "README.md", "cmake", "include", "src", "examples")
ROOT = HERE / "library" if (HERE / "library" / "CMakeLists.txt").is_file() else HERE.parent


def _project_version():
    """The project version, kept in one place: project(gridseek VERSION ...)
    in the top-level CMakeLists.txt."""
    version_in = runpy.run_path(str(HERE / "src" / PACKAGE / "_version_from_source.py"))["version_in"]
    cmakelists = ROOT / "CMakeLists.txt"
    if not cmakelists.is_file():
        sys.exit(f"gridseek: {cmakelists} not found: the package is built from a gridseek source checkout "
                 "(pip install ./python from its top folder) or from its source distribution")
    version = version_in(cmakelists.read_text(encoding="utf-8"))
    if version is None:
        sys.exit(f"gridseek: no project(gridseek VERSION ...) in {cmakelists}")
    return version


def _wheel_platform():
    """(the wheel platform asked for, or None for this machine's; the
    tool-chain file, or None; the sys.platform the libraries are for)."""
    asked = os.environ.get("GRIDSEEK_WHEEL_PLATFORM")
    if not asked:
        return None, None, sys.platform
    if asked not in CROSS_PLATFORMS:
        sys.exit(f"gridseek: GRIDSEEK_WHEEL_PLATFORM={asked}: not one of {', '.join(CROSS_PLATFORMS)}")
    toolchain, system = CROSS_PLATFORMS[asked]
    return asked, ROOT / toolchain, system


def native_file_names(system):
    """The package's native files on a platform, as the package loads them."""
    return [LOADER["file_name"](library, system) for library in LIBRARIES]


def _run(command, cwd=None):
    print("gridseek: " + " ".join(shlex.quote(str(c)) for c in command), flush=True)
    subprocess.run([str(c) for c in command], cwd=cwd, check=True)


def _cmake():
    cmake = shutil.which("cmake")
    if cmake is None:
        sys.exit("gridseek: building the package needs CMake 3.25 or later and a C++20 compiler "
                 "(Debian: apt install cmake g++)")
    return cmake


def _fresh_build_dir(build_dir, source, toolchain):
    cache = build_dir / "CMakeCache.txt"
    if not cache.is_file():
        return
    text = cache.read_text(errors="replace")
    configured = re.search(r"^CMAKE_TOOLCHAIN_FILE:\w+=(.*)$", text, re.M)
    if (f"CMAKE_HOME_DIRECTORY:INTERNAL={source}\n" not in text
            or (configured.group(1) if configured else None) != (None if toolchain is None else str(toolchain))):
        shutil.rmtree(build_dir)  # configured for a source tree elsewhere or another platform: start again


def _build_command(cmake, build_dir):
    build = [cmake, "--build", build_dir, "--config", "Release"]
    if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
        build += ["--parallel", str(os.cpu_count() or 1)]
    return build


def build_native_libraries(build_dir, package_dir):
    """Configures native/ in build_dir for the platform asked for, builds
    the targets LIBRARIES names and copies their files into package_dir
    (any other native file there goes); returns the copied files."""
    cmake = _cmake()
    _, toolchain, system = _wheel_platform()
    build_dir = Path(build_dir).resolve()
    _fresh_build_dir(build_dir, HERE / "native", toolchain)
    configure = [cmake, "-S", HERE / "native", "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                 f"-DGRIDSEEK_SOURCE_DIR={ROOT}", "-DGRIDSEEK_PACKAGE_LIBRARIES=" + ";".join(LIBRARIES),
                 # A compiler newer than the project's may warn about new
                 # things; that must not stop an install. CI builds with -Werror.
                 "-DGRIDSEEK_WERROR=OFF"]
    if toolchain is not None:
        configure.append(f"-DCMAKE_TOOLCHAIN_FILE={toolchain}")
    configure += shlex.split(os.environ.get("GRIDSEEK_CMAKE_ARGS", ""))
    _run(configure)
    _run(_build_command(cmake, build_dir) + ["--target", *LIBRARIES])

    # One "TARGET FILE" line per library, written by native/CMakeLists.txt.
    # The file is the real one, not a versioned symlink: the package loads
    # its copy by path, so the SONAME does not matter here.
    listing = dict(line.split(" ", 1) for line in
                   (build_dir / "package-libraries.txt").read_text(encoding="utf-8").splitlines() if line)
    package_dir = Path(package_dir)
    package_dir.mkdir(parents=True, exist_ok=True)
    for stale in package_dir.iterdir():
        if stale.suffix in NATIVE_SUFFIXES:
            stale.unlink()
    copied = []
    for library, name in zip(LIBRARIES, native_file_names(system)):
        shutil.copyfile(listing[library], package_dir / name)
        copied.append(package_dir / name)
    # The library's licence travels with the copies of it.
    licence = ROOT / "LICENSE"
    if licence.is_file():
        shutil.copyfile(licence, package_dir / "LICENSE")
    return copied


_scratch = None


def scratch_dir():
    """A folder outside the source tree for what the build writes on its
    way (removed when the build ends): pip builds a local folder in place,
    and the package's folder stays as it was."""
    global _scratch
    if _scratch is None:
        _scratch = tempfile.mkdtemp(prefix="gridseek-build-")
        atexit.register(shutil.rmtree, _scratch, True)
    return _scratch


class build(_build):
    """setuptools' build, in scratch_dir() unless a build folder is named."""

    def finalize_options(self):
        if self.build_base == "build":  # the default: a folder beside setup.py
            self.build_base = os.path.join(scratch_dir(), "build")
        super().finalize_options()


class egg_info(_egg_info):
    """The package's metadata folder, in scratch_dir() unless one is named."""

    def finalize_options(self):
        if self.egg_base is None:
            self.egg_base = scratch_dir()
        super().finalize_options()


class build_py(_build_py):
    """Python files as usual, plus the native libraries and _version.py."""

    def run(self):
        super().run()
        build_temp = self.get_finalized_command("build").build_temp
        if getattr(self, "editable_mode", False):
            package_dir = HERE / "src" / PACKAGE  # an editable install imports the source folder
        else:
            package_dir = Path(self.build_lib, PACKAGE)
        platform_name = _wheel_platform()[0] or "native"
        build_dir = os.environ.get("GRIDSEEK_BUILD_DIR") or Path(build_temp, f"gridseek-{platform_name}")
        build_native_libraries(build_dir, package_dir)
        (package_dir / "_version.py").write_text(
            f'"""Written by the package build."""\n\n__version__ = "{self.distribution.get_version()}"\n',
            encoding="utf-8")


class BinaryDistribution(Distribution):
    """A distribution that holds a native library: installed to platlib."""

    def has_ext_modules(self):
        return True


# --- the wheel's platform tag -----------------------------------------------

def elf_dependencies(path):
    """(libraries named by DT_NEEDED, symbol versions required of them as
    (library, version) pairs) of an ELF shared object, read from its
    dynamic section and its version-needs section (.gnu.version_r)."""
    data = Path(path).read_bytes()
    if data[:4] != b"\x7fELF":
        raise ValueError(f"{path} is not an ELF file")
    wide, order = data[4] == 2, "<" if data[5] == 1 else ">"
    if wide:
        shoff, = struct.unpack_from(order + "Q", data, 0x28)
        shentsize, shnum = struct.unpack_from(order + "HH", data, 0x3A)
        section = order + "IIQQQQIIQQ"
    else:
        shoff, = struct.unpack_from(order + "I", data, 0x20)
        shentsize, shnum = struct.unpack_from(order + "HH", data, 0x2E)
        section = order + "IIIIIIIIII"
    sections = [struct.unpack_from(section, data, shoff + i * shentsize) for i in range(shnum)]

    def string(table, at):
        offset = sections[table][4] + at
        return data[offset:data.index(b"\0", offset)].decode("ascii")

    needed, versions = [], []
    for _, kind, _, _, offset, size, link, info, _, entsize in sections:
        if kind == 6:  # SHT_DYNAMIC: (tag, value) pairs; DT_NEEDED is 1
            entry = order + ("qQ" if wide else "iI")
            for at in range(offset, offset + size, entsize):
                tag, value = struct.unpack_from(entry, data, at)
                if tag == 0:
                    break
                if tag == 1:
                    needed.append(string(link, value))
        elif kind == 0x6FFFFFFE:  # SHT_GNU_verneed: info entries, each with its aux list
            at = offset
            for _ in range(info):
                _, count, file_name, aux, following = struct.unpack_from(order + "HHIII", data, at)
                library = string(link, file_name)
                aux_at = at + aux
                for _ in range(count):
                    _, _, _, name, aux_next = struct.unpack_from(order + "IHHII", data, aux_at)
                    versions.append((library, string(link, name)))
                    aux_at += aux_next
                at += following
    return needed, versions


# Libraries that every glibc system has, and that manylinux tags allow.
GLIBC_LIBRARIES = re.compile(r"^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|"
                             r"ld-linux[-a-z0-9_.]*\.so\.[12])$")
MANYLINUX2014_ARCHES = ("x86_64", "i686", "aarch64", "armv7l", "ppc64", "ppc64le", "s390x")


def manylinux_tag(linux_tag, libraries):
    """The manylinux platform tag for shared objects built for linux_tag
    (such as linux_x86_64), or None when they need more than glibc."""
    if not linux_tag.startswith("linux_") or platform.libc_ver()[0] != "glibc":
        return None
    arch = linux_tag[len("linux_"):]
    newest = (2, 17)
    for library in libraries:
        needed, versions = elf_dependencies(library)
        if any(not GLIBC_LIBRARIES.match(name) for name in needed):
            print(f"gridseek: {library} needs {needed}: the wheel keeps the {linux_tag} tag", flush=True)
            return None
        for _, version in versions:
            match = re.fullmatch(r"GLIBC_([0-9]+)\.([0-9]+)(?:\.[0-9]+)?", version)
            if match is None:
                print(f"gridseek: {library} needs symbol version {version}: the wheel keeps the {linux_tag} tag",
                      flush=True)
                return None
            newest = max(newest, (int(match.group(1)), int(match.group(2))))
    tag = f"manylinux_{newest[0]}_{newest[1]}_{arch}"
    if newest == (2, 17) and arch in MANYLINUX2014_ARCHES:
        tag += f".manylinux2014_{arch}"
    return tag


# --- the source distribution ---------------------------------------------------

class sdist(_sdist):
    """The package's files as usual, plus the library's sources under
    library/, so that the archive builds on its own."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        source = HERE.parent
        if not (source / "include" / "gridseek.h").is_file():
            source = ROOT  # made from a source distribution: its own copy
        target = Path(base_dir, "library")
        for name in LIBRARY_SOURCES:
            path = source / name
            if path.is_dir():
                shutil.copytree(path, target / name, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
            else:
                target.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(path, target / name)


commands = {"build": build, "egg_info": egg_info, "build_py": build_py, "sdist": sdist}
if _bdist_wheel is not None:
    class bdist_wheel(_bdist_wheel):
        """py3-none-<platform>: any Python 3 on the platform can load the
        libraries; a manylinux platform on glibc Linux (see the top)."""

        def finalize_options(self):
            super().finalize_options()
            self.root_is_pure = False

        def get_tag(self):
            _, _, plat = super().get_tag()
            asked, _, system = _wheel_platform()
            if asked is not None:
                plat = asked
            if not getattr(self, "plat_name_supplied", False):
                package_dir = Path(self.get_finalized_command("build_py").build_lib, PACKAGE)
                libraries = [package_dir / name for name in native_file_names(system)]
                if all(library.is_file() for library in libraries):
                    plat = manylinux_tag(plat, libraries) or plat
            return "py3", "none", plat

    commands["bdist_wheel"] = bdist_wheel
else:
    from setuptools import Command

    class bdist_wheel(Command):
        """Stands in for the missing command with a way out."""

        user_options = []

        def initialize_options(self):
            pass

        def run(self):
            self.finalize_options()

        def finalize_options(self):
            sys.exit("gridseek: building a wheel (what pip installs) needs the wheel package with this setuptools: "
                     "apt install python3-wheel (and make the venv with --system-site-packages)")

    commands["bdist_wheel"] = bdist_wheel

setup(
    version=_project_version(),
    packages=[PACKAGE],
    package_dir={"": "src"},
    package_data={PACKAGE: ["py.typed"]},
    zip_safe=False,
    cmdclass=commands,
    distclass=BinaryDistribution,
)
