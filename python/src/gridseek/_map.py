"""Maps checked once and searched many times, cells checked against them,
and records decoded into exact coordinates."""

from __future__ import annotations

import collections.abc
import ctypes
import operator
import struct
import sys
import threading
import warnings
from typing import TYPE_CHECKING, Any, List, Optional, Sequence, SupportsIndex, Tuple, Union

from ._check import MapError, MapReport, MapWarning, describe_at, pin
from ._library import DIRECTIONS, Library, LibraryError, LibraryNotFound, Ore, default_library
from ._maps import PNG_SIGNATURE, ImageLike, map_data
from ._maps import to_bmp as _to_bmp

if TYPE_CHECKING:
    import numpy

__all__ = ["Map", "MapLike", "Cell", "CellLike", "find_path", "find_ore", "to_bmp", "path_record", "ore_record"]

Cell = Tuple[int, int]
# A cell is exactly two integers: a tuple or list of ints (or of NumPy
# integers), or a NumPy array of two integers. (Type checkers cannot tell
# the length, nor bool from int: those are checked when called.)
CellLike = Union[Tuple[SupportsIndex, SupportsIndex], Sequence[SupportsIndex], "numpy.ndarray[Any, Any]"]

_INT32_MIN, _INT32_MAX = -(1 << 31), (1 << 31) - 1
# Beyond this many cells on a side a 16-bit word no longer names a column
# (row) of the map alone.
_WORD_CELLS = 1 << 16
_LITTLE_ENDIAN = sys.byteorder == "little"
_NO_PIXELS = "the map has no pixels"


def _int32(name: str, value: Any) -> int:
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if not _INT32_MIN <= number <= _INT32_MAX:
        raise ValueError(f"{name} must fit in 32 signed bits (-2147483648 to 2147483647), got {number}")
    return number


def _cell_slow(name: str, cell: Any) -> Cell:
    expected = f"{name} must be an (x, y) pair of ints"
    numpy = sys.modules.get("numpy")
    if numpy is not None and isinstance(cell, numpy.ndarray):
        if cell.shape != (2,):
            raise TypeError(f"{expected}, not an array of shape {cell.shape}")
        cell = cell.tolist()
    elif isinstance(cell, (str, bytes, bytearray)) or not isinstance(cell, collections.abc.Sequence):
        raise TypeError(f"{expected}, not {type(cell).__name__}")
    if len(cell) != 2:
        raise TypeError(f"{expected}, not {cell!r}")
    return _int32(name + " x", cell[0]), _int32(name + " y", cell[1])


def _cell(name: str, cell: Any) -> Cell:
    """(x, y) of a cell given as exactly two integers, else TypeError;
    ValueError for a coordinate outside 32 signed bits."""
    if type(cell) is tuple and len(cell) == 2:
        x, y = cell
        if type(x) is int and type(y) is int and _INT32_MIN <= x <= _INT32_MAX and _INT32_MIN <= y <= _INT32_MAX:
            return x, y
    return _cell_slow(name, cell)


class Map:
    """A map checked once and kept as the BMP bytes the library reads, for
    many searches: each search hands the same bytes over, with no
    conversion.

    ``Map(map)`` takes anything gridseek.find_path takes. bytes are kept as
    they are; other buffers are copied once (a later change to them is not
    seen: make a new Map); files, images and arrays become a 24-bit BMP.
    A map the library does not read is a MapError; notes on a map that
    will not read as one may expect (a 16-bit map has no passable cell)
    are in ``notes`` and are issued as MapWarning.

    >>> import numpy as np
    >>> room = np.ones((3, 5), dtype=bool); room[0:2, 2] = False
    >>> cave = Map(room)
    >>> cave
    Map(width=5, height=3, bits_per_pixel=24)
    >>> cave.find_path((0, 0), (4, 0))
    [(0, 0), (1, 1), (2, 2), (3, 1), (4, 0)]
    >>> cave.find_ore((0, 0))
    Ore(x=0, y=0, direction=1, side='lower left', ore=(-1, 1))
    >>> cave.find_path((5, 0), (0, 0))
    Traceback (most recent call last):
      ...
    ValueError: start (5, 0) is outside the 5 x 3 map (x from 0 to 4, y from 0 to 2)
    """

    __slots__ = ("_data", "_keep", "_address", "_size", "_width", "_height", "_columns", "_rows", "_bits",
                 "_notes", "_exact_words", "_library", "__weakref__")
    _data: Union[bytes, memoryview]
    _keep: Any            # owns the bytes at _address
    _address: int
    _size: int
    _width: int
    _height: int
    _columns: int
    _rows: int
    _bits: int
    _notes: Tuple[str, ...]
    _exact_words: bool
    _library: Library

    def __init__(self, map: MapLike, library: Optional[Library] = None) -> None:
        if isinstance(map, Map):
            self._adopt(map, library)
            return
        data, name = map_data(map)
        if not isinstance(data, bytes):
            data = data.tobytes()  # a buffer that may change: the Map keeps its own copy
        self._load(data, name, library, 3)

    @classmethod
    def _borrow(cls, map: MapLike, library: Optional[Library]) -> "Map":
        """A Map for one call: a buffer is read where it lies, not copied
        (call _release after the call)."""
        if isinstance(map, Map):
            return map
        data, name = map_data(map)
        made = cls.__new__(cls)
        made._load(data, name, library, 4)
        return made

    def _release(self, given: MapLike) -> None:
        """Lets go of a buffer a borrowed Map reads in place (a bytearray
        cannot be resized while it is held), even when an error that
        refers to this call is still around."""
        if self is not given:
            self._keep = None
            data, self._data = self._data, b""
            if isinstance(data, memoryview):
                data.release()

    def _adopt(self, other: "Map", library: Optional[Library]) -> None:
        for slot in Map.__slots__[:-2]:
            setattr(self, slot, getattr(other, slot))
        self._library = library if library is not None else other._library

    def _load(self, data: Union[bytes, memoryview], name: Optional[str], library: Optional[Library],
              stacklevel: int) -> None:
        keep, address, size = pin(data)
        report = describe_at(address, size)
        if report.problem is not None:
            message = _problem_text(report, data, name)
            # A bytearray stays resizable while the error is handled.
            del keep
            if isinstance(data, memoryview):
                data.release()
            raise MapError(message)
        self._data = data
        self._keep = keep
        self._address = address
        self._size = size
        self._width = report.width
        self._height = report.height
        self._bits = report.bits_per_pixel
        self._notes = report.notes
        # The cells: columns 0 .. width - 1 and rows 0 .. |height| - 1 (a
        # negative height stores the top row first).
        self._columns = max(report.width, 0)
        self._rows = abs(report.height) if self._columns else 0
        if not self._rows:
            self._columns = 0
        self._exact_words = self._columns <= _WORD_CELLS and self._rows <= _WORD_CELLS
        self._library = library if library is not None else default_library()
        prefix = f"{name}: " if name else ""
        for note in report.notes:
            # A map without cells needs no warning: every search on it says
            # that its cells are outside the map.
            if self._columns or not note.startswith(_NO_PIXELS):
                warnings.warn(MapWarning(prefix + note), stacklevel=stacklevel)

    def __repr__(self) -> str:
        return f"Map(width={self._width}, height={self._height}, bits_per_pixel={self._bits})"

    @property
    def width(self) -> int:
        """The width the map's header gives, in cells."""
        return self._width

    @property
    def height(self) -> int:
        """The height the map's header gives (negative: stored top row first)."""
        return self._height

    @property
    def size(self) -> Tuple[int, int]:
        """(columns, rows): the cells x from 0 to columns - 1 and y from 0
        to rows - 1 are the map's; (0, 0) for a map without cells."""
        return (self._columns, self._rows)

    @property
    def bits_per_pixel(self) -> int:
        """Bits per pixel of the map's BMP: 1, 4, 8, 16, 24 or 32."""
        return self._bits

    @property
    def notes(self) -> Tuple[str, ...]:
        """What will not read as one may expect (empty for most maps)."""
        return self._notes

    @property
    def bmp(self) -> bytes:
        """The BMP bytes the library is handed."""
        data = self._data
        return data if isinstance(data, bytes) else data.tobytes()

    @property
    def library(self) -> Library:
        """The Library the searches of this Map call."""
        return self._library

    def __contains__(self, cell: object) -> bool:
        """Whether a cell, given as two integers, is one of the map's."""
        try:
            x, y = _cell("cell", cell)
        except (TypeError, ValueError):
            return False
        return 0 <= x < self._columns and 0 <= y < self._rows

    def _outside(self, name: str, x: int, y: int) -> ValueError:
        where = (f"x from 0 to {self._columns - 1}, y from 0 to {self._rows - 1}" if self._columns
                 else "it has no cells")
        return ValueError(f"{name} ({x}, {y}) is outside the {self._width} x {self._height} map ({where})")

    def _path_record(self, library: Library, start: Any, goal: Any) -> Tuple[bytes, int, int]:
        sx, sy = _cell("start", start)
        gx, gy = _cell("goal", goal)
        columns, rows = self._columns, self._rows
        if not (0 <= sx < columns and 0 <= sy < rows):
            raise self._outside("start", sx, sy)
        if not (0 <= gx < columns and 0 <= gy < rows):
            raise self._outside("goal", gx, gy)
        return library._path_at(self._address, self._size, sx, sy, gx, gy), sx, sy

    def _ore_record(self, library: Library, start: Any) -> Tuple[bytes, int, int]:
        x, y = _cell("start", start)
        if not (0 <= x < self._columns and 0 <= y < self._rows):
            raise self._outside("start", x, y)
        return library._ore_at(self._address, self._size, x, y), x, y

    def find_path(self, start: CellLike, goal: CellLike) -> Optional[List[Cell]]:
        """The path from start to goal as a list of (x, y) cells, start first
        and goal last, or None when the goal cannot be reached. See
        gridseek.find_path."""
        record, sx, sy = self._path_record(self._library, start, goal)
        return _path_cells(record, sx, sy, self._exact_words)

    def find_ore(self, start: CellLike) -> Optional[Ore]:
        """The first cell a flood from start reaches that has a black
        neighbour, or None when the flood runs out. See gridseek.find_ore."""
        record, x, y = self._ore_record(self._library, start)
        return _ore_hit(record, x, y, self._columns, self._rows)


MapLike = Union[ImageLike, Map]


def _problem_text(report: MapReport, data: Any, name: Optional[str]) -> str:
    problem = report.problem
    if name is not None:
        return f"{name}: the map is not a BMP file the library reads: {problem}"
    text = f"the map is not a BMP file the library reads: {problem}"
    if bytes(data[:len(PNG_SIGNATURE)]) == PNG_SIGNATURE:
        text += "; bytes are read as a BMP file: pass a PNG by its file name, or as a Pillow image"
    return text


# --- records into exact coordinates ---------------------------------------

def _words(record: bytes) -> List[int]:
    """The record's little-endian 16-bit words, unsigned."""
    if _LITTLE_ENDIAN:
        return memoryview(record).cast("H").tolist()
    return list(struct.unpack(f"<{len(record) // 2}H", record))


def _path_cells(record: bytes, sx: int, sy: int, exact_words: bool) -> Optional[List[Cell]]:
    """The cells of a path record whose start is (sx, sy). Every cell of a
    path lies on the map, so on a map of at most 65536 cells a side the
    unsigned words are the coordinates; on a larger one each cell, a king's
    move from the one before, is unwrapped from the start."""
    count = len(record)
    if not count:
        return None
    if count % 4 or count == 4:
        raise LibraryError(f"the library returned a path record of {count} bytes "
                           "(expected 0 or a multiple of 4, at least 8)")
    words = _words(record)
    if words[0] != sx & 0xFFFF or words[1] != sy & 0xFFFF:
        raise LibraryError(f"the library returned a path that starts at words {tuple(words[:2])}, "
                           f"not at the start ({sx}, {sy})")
    if exact_words:
        return list(zip(words[0::2], words[1::2]))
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


def _ore_hit(record: bytes, sx: int, sy: int, columns: int, rows: int) -> Optional[Ore]:
    if not record:
        return None
    if len(record) != 6:
        raise LibraryError(f"the library returned an ore record of {len(record)} bytes (expected 0 or 6)")
    wx, wy, code = _words(record)
    if code not in DIRECTIONS:
        raise LibraryError(f"the library returned an ore record with direction code {code} (expected 1 to 8)")
    x, y = _nearest(wx, sx, columns), _nearest(wy, sy, rows)
    dx, dy, side = DIRECTIONS[code]
    return Ore(x, y, code, side, (x + dx, y + dy))


# --- the module-level calls ------------------------------------------------

def path_record(library: Library, map: MapLike, start: CellLike, goal: CellLike) -> bytes:
    """The raw path record of a checked map and cells (see Library.path_record)."""
    _cell("start", start), _cell("goal", goal)
    made = Map._borrow(map, library)
    try:
        return made._path_record(library, start, goal)[0]
    finally:
        made._release(map)


def ore_record(library: Library, map: MapLike, start: CellLike) -> bytes:
    """The raw ore record of a checked map and cell (see Library.ore_record)."""
    _cell("start", start)
    made = Map._borrow(map, library)
    try:
        return made._ore_record(library, start)[0]
    finally:
        made._release(map)


def find_path(map: MapLike, start: CellLike, goal: CellLike, *, library: Optional[Library] = None
              ) -> Optional[List[Cell]]:
    """The path from start to goal as a list of (x, y) cells, start first and
    goal last, or None when the goal cannot be reached.

    Steps go to any of the eight neighbours over white cells; a diagonal
    step needs only its target cell to be white. The start's own colour is
    not looked at. A goal equal to the start gives the start cell twice.
    start and goal are cells of the map: (x, y), each exactly two integers.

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
    searches on one map, make a gridseek.Map of it once. ``library``: the
    Library to call (by default a Map's own, else the package's).
    """
    _cell("start", start), _cell("goal", goal)  # a wrong cell is a TypeError before any map is made
    made = Map._borrow(map, library)
    lib = library if library is not None else made._library
    try:
        record, sx, sy = made._path_record(lib, start, goal)
    finally:
        made._release(map)
    return _path_cells(record, sx, sy, made._exact_words)


def find_ore(map: MapLike, start: CellLike, *, library: Optional[Library] = None) -> Optional[Ore]:
    """The first cell a breadth-first flood from start over white cells
    reaches that has a black neighbour, or None when the flood runs out.

    The result is an Ore: x, y of that cell (not of the black pixel), the
    direction code 1..8 and side in words of the black neighbour, and the
    black pixel itself as ``ore`` (it may lie just outside the map:
    positions outside the picture read black).

    >>> import numpy as np
    >>> rock = np.full((3, 7), 128, dtype=np.uint8)        # grey: blocks, is not ore
    >>> rock[1, 1:5] = 255; rock[1, 5] = 0                 # a white corridor to a black pixel
    >>> find_ore(rock, (1, 1))
    Ore(x=4, y=1, direction=4, side='right', ore=(5, 1))

    Coordinates are exact on maps of up to 65536 cells a side. On a map
    more than 65536 cells wide (or tall) the library's 16-bit words leave
    x (or y) open between the columns (rows) 65536 apart: the hit's is the
    one of those on the map nearest the start's. That is the hit whenever
    the hit lies less than 32768 columns (rows) from the start, and
    whenever the map has only one such column (row). ``library`` as for
    find_path.
    """
    _cell("start", start)
    made = Map._borrow(map, library)
    lib = library if library is not None else made._library
    try:
        record, x, y = made._ore_record(lib, start)
    finally:
        made._release(map)
    return _ore_hit(record, x, y, made._columns, made._rows)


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


# Hosts see the public classes as gridseek's own.
for _public in (Map, MapError, MapWarning, Ore, Library, LibraryError, LibraryNotFound):
    _public.__module__ = "gridseek"
