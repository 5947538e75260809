"""gridseek: exact path and ore searches on grid maps.

Each pixel of a map is a cell, passable when it is exactly white
(#FFFFFF); x counts columns from the left, y rows from the top, both from 0.
Positions outside the picture read black.

    >>> import gridseek
    >>> import numpy as np
    >>> corridor = np.array([[True, True, True, False]])     # one row: 3 white, 1 black
    >>> gridseek.find_path(corridor, (0, 0), (2, 0))
    [(0, 0), (1, 0), (2, 0)]
    >>> level = gridseek.Map(corridor)                       # checked and converted once
    >>> level.find_ore((1, 0))
    Ore(x=1, y=0, direction=1, side='lower left', ore=(0, 1))
    >>> gridseek.find_path(b"BM" + bytes(52), (0, 0), (1, 0))
    Traceback (most recent call last):
      ...
    gridseek.MapError: the map is not a BMP file the library reads: its info header is 0 bytes (only 40 and 12 are supported)

A map may be
  - the bytes of a BMP file (bytes, bytearray, memoryview or any buffer):
    handed to the library exactly as they are;
  - a str or pathlib.Path naming a BMP file (read as it is) or a PNG file
    (decoded with Pillow, its samples as stored, 16-bit ones cut to their
    high byte, as the gridseek command-line tool reads it);
  - a Pillow Image in any mode: converted to RGB;
  - a NumPy array, read as the image of its values: H x W bool a mask
    (True passable), H x W uint8 grey levels (255 passable), H x W x 3 or
    4 uint8 RGB or RGBA;
  - a gridseek.Map: a map checked and converted once, for many searches.
Images and arrays become a 24-bit BMP in memory (see to_bmp). Alpha is
composed onto black: a channel c under alpha a becomes round(c * a / 255),
so only opaque white is passable and fully transparent pixels are black.
Pillow and NumPy are optional: nothing imports them until such a map is
passed.

Every map is checked with the library's own header check first: one the
library does not read is a MapError (a ValueError) that says why. Cells
are exactly two integers (TypeError otherwise) and must lie on the map
(ValueError otherwise). Coordinates come back exact.

The searches use one Library loaded on first use: the copy built into this
package, unless $GRIDSEEK_LIBRARY names another file; Library(path) loads a
particular build. Calls through one Library are serialised (the library
keeps one result buffer); code elsewhere in the process that calls the same
library file must not call it at the same time.

Run ``python -m gridseek --help`` for the command line.
"""

from ._check import MapError, MapWarning
from ._library import DIRECTIONS, Library, LibraryError, LibraryNotFound, Ore, default_library_path
from ._map import Cell, CellLike, Map, MapLike, find_ore, find_path, to_bmp



def _read_version() -> str:
    try:
        from ._version import __version__ as written  # type: ignore[import]  # written by the package build
    except ImportError:  # running from a source checkout: the project's own version
        from ._version_from_source import version

        return version()
    return str(written)


__version__: str = _read_version()
del _read_version

__all__ = [
    "find_path",
    "find_ore",
    "Map",
    "MapError",
    "MapWarning",
    "to_bmp",
    "Ore",
    "DIRECTIONS",
    "Library",
    "LibraryNotFound",
    "LibraryError",
    "default_library_path",
    "MapLike",
    "CellLike",
    "Cell",
    "__version__",
]
