"""Loading the native library and calling its two exports through ctypes.

The calls here hand bytes over as they are and copy the records out;
gridseek.Map checks maps and cells and decodes the records into exact
coordinates."""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from typing import TYPE_CHECKING, Any, Dict, List, NamedTuple, Optional, Tuple, Union

from ._loader import ORE_NAME, PATH_NAME, TWO_EXPORTS, calling_convention, export_keys, file_name, this_platform

if TYPE_CHECKING:
    from ._map import CellLike, MapLike

__all__ = ["Library", "Ore", "DIRECTIONS", "LibraryNotFound", "LibraryError", "default_library_path"]

# Direction code -> (dx, dy, side): where the black pixel lies, seen from the ore cell.
DIRECTIONS: Dict[int, Tuple[int, int, str]] = {
    1: (-1, 1, "lower left"),
    2: (0, 1, "below"),
    3: (1, 1, "lower right"),
    4: (1, 0, "right"),
    5: (1, -1, "upper right"),
    6: (0, -1, "above"),
    7: (-1, -1, "upper left"),
    8: (-1, 0, "left"),
}

Cell = Tuple[int, int]


class LibraryNotFound(OSError):
    """No library file was named and none was found where one is looked for."""


class LibraryError(RuntimeError):
    """The library handed back a record that is not a path or ore record."""


class Ore(NamedTuple):
    """An ore search's hit.

    ``x``, ``y``: the flooded cell that touches black (not the black pixel);
    ``direction``: the code 1..8 of the side the black pixel lies on;
    ``side``: that side in words (``"lower left"`` ... ``"left"``);
    ``ore``: the black pixel, ``(x + dx, y + dy)``.

    >>> hit = Ore(4, 1, 4, "right", (5, 1))
    >>> hit.cell, hit.side, hit.ore
    ((4, 1), 'right', (5, 1))
    """

    x: int
    y: int
    direction: int
    side: str
    ore: Tuple[int, int]

    @property
    def cell(self) -> Tuple[int, int]:
        """``(x, y)``: the flooded cell."""
        return (self.x, self.y)


def library_file_name() -> str:
    """The library's file name on this platform."""
    return file_name(TWO_EXPORTS, this_platform().system)


def default_library_path() -> str:
    """The library used when none is named: ``$GRIDSEEK_LIBRARY`` if set,
    else the copy installed inside this package.

    Raises LibraryNotFound when there is none.
    """
    env = os.environ.get("GRIDSEEK_LIBRARY")
    if env:
        return env
    package = os.path.dirname(os.path.abspath(__file__))
    packaged = os.path.join(package, library_file_name())
    if not os.path.isfile(packaged):
        raise LibraryNotFound(
            f"gridseek: no {library_file_name()} inside the package at {package}; install the package with pip "
            "(it builds the library), or set GRIDSEEK_LIBRARY / pass a path to Library()")
    return packaged


class Library:
    """One loaded build of the native library.

    ``Library()`` loads the default one (see default_library_path);
    ``Library(path)`` loads that file. Calls through one object are
    serialised with a lock, since the library keeps one result buffer.

    >>> lib = Library()
    >>> lib.find_path(b"BM" + bytes(52), (0, 0), (0, 0))
    Traceback (most recent call last):
      ...
    gridseek.MapError: the map is not a BMP file the library reads: its info header is 0 bytes (only 40 and 12 are supported)
    """

    def __init__(self, path: Union[str, "os.PathLike[str]", None] = None) -> None:
        self.path: str = os.fspath(path) if path is not None else default_library_path()
        # The in/out variables are pointer-sized signed integers; c_ssize_t
        # is that width on every platform CPython supports (32 or 64 bits).
        pointer = ctypes.POINTER(ctypes.c_ssize_t)
        i32 = ctypes.c_int32
        where = this_platform()
        self._dll: Any
        try:
            # (sys.platform first: type checkers know WinDLL only there.)
            if sys.platform == "win32" and calling_convention(TWO_EXPORTS, where) == "stdcall":
                self._dll = ctypes.WinDLL(self.path)
            else:
                self._dll = ctypes.CDLL(self.path)
        except OSError as error:
            raise OSError(f"cannot load {self.path}: {error}") from None
        path_key, ore_key = export_keys(where)
        missing = PATH_NAME
        try:
            self._path_fn = self._dll[path_key]
            missing = ORE_NAME
            self._ore_fn = self._dll[ore_key]
        except AttributeError:
            raise OSError(f"{self.path} is not a gridseek library: it does not export {missing}") from None
        self._path_fn.argtypes = [pointer, pointer, i32, i32, i32, i32]
        self._path_fn.restype = None
        self._ore_fn.argtypes = [pointer, pointer, i32, i32]
        self._ore_fn.restype = None
        self._lock = threading.Lock()
        # The two in/out variables and references to them, made once: a call
        # only sets their values.
        self._p = ctypes.c_ssize_t(0)
        self._q = ctypes.c_ssize_t(0)
        self._p_ref = ctypes.byref(self._p)
        self._q_ref = ctypes.byref(self._q)

    def __repr__(self) -> str:
        return f"Library({self.path!r})"

    # --- the two exports, on bytes at an address --------------------------

    def _path_at(self, address: int, size: int, sx: int, sy: int, gx: int, gy: int) -> bytes:
        """The path record for the `size` bytes at `address` (kept alive by
        the caller), copied out before the lock is released."""
        with self._lock:
            p, q = self._p, self._q
            p.value, q.value = address, size
            self._path_fn(self._p_ref, self._q_ref, sx, sy, gx, gy)
            count, at = q.value, p.value
            return ctypes.string_at(at, count) if count > 0 and at else b""

    def _ore_at(self, address: int, size: int, x: int, y: int) -> bytes:
        """The ore record for the `size` bytes at `address`; see _path_at."""
        with self._lock:
            p, q = self._p, self._q
            p.value, q.value = address, size
            self._ore_fn(self._p_ref, self._q_ref, x, y)
            count, at = q.value, p.value
            return ctypes.string_at(at, count) if count > 0 and at else b""

    # --- checked calls -------------------------------------------------------

    def path_record(self, map: "MapLike", start: "CellLike", goal: "CellLike") -> bytes:
        """The raw path record (bytes; b"" for the empty result) of a
        checked map and cells: (x, y) pairs of little-endian 16-bit words."""
        from ._map import path_record
        return path_record(self, map, start, goal)

    def ore_record(self, map: "MapLike", start: "CellLike") -> bytes:
        """The raw ore record (bytes; b"" for the empty result) of a
        checked map and cell: x, y and the direction code, 16-bit words."""
        from ._map import ore_record
        return ore_record(self, map, start)

    def find_path(self, map: "MapLike", start: "CellLike", goal: "CellLike") -> Optional[List[Cell]]:
        """Cells from start to goal inclusive as (x, y) tuples, or None when
        the goal cannot be reached. See gridseek.find_path."""
        from ._map import find_path
        return find_path(map, start, goal, library=self)

    def find_ore(self, map: "MapLike", start: "CellLike") -> Optional[Ore]:
        """The first flooded cell with a black neighbour, or None when the
        flood runs out. See gridseek.find_ore."""
        from ._map import find_ore
        return find_ore(map, start, library=self)


_default: Optional[Library] = None
_default_lock = threading.Lock()


def default_library() -> Library:
    """The Library the module-level functions use, loaded on first use."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default
