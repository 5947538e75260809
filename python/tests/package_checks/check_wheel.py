"""Checks a built wheel: it holds the package with its native libraries, and its
platform tag is the manylinux one that what the libraries need of glibc
calls for, read independently of the build with objdump.

    python3 check_wheel.py WHEEL ARCH      (ARCH: x86_64, i686, aarch64, ...)
"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "src"))
from gridseek._loader import LIBRARIES, file_name  # noqa: E402

wheel, arch = sys.argv[1], sys.argv[2]
archive = zipfile.ZipFile(wheel)
names = set(archive.namelist())
libraries = tuple("gridseek/" + file_name(library, "linux") for library in LIBRARIES)
wanted = {"gridseek/__init__.py", "gridseek/_map.py", "gridseek/_maps.py", "gridseek/_bmp.py", "gridseek/_check.py",
          "gridseek/py.typed", "gridseek/_version.py", "gridseek/LICENSE", *libraries}
missing = wanted - names
print("wheel holds", len(names), "files" + ("; missing: " + ", ".join(sorted(missing)) if missing else ""))
if missing:
    sys.exit(1)

needed, versions = set(), set()
with tempfile.TemporaryDirectory() as tmp:
    for name in libraries:
        dump = subprocess.run(["objdump", "-p", archive.extract(name, tmp)], capture_output=True, text=True,
                              check=True).stdout
        needed |= set(re.findall(r"NEEDED\s+(\S+)", dump))
        versions |= {tuple(map(int, v.split("."))) for v in re.findall(r"\bGLIBC_([0-9]+\.[0-9]+)", dump)}
newest = max(versions | {(2, 17)})
expected = f"manylinux_{newest[0]}_{newest[1]}_{arch}" + (f".manylinux2014_{arch}" if newest == (2, 17) else "")
tag = os.path.basename(wheel)[:-len(".whl")].split("-")[-1]
print(f"libraries need {sorted(needed) or 'nothing'}, glibc symbol versions up to "
      f"{'.'.join(map(str, max(versions))) if versions else 'none'}: tag {tag}")
if not needed <= {"libc.so.6", "libm.so.6"}:
    sys.exit(f"check_wheel: the libraries need more than glibc: {sorted(needed)}")
if tag != expected:
    sys.exit(f"check_wheel: the wheel is tagged {tag}, expected {expected}")
