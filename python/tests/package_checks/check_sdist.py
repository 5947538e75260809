"""Checks a source distribution: the package, the build of its native files
and the library's own sources under library/, with the tool-chain files of the
platforms wheels are cross-built for, so that it builds on its own.

    python3 check_sdist.py SDIST.tar.gz
"""

import os
import sys
import tarfile

sdist = sys.argv[1]
names = set(tarfile.open(sdist).getnames())
top = os.path.basename(sdist)[:-len(".tar.gz")]
wanted = {f"{top}/{name}" for name in (
    "setup.py", "pyproject.toml", "PKG-INFO", "README.md", "MANIFEST.in", "native/CMakeLists.txt",
    "src/gridseek/__init__.py", "src/gridseek/_bmp.py", "src/gridseek/_loader.py",
    "src/gridseek/py.typed", "library/CMakeLists.txt", "library/LICENSE", "library/include/gridseek.h", "library/include/gridseek_search.h",
    "library/src/bitmap/map_report.cpp", "library/src/interface/exports.cpp", "library/cmake/install.cmake",
    "library/cmake/mingw-i686.cmake", "library/cmake/mingw-x86_64.cmake", "library/cmake/linux-aarch64.cmake",
    "library/examples/host.c")}
missing = wanted - names
print("sdist holds", len(names), "files" + ("; missing: " + ", ".join(sorted(missing)) if missing else ""))
sys.exit(1 if missing else 0)
