"""The module-level calls: one search on a map of any kind, read where it
lies for the call."""

from __future__ import annotations

from typing import List, Optional

from ._cells import Cell, CellLike, Ore, cell
from ._library import Library
from ._map import Map, MapLike
from ._maps import to_bmp as _to_bmp

__all__ = ["find_path", "find_ore", "to_bmp"]


def find_path(map: MapLike, start: CellLike, goal: CellLike, *, nearest: bool = False,
              library: Optional[Library] = None) -> Optional[List[Cell]]:
    """The path from start to goal as a list of (x, y) cells, start first and
    goal last, or None when the goal cannot be reached.

    Steps go to any of the eight neighbours over white cells; a diagonal
    step needs only its target cell to be white. The start's own colour is
    not looked at. A goal equal to the start gives the start cell twice.
    start and goal are cells of the map: (x, y), each exactly two integers.
    ``nearest=True``: a goal that cannot be reached gives the path to the
    reached cell nearest it instead (see Map.find_path).

    >>> import numpy as np
    >>> room = np.ones((3, 5), dtype=bool); room[0:2, 2] = False
    >>> find_path(room, (0, 0), (4, 0))
    [(0, 0), (1, 1), (2, 2), (3, 1), (4, 0)]
    >>> find_path(b"hello", (0, 0), (4, 0))
    Traceback (most recent call last):
      ...
    gridseek.MapError: the map is not a BMP file the library reads: it is only 5 bytes long (a BMP file needs at least 54)

    Raises MapError (a ValueError) for a map the library does not read,
    ValueError for a cell outside the map, TypeError for a map or cell of
    the wrong kind, OSError for a file that cannot be read. For many
    searches on one map, make a gridseek.Map of it once. ``library``: a
    Library whose 寻路 export answers instead of the search library
    (Library.find_path; not with nearest).
    """
    cell("start", start), cell("goal", goal)  # a wrong cell is a TypeError before any map is made
    if library is not None:
        if nearest:
            raise ValueError("nearest=True is the search library's: it cannot go with a library")
        return library.find_path(map, start, goal)
    made = Map._borrow(map)
    try:
        return made.find_path(start, goal, nearest=nearest)
    finally:
        made._release(map)


def find_ore(map: MapLike, start: CellLike, *, library: Optional[Library] = None) -> Optional[Ore]:
    """The first cell a breadth-first flood from start over white cells
    reaches that has a black neighbour, or None when the flood runs out.

    The result is an Ore: x, y of that cell (not of the black pixel), the
    direction code 1..8 and side in words of the black neighbour, and the
    black pixel itself as ``ore`` (it may lie just outside the map:
    positions outside the picture read black). Coordinates are exact on
    maps of any size.

    >>> import numpy as np
    >>> rock = np.full((3, 7), 128, dtype=np.uint8)        # grey: blocks, is not ore
    >>> rock[1, 1:5] = 255; rock[1, 5] = 0                 # a white corridor to a black pixel
    >>> find_ore(rock, (1, 1))
    Ore(x=4, y=1, direction=4, side='right', ore=(5, 1))

    ``library``: a Library whose 寻矿 export answers instead of the search
    library (Library.find_ore, whose record holds 16-bit words).
    """
    cell("start", start)
    if library is not None:
        return library.find_ore(map, start)
    made = Map._borrow(map)
    try:
        return made.find_ore(start)
    finally:
        made._release(map)


def to_bmp(map: MapLike) -> bytes:
    """The BMP bytes the library gets for a map of any accepted kind (a copy
    for buffers other than bytes), not checked.

    >>> to_bmp(b"BM...") == b"BM..."
    True
    >>> import numpy as np
    >>> to_bmp(np.ones((1, 2), dtype=bool))[:2]
    b'BM'
    """
    if isinstance(map, Map):
        return map.bmp
    return _to_bmp(map)
