"""The path search's flood from one start over everything it reaches, kept:
each cell's depth and the direction to its parent. gridseek.Map.search_tree
makes one.

    >>> import numpy as np
    >>> import gridseek
    >>> tree = gridseek.Map(np.ones((2, 3), dtype=bool)).search_tree((0, 0))
    >>> tree.depth
    array([[0, 1, 2],
           [1, 1, 2]], dtype=int32)
    >>> tree.path_to((2, 1)) == gridseek.find_path(np.ones((2, 3), dtype=bool), (0, 0), (2, 1))
    True
"""

from __future__ import annotations

import ctypes
import importlib
from typing import TYPE_CHECKING, Any, List, Optional, Tuple

from ._cells import Cell, CellLike, cell, cells_of
from ._search_api import NOT_FOUND, OK
from ._searchers import check, this_threads_searcher

if TYPE_CHECKING:
    import numpy

__all__ = ["SearchTree"]

_NUMPY_HINT = ("install NumPy: apt install python3-numpy (Debian's python3; in a venv made with "
               "--system-site-packages), or pip install numpy")


def _numpy() -> Any:
    try:
        return importlib.import_module("numpy")
    except ImportError:
        raise ImportError(f"a search tree's arrays are NumPy arrays, and NumPy is not installed; {_NUMPY_HINT}") \
            from None


class SearchTree:
    """Everything a path search from ``start`` reaches on a map, as the map
    was when the tree was made.

    ``depth``: NumPy int32, rows x columns (``depth[y, x]``): the number of
    steps of the path from the start to the cell, 0 at the start, -1 where
    the search does not reach.
    ``parent_direction``: NumPy uint8, the same shape: the direction code
    1..8 (gridseek.DIRECTIONS) of the cell the path comes from, seen from
    the cell; 0 at the start and where the search does not reach.
    ``path_to(goal)``: the path from the start to goal, exactly
    ``find_path(start, goal)`` of the map, for every goal on the map.

    Both arrays are read-only views of the tree's own storage; NumPy is
    needed for them, not for path_to.

    >>> import numpy as np
    >>> from gridseek import Map
    >>> wall = np.ones((3, 3), dtype=bool); wall[0:2, 1] = False
    >>> tree = Map(wall).search_tree((0, 0))
    >>> tree.depth
    array([[ 0, -1,  4],
           [ 1, -1,  3],
           [ 2,  2,  3]], dtype=int32)
    >>> tree.parent_direction[0, 2], tree.path_to((2, 0))
    (2, [(0, 0), (0, 1), (1, 2), (2, 1), (2, 0)])
    """

    __slots__ = ("_start", "_size", "_header_size", "_depth", "_parent", "_parent_at", "_reached", "_api")

    def __init__(self, api: Any, start: Cell, size: Tuple[int, int], header_size: Tuple[int, int],
                 depth: bytearray, parent: bytearray, reached: int) -> None:
        self._api = api
        self._start = start
        self._size = size
        self._header_size = header_size
        self._depth = depth
        self._parent = parent
        self._parent_at = (ctypes.c_char * len(parent)).from_buffer(parent) if parent else None
        self._reached = reached

    def __repr__(self) -> str:
        return f"SearchTree(start={self._start}, size={self._size}, reached={self._reached})"

    @property
    def start(self) -> Cell:
        """The cell the search starts from."""
        return self._start

    @property
    def size(self) -> Tuple[int, int]:
        """(columns, rows), as gridseek.Map.size."""
        return self._size

    @property
    def reached(self) -> int:
        """How many cells of the map the search reaches, the start included
        when it is one the library reads."""
        return self._reached

    @property
    def depth(self) -> "numpy.ndarray[Any, Any]":
        """Steps from the start to each cell, -1 where not reached (int32)."""
        np = _numpy()
        columns, rows = self._size
        array: "numpy.ndarray[Any, Any]" = np.frombuffer(self._depth, dtype=np.int32).reshape(rows, columns)
        array.flags.writeable = False
        return array

    @property
    def parent_direction(self) -> "numpy.ndarray[Any, Any]":
        """The direction code 1..8 of each reached cell's parent, 0 at the
        start and where not reached (uint8)."""
        np = _numpy()
        columns, rows = self._size
        array: "numpy.ndarray[Any, Any]" = np.frombuffer(self._parent, dtype=np.uint8).reshape(rows, columns)
        array.flags.writeable = False
        return array

    def path_to(self, goal: CellLike) -> Optional[List[Cell]]:
        """The path from the start to goal, start first and goal last (the
        start twice when goal is the start), or None when the search does
        not reach goal: the same cells as gridseek.Map.find_path.

        Raises ValueError for a goal off the map, TypeError for one that is
        not two integers."""
        gx, gy = cell("goal", goal)
        columns, rows = self._size
        if not (0 <= gx < columns and 0 <= gy < rows):
            where = (f"x from 0 to {columns - 1}, y from 0 to {rows - 1}" if columns else "it has no cells")
            raise ValueError(f"goal ({gx}, {gy}) is outside the tree's {columns} x {rows} map ({where})")
        searcher = this_threads_searcher()
        width, height = self._header_size
        sx, sy = self._start
        status = self._api.gridseek_tree_path(searcher.handle, self._parent_at, width, height, sx, sy, gx, gy,
                                              searcher.cells_out, searcher.count_out)
        if status == NOT_FOUND:
            return None
        if status != OK:
            check(status, self._api)
        return cells_of(ctypes.string_at(searcher.cells, 8 * searcher.count.value))
