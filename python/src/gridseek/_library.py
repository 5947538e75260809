"""The library's two exports, 寻路 and 寻矿, called through ctypes: for
hosts that want the exports themselves (a particular build, the raw
records). The package's own searches go through the search library
(gridseek.Map).

The exports answer one call at a time through one result buffer in the
library: calls through every Library of one loaded library file are
serialised, and the record is copied out before the next call may start.
"""

from __future__ import annotations

import ctypes
import os
import struct
import sys
import threading
from typing import Any, Dict, List, Optional, Tuple, Union

from ._cells import DIRECTIONS, LITTLE_ENDIAN, Cell, CellLike, Ore, cell, ore_of
from ._errors import LibraryError, LibraryNotFound
from ._loader import ORE_NAME, PATH_NAME, TWO_EXPORTS, calling_convention, export_keys, file_name, this_platform
from ._map import Map, MapLike

__all__ = ["Library", "default_library", "default_library_path", "library_file_name"]

# Beyond this many cells on a side a 16-bit word no longer names a column
# (row) of the map alone.
_WORD_CELLS = 1 << 16


def library_file_name() -> str:
    """The two-export library's file name on this platform."""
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


# One lock for each loaded library file (by its handle: loading one file
# twice gives the same handle, and the same result buffer).
_locks: Dict[int, threading.Lock] = {}
_locks_lock = threading.Lock()


def _lock_of(handle: int) -> threading.Lock:
    with _locks_lock:
        return _locks.setdefault(handle, threading.Lock())


class Library:
    """One loaded build of the library with the two exports.

    ``Library()`` loads the default one (see default_library_path);
    ``Library(path)`` loads that file. Its find_path and find_ore check
    maps and cells as gridseek.find_path does and decode the records;
    path_record and ore_record give the records themselves.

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
        self._lock = _lock_of(getattr(self._dll, "_handle", id(self._dll)))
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

    def _call(self, map: MapLike, cells: Tuple[Tuple[str, Any], ...], search: Any) -> Tuple[bytes, Map]:
        """The record of `search(address, size, *coordinates)` on a checked
        map and cells, and the Map that checked them."""
        for name, given in cells:
            cell(name, given)  # a wrong cell is a TypeError before any map is made
        made = Map._borrow(map)
        try:
            coordinates = [c for name, given in cells for c in made._on_map(name, given)]
            with made._shared.reading:
                return search(*made._bytes_at(), *coordinates), made
        finally:
            made._release(map)

    def path_record(self, map: MapLike, start: CellLike, goal: CellLike) -> bytes:
        """The raw path record (bytes; b"" for the empty result) of a
        checked map and cells: (x, y) pairs of little-endian 16-bit words."""
        return self._call(map, (("start", start), ("goal", goal)), self._path_at)[0]

    def ore_record(self, map: MapLike, start: CellLike) -> bytes:
        """The raw ore record (bytes; b"" for the empty result) of a
        checked map and cell: x, y and the direction code, 16-bit words."""
        return self._call(map, (("start", start),), self._ore_at)[0]

    def find_path(self, map: MapLike, start: CellLike, goal: CellLike) -> Optional[List[Cell]]:
        """Cells from start to goal inclusive as (x, y) tuples, or None when
        the goal cannot be reached: gridseek.find_path through 寻路. Every
        cell of a path lies on the map and neighbours the one before it, so
        the record's 16-bit words give exact coordinates."""
        record, _ = self._call(map, (("start", start), ("goal", goal)), self._path_at)
        return path_cells(record, cell("start", start))

    def find_ore(self, map: MapLike, start: CellLike) -> Optional[Ore]:
        """gridseek.find_ore through 寻矿. Its record holds the low 16 bits
        of x and y: on a map more than 65536 cells wide (or tall) they leave
        x (or y) open between the columns (rows) 65536 apart, and the hit's
        is the one of those on the map nearest the start's. gridseek.Map
        answers exactly."""
        record, made = self._call(map, (("start", start),), self._ore_at)
        return ore_hit(record, cell("start", start), made.size)


def _words(record: bytes) -> List[int]:
    """The record's little-endian 16-bit words, unsigned."""
    if LITTLE_ENDIAN:
        return memoryview(record).cast("H").tolist()
    return list(struct.unpack(f"<{len(record) // 2}H", record))


def path_cells(record: bytes, start: Cell) -> Optional[List[Cell]]:
    """The cells of a path record whose start is `start`: each cell, a
    king's move from the one before, unwrapped from the start."""
    count = len(record)
    if not count:
        return None
    if count % 4 or count == 4:
        raise LibraryError(f"the library returned a path record of {count} bytes "
                           "(expected 0 or a multiple of 4, at least 8)")
    words = _words(record)
    sx, sy = start
    if words[0] != sx & 0xFFFF or words[1] != sy & 0xFFFF:
        raise LibraryError(f"the library returned a path that starts at words {tuple(words[:2])}, "
                           f"not at the start ({sx}, {sy})")
    cells = []
    x, y, wx, wy = sx, sy, words[0], words[1]
    for at in range(0, len(words), 2):
        dx = (words[at] - wx + 1 & 0xFFFF) - 1
        dy = (words[at + 1] - wy + 1 & 0xFFFF) - 1
        if dx > 1 or dy > 1:
            raise LibraryError(f"the library returned a path whose step {at // 2} is not to a neighbour")
        wx, wy = words[at], words[at + 1]
        x += dx
        y += dy
        cells.append((x, y))
    return cells


def _nearest(word: int, start: int, cells: int) -> int:
    """The coordinate of low 16 bits `word` on an axis of `cells` cells:
    exact on an axis of at most 65536 cells; on a longer one, of the cells
    on the axis with those low bits, the one nearest the start."""
    if cells <= _WORD_CELLS:
        return word
    last = (cells - 1 - word) // _WORD_CELLS
    nearest = (start - word + _WORD_CELLS // 2) // _WORD_CELLS
    return word + _WORD_CELLS * min(max(nearest, 0), last)


def ore_hit(record: bytes, start: Cell, size: Tuple[int, int]) -> Optional[Ore]:
    """The Ore of an ore record from `start` on a map of size (columns, rows)."""
    if not record:
        return None
    if len(record) != 6:
        raise LibraryError(f"the library returned an ore record of {len(record)} bytes (expected 0 or 6)")
    wx, wy, code = _words(record)
    if code not in DIRECTIONS:
        raise LibraryError(f"the library returned an ore record with direction code {code} (expected 1 to 8)")
    return ore_of(_nearest(wx, start[0], size[0]), _nearest(wy, start[1], size[1]), code)


_default: Optional[Library] = None
_default_lock = threading.Lock()


def default_library() -> Library:
    """The Library of default_library_path, loaded on first use."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default


Library.__module__ = "gridseek"
