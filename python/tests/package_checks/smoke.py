"""An installed package, run from anywhere: a search on a map in memory, a
map the library does not read, and both libraries loaded from inside the
package."""

import os

import gridseek
from gridseek._bmp import bmp24

# A 1 x 1 white 24-bit BMP from the package's writer, which must write these very bytes.
white = bmp24(1, 1, b"\xff\xff\xff")
assert white == bytes.fromhex("424d3a000000000000003600000028000000010000000100000001001800000000000400"
                              "0000130b0000130b00000000000000000000ffffff00"), white.hex()
level = gridseek.Map(white)
print(level, level.find_path((0, 0), (0, 0)))
try:
    gridseek.find_ore(b"BM", (0, 0))
    raise SystemExit("smoke: no MapError")
except gridseek.MapError as error:
    print("MapError:", error)
package = os.path.dirname(gridseek.__file__)
from gridseek import _search_api  # noqa: E402
for path in (gridseek.default_library_path(), _search_api.default_search_library_path()):
    print(path)
    assert os.path.dirname(path) == package, path
