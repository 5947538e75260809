"""gridseek: exact path and ore searches on grid maps.

Each pixel of a map is a cell, passable when it is exactly white
(#FFFFFF); x counts columns from the left, y rows from the top, both from 0.
Everything outside the picture reads black.

    >>> import gridseek
    >>> gridseek.find_path("maze.bmp", (1, 1), (39, 29))     # doctest: +SKIP
    [(1, 1), (2, 1), (3, 1), ..., (39, 29)]
    >>> gridseek.find_ore("cave.png", (6, 16))               # doctest: +SKIP
    Ore(x=38, y=14, direction=4, side='right', ore=(39, 14))

A map may be
  - the bytes of a BMP file (bytes, bytearray, memoryview): handed to the
    library exactly as they are;
  - a str or pathlib.Path naming a BMP file (read as it is) or a PNG file
    (decoded with Pillow, alpha composed onto black as the gridseek
    command-line tool does);
  - a Pillow Image in any mode: converted to RGB, alpha composed onto black;
  - a NumPy array: H x W x 3 or H x W x 4 uint8 (RGB or RGBA), or an H x W
    bool or uint8 mask where True or non-zero is white (passable).
Images and arrays become a 24-bit BMP in memory (see to_bmp). Pillow and
NumPy are optional: nothing imports them until such a map is passed.

Results are the library's records decoded: each coordinate is the signed
16-bit word the library returns (the low 16 bits of the true coordinate).

The module-level functions use one Library loaded on first use: the copy
built into this package, unless $GRIDSEEK_LIBRARY names another file;
Library(path) loads a particular build. Calls through one Library are
serialised (the library keeps one result buffer); code elsewhere in the
process that calls the same library file must not call it at the same time.

Run ``python -m gridseek --help`` for the command line.
"""

from __future__ import annotations

from typing import List, Optional, Tuple

from ._library import (
    DIRECTIONS,
    CellLike,
    Library,
    LibraryError,
    LibraryNotFound,
    Ore,
    default_library,
    default_library_path,
)
from ._maps import MapLike, to_bmp

try:
    from ._version import __version__  # type: ignore[import]  # written by the package build
except ImportError:  # running from a source checkout: the project's own version
    from ._version_from_source import version as _source_version

    __version__ = _source_version()

__all__ = [
    "find_path",
    "find_ore",
    "to_bmp",
    "Ore",
    "Library",
    "LibraryNotFound",
    "LibraryError",
    "DIRECTIONS",
    "MapLike",
    "default_library_path",
    "__version__",
]


def find_path(map: MapLike, start: CellLike, goal: CellLike) -> Optional[List[Tuple[int, int]]]:
    """The path from start to goal as a list of (x, y) cells, start first and
    goal last, or None when the goal cannot be reached.

    Steps go to any of the eight neighbours over white cells; a diagonal
    step needs only its target cell to be white. The start's own colour is
    not looked at. A goal equal to the start gives the start cell twice.
    start and goal are (x, y) pairs of 32-bit ints, inside the picture or not.

    >>> import numpy as np                                   # doctest: +SKIP
    >>> room = np.ones((3, 5), dtype=bool); room[0:2, 2] = False  # doctest: +SKIP
    >>> find_path(room, (0, 0), (4, 0))                      # doctest: +SKIP
    [(0, 0), (1, 1), (2, 2), (3, 1), (4, 0)]

    Raises TypeError or ValueError for a map or cell of the wrong kind or
    range, OSError for a file that cannot be read.
    """
    return default_library().find_path(map, start, goal)


def find_ore(map: MapLike, start: CellLike) -> Optional[Ore]:
    """The first cell a breadth-first flood from start over white cells
    reaches that has a black neighbour, or None when the flood runs out.

    The result is an Ore: x, y of that cell (not of the black pixel), the
    direction code 1..8 and side in words of the black neighbour, and the
    black pixel itself as ``ore``. Positions outside the picture read black.

    >>> find_ore("cave.bmp", (6, 16))                        # doctest: +SKIP
    Ore(x=38, y=14, direction=4, side='right', ore=(39, 14))
    """
    return default_library().find_ore(map, start)
