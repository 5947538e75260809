"""Build of the gridseek Python package.

Beside the Python files the package carries its own copy of the native
library: the build configures the checkout this folder lies in with CMake
(library only: no tests, tools or benchmarks), builds it, installs it into
a staging folder with `cmake --install`, and copies the library from there
into the package. The wheel is therefore tagged for its platform (but not
for a Python version or ABI: the library is loaded with ctypes).

Environment:
  GRIDSEEK_CMAKE_ARGS          more arguments for the configure step
                               (e.g. "-G Ninja -DCMAKE_CXX_COMPILER=clang++")
  CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: the number of CPUs)
"""

import os
import runpy
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py as _build_py

try:  # setuptools >= 70.1 has its own; before that it comes with wheel
    from setuptools.command.bdist_wheel import bdist_wheel as _bdist_wheel
except ImportError:
    try:
        from wheel.bdist_wheel import bdist_wheel as _bdist_wheel
    except ImportError:
        _bdist_wheel = None

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
PACKAGE = "gridseek"


def _project_version():
    """The project version, kept in one place: project(gridseek VERSION ...)
    in the top-level CMakeLists.txt."""
    version_in = runpy.run_path(str(HERE / "src" / PACKAGE / "_version_from_source.py"))["version_in"]
    cmakelists = ROOT / "CMakeLists.txt"
    if not cmakelists.is_file():
        sys.exit(f"gridseek: {cmakelists} not found: the package is built from a gridseek source checkout "
                 "(pip install ./python from its top folder)")
    version = version_in(cmakelists.read_text(encoding="utf-8"))
    if version is None:
        sys.exit(f"gridseek: no project(gridseek VERSION ...) in {cmakelists}")
    return version


def _library_names():
    if sys.platform == "win32":
        return "gridseek.dll", ("bin/gridseek.dll",)
    if sys.platform == "darwin":
        return "libgridseek.dylib", ("lib*/libgridseek*.dylib",)
    return "libgridseek.so", ("lib*/libgridseek.so*",)


def _run(command, cwd=None):
    print("gridseek: " + " ".join(shlex.quote(str(c)) for c in command), flush=True)
    subprocess.run([str(c) for c in command], cwd=cwd, check=True)


def build_native_library(build_temp, package_dir):
    """Configures, builds and installs the library under build_temp and
    copies it into package_dir; returns the copied file."""
    cmake = shutil.which("cmake")
    if cmake is None:
        sys.exit("gridseek: building the package needs CMake 3.25 or later and a C++20 compiler "
                 "(Debian: apt install cmake g++)")
    build_dir = Path(build_temp, "gridseek-cmake").resolve()
    staging = Path(build_temp, "gridseek-staging").resolve()
    cache = build_dir / "CMakeCache.txt"
    if cache.is_file() and f"CMAKE_HOME_DIRECTORY:INTERNAL={ROOT}\n" not in cache.read_text(errors="replace"):
        shutil.rmtree(build_dir)  # configured for a checkout elsewhere: start again
    configure = [cmake, "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                 "-DGRIDSEEK_BUILD_TESTS=OFF", "-DGRIDSEEK_BUILD_TOOLS=OFF", "-DGRIDSEEK_BUILD_BENCH=OFF",
                 # A compiler newer than the project's may warn about new
                 # things; that must not stop an install. CI builds with -Werror.
                 "-DGRIDSEEK_WERROR=OFF"]
    configure += shlex.split(os.environ.get("GRIDSEEK_CMAKE_ARGS", ""))
    _run(configure)
    build = [cmake, "--build", build_dir, "--config", "Release"]
    if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
        build += ["--parallel", str(os.cpu_count() or 1)]
    _run(build)
    if staging.exists():
        shutil.rmtree(staging)
    _run([cmake, "--install", build_dir, "--prefix", staging, "--config", "Release"])

    name, patterns = _library_names()
    # The real file, not the versioned symlinks beside it: the package loads
    # its copy by path, so the SONAME does not matter here.
    found = sorted({p for pattern in patterns for p in staging.glob(pattern) if p.is_file() and not p.is_symlink()})
    if len(found) != 1:
        sys.exit(f"gridseek: expected one library file in {staging} matching {patterns}, found {found}")
    package_dir = Path(package_dir)
    package_dir.mkdir(parents=True, exist_ok=True)
    target = package_dir / name
    shutil.copyfile(found[0], target)
    # The library's licence travels with the copy of it.
    licence = ROOT / "LICENSE"
    if licence.is_file():
        shutil.copyfile(licence, package_dir / "LICENSE")
    return target


class build_py(_build_py):
    """Python files as usual, plus the native library and _version.py."""

    def run(self):
        super().run()
        build_temp = self.get_finalized_command("build").build_temp
        if getattr(self, "editable_mode", False):
            package_dir = HERE / "src" / PACKAGE  # an editable install imports the source folder
        else:
            package_dir = Path(self.build_lib, PACKAGE)
        build_native_library(build_temp, package_dir)
        (package_dir / "_version.py").write_text(
            f'"""Written by the package build."""\n\n__version__ = "{self.distribution.get_version()}"\n',
            encoding="utf-8")


class BinaryDistribution(Distribution):
    """A distribution that holds a native library: installed to platlib."""

    def has_ext_modules(self):
        return True


commands = {"build_py": build_py}
if _bdist_wheel is not None:
    class bdist_wheel(_bdist_wheel):
        """py3-none-<platform>: any Python 3 on this platform can load the library."""

        def finalize_options(self):
            super().finalize_options()
            self.root_is_pure = False

        def get_tag(self):
            _, _, platform = super().get_tag()
            return "py3", "none", platform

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
