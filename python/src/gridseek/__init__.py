"""gridseek: exact path and ore searches on grid maps.

Each pixel of a map is a cell, passable when it is exactly white
(#FFFFFF); x counts columns from the left, y rows from the top, both from 0.
Positions outside the picture read black.

    >>> import gridseek
    >>> import numpy as np
    >>> corridor = np.array([[True, True, True, False]])     # one row: 3 white, 1 black
    >>> gridseek.find_path(corridor, (0, 0), (2, 0))
    [(0, 0), (1, 0), (2, 0)]
    >>> level = gridseek.Map(corridor)                       # read once, searched many times
    >>> level.find_ore((1, 0))
    Ore(x=1, y=0, direction=1, side='lower left', ore=(0, 1))
    >>> level.search_tree((0, 0)).depth.tolist()             # steps from (0, 0); -1: not reached
    [[0, 1, 2, -1]]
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
  - a gridseek.Map: a map read once, for many searches (search trees,
    many goals, batches, from many threads at once).
Images and arrays become a 24-bit BMP in memory (see to_bmp). Alpha is
composed onto black: a channel c under alpha a becomes round(c * a / 255),
so only opaque white is passable and fully transparent pixels are black.
Pillow and NumPy are optional: nothing imports them until such a map is
passed.

Every map is checked with the library's own header check first: one the
library does not read is a MapError (a ValueError) that says why. Cells
are exactly two integers (TypeError otherwise) and must lie on the map
(ValueError otherwise). Coordinates come back exact.

The searches are those of the search library the package carries
(gridseek_search, unless $GRIDSEEK_SEARCH_LIBRARY names another file),
whose maps and per-thread searchers let any number of threads search at
once. Library(path) loads a build of the library with the two exports and
calls them; those calls are serialised (the library keeps one result
buffer).

Run ``python -m gridseek --help`` for the command line.
"""

from ._calls import find_ore, find_path, to_bmp
from ._cells import DIRECTIONS, Cell, CellLike, Ore
from ._errors import LibraryError, LibraryNotFound, MapError, MapWarning
from ._library import Library, default_library_path
from ._map import Map, MapLike
from ._reading import ColourKey
from ._search_tree import SearchTree
from ._versions import package_version

__version__: str = package_version()
del package_version

__all__ = [
    "find_path",
    "find_ore",
    "Map",
    "SearchTree",
    "ColourKey",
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
