"""Loading the native library and calling its two exports through ctypes."""

from __future__ import annotations

import ctypes
import glob
import operator
import os
import struct
import sys
import threading
from typing import Any, Iterable, List, NamedTuple, Optional, Tuple, Union

from ._maps import MapLike, to_bmp

__all__ = ["Library", "Ore", "DIRECTIONS", "LibraryNotFound", "LibraryError", "default_library_path"]

# Direction code -> (dx, dy, side): where the black pixel lies, seen from the ore cell.
DIRECTIONS = {
    1: (-1, 1, "lower left"),
    2: (0, 1, "below"),
    3: (1, 1, "lower right"),
    4: (1, 0, "right"),
    5: (1, -1, "upper right"),
    6: (0, -1, "above"),
    7: (-1, -1, "upper left"),
    8: (-1, 0, "left"),
}

_PATH_NAME = "寻路"
_ORE_NAME = "寻矿"
# 32-bit Windows builds export the names in GBK, which ctypes cannot look up
# by name; they are ordinals 2 and 1 there.
_PATH_ORDINAL = 2
_ORE_ORDINAL = 1

_INT32_MIN, _INT32_MAX = -(1 << 31), (1 << 31) - 1
_POINTER_BITS = ctypes.sizeof(ctypes.c_void_p) * 8

Cell = Tuple[int, int]
CellLike = Union[Tuple[int, int], Iterable[int]]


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
    if sys.platform == "win32":
        return "gridseek.dll"
    if sys.platform == "darwin":
        return "libgridseek.dylib"
    return "libgridseek.so"


def _packaged_library() -> Optional[str]:
    candidate = os.path.join(os.path.dirname(os.path.abspath(__file__)), library_file_name())
    return candidate if os.path.isfile(candidate) else None


def _checkout_library() -> Optional[str]:
    """A library built in the checkout this package's source lies in
    (python/src/gridseek/ of it), for running the package from source."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    if not os.path.isfile(os.path.join(root, "include", "gridseek.h")):
        return None
    name = library_file_name()
    for build in ("release", "example", ""):
        candidate = os.path.join(root, "build", build, "src", name)
        if os.path.isfile(candidate):
            return candidate
    # Sanitizer builds load only with their runtime preloaded: left out.
    candidates = [c for c in glob.glob(os.path.join(root, "build", "*", "src", name))
                  if os.path.isfile(c) and "sanitize" not in os.path.basename(os.path.dirname(os.path.dirname(c)))]
    return max(candidates, key=os.path.getmtime) if candidates else None


def default_library_path() -> str:
    """The library used when none is named: ``$GRIDSEEK_LIBRARY`` if set; else
    the copy installed inside this package; else, when the package runs from
    a source checkout, the library of its build/release, build/example or
    build (the first that exists), else the newest other build there.

    Raises LibraryNotFound when there is none.
    """
    env = os.environ.get("GRIDSEEK_LIBRARY")
    if env:
        return env
    found = _packaged_library() or _checkout_library()
    if found is None:
        raise LibraryNotFound(
            f"gridseek: no {library_file_name()} inside the package at {os.path.dirname(os.path.abspath(__file__))}; "
            "install the package with pip (it builds the library), or set GRIDSEEK_LIBRARY / pass a path to Library()")
    return found


def _int32(name: str, value: Any) -> int:
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if not _INT32_MIN <= number <= _INT32_MAX:
        raise ValueError(f"{name} must fit in 32 signed bits (-2147483648 to 2147483647), got {number}")
    return number


def _cell(name: str, cell: Any) -> Cell:
    if isinstance(cell, (str, bytes)):
        raise TypeError(f"{name} must be an (x, y) pair of ints, not {type(cell).__name__}")
    try:
        x, y = cell
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be an (x, y) pair of ints, not {cell!r}") from None
    return _int32(name + " x", x), _int32(name + " y", y)


def _word(record: bytes, at: int) -> int:
    return int(struct.unpack_from("<h", record, at)[0])


def decode_path_record(record: bytes) -> Optional[List[Cell]]:
    """The cells of a path record, or None for the empty record."""
    if not record:
        return None
    if len(record) % 4 or len(record) == 4:
        raise LibraryError(f"the library returned a path record of {len(record)} bytes "
                           "(expected 0 or a multiple of 4, at least 8)")
    return [(x, y) for x, y in struct.iter_unpack("<hh", record)]


def decode_ore_record(record: bytes) -> Optional[Ore]:
    """The hit of an ore record, or None for the empty record."""
    if not record:
        return None
    if len(record) != 6:
        raise LibraryError(f"the library returned an ore record of {len(record)} bytes (expected 0 or 6)")
    x, y, code = _word(record, 0), _word(record, 2), _word(record, 4)
    if code not in DIRECTIONS:
        raise LibraryError(f"the library returned an ore record with direction code {code} (expected 1 to 8)")
    dx, dy, side = DIRECTIONS[code]
    return Ore(x, y, code, side, (x + dx, y + dy))


class Library:
    """One loaded build of the native library.

    ``Library()`` loads the default one (see default_library_path);
    ``Library(path)`` loads that file. Calls through one object are
    serialised with a lock, since the library keeps one result buffer.

    >>> lib = Library()                                  # doctest: +SKIP
    >>> lib.find_path("maze.bmp", (1, 1), (39, 29))[:2]  # doctest: +SKIP
    [(1, 1), (2, 1)]
    """

    def __init__(self, path: Union[str, "os.PathLike[str]", None] = None) -> None:
        self.path: str = os.fspath(path) if path is not None else default_library_path()
        # The in/out variables are pointer-sized signed integers; c_ssize_t
        # is that width on every platform CPython supports (32 or 64 bits).
        pointer = ctypes.POINTER(ctypes.c_ssize_t)
        i32 = ctypes.c_int32
        try:
            if sys.platform == "win32" and _POINTER_BITS == 32:
                self._dll: Any = ctypes.WinDLL(self.path)  # __stdcall
            else:
                self._dll = ctypes.CDLL(self.path)
        except OSError as error:
            raise OSError(f"cannot load {self.path}: {error}") from None
        missing = _PATH_NAME
        try:
            if sys.platform == "win32" and _POINTER_BITS == 32:
                self._path_fn = self._dll[_PATH_ORDINAL]
                missing = _ORE_NAME
                self._ore_fn = self._dll[_ORE_ORDINAL]
            else:
                self._path_fn = getattr(self._dll, _PATH_NAME)
                missing = _ORE_NAME
                self._ore_fn = getattr(self._dll, _ORE_NAME)
        except AttributeError:
            raise OSError(f"{self.path} is not a gridseek library: it does not export {missing}") from None
        self._path_fn.argtypes = [pointer, pointer, i32, i32, i32, i32]
        self._path_fn.restype = None
        self._ore_fn.argtypes = [pointer, pointer, i32, i32]
        self._ore_fn.restype = None
        self._lock = threading.Lock()

    def __repr__(self) -> str:
        return f"Library({self.path!r})"

    def _call(self, fn: Any, image: Any, *coords: int) -> bytes:
        # The library only reads the image, so bytes and writable buffers are
        # handed over where they lie; other buffers are copied into bytes once.
        keep: Any = image
        if not isinstance(image, bytes):
            view = memoryview(image)
            if view.c_contiguous and not view.readonly and view.nbytes:
                keep = (ctypes.c_char * view.nbytes).from_buffer(view.cast("B"))
            else:
                keep = view.tobytes()
        size = len(keep) if isinstance(keep, bytes) else ctypes.sizeof(keep)
        if size == 0:
            address = 0
        elif isinstance(keep, bytes):
            address = ctypes.cast(ctypes.c_char_p(keep), ctypes.c_void_p).value or 0
        else:
            address = ctypes.addressof(keep)
        p = ctypes.c_ssize_t(address)
        q = ctypes.c_ssize_t(size)
        with self._lock:
            fn(ctypes.byref(p), ctypes.byref(q), *coords)
            # The result belongs to the library until the next call: copy it now.
            result = ctypes.string_at(p.value, q.value) if p.value and q.value > 0 else b""
        del keep
        return result

    def path_record(self, map: MapLike, start: CellLike, goal: CellLike) -> bytes:
        """The raw path record (bytes; b"" for the empty result)."""
        sx, sy = _cell("start", start)
        gx, gy = _cell("goal", goal)
        return self._call(self._path_fn, to_bmp(map), sx, sy, gx, gy)

    def ore_record(self, map: MapLike, start: CellLike) -> bytes:
        """The raw ore record (bytes; b"" for the empty result)."""
        x, y = _cell("start", start)
        return self._call(self._ore_fn, to_bmp(map), x, y)

    def find_path(self, map: MapLike, start: CellLike, goal: CellLike) -> Optional[List[Cell]]:
        """Cells from start to goal inclusive as (x, y) tuples, or None when
        the goal cannot be reached. See gridseek.find_path."""
        return decode_path_record(self.path_record(map, start, goal))

    def find_ore(self, map: MapLike, start: CellLike) -> Optional[Ore]:
        """The first flooded cell with a black neighbour, or None when the
        flood runs out. See gridseek.find_ore."""
        return decode_ore_record(self.ore_record(map, start))


_default: Optional[Library] = None
_default_lock = threading.Lock()


def default_library() -> Library:
    """The Library the module-level functions use, loaded on first use."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default
