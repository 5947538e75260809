"""gridseek.Map: a map read once into the search library and searched many
times, from any number of threads at once."""

from __future__ import annotations

import array
import ctypes
import os
import warnings
import weakref
from typing import Any, Iterable, List, Optional, Sequence, Tuple, Union

from ._cells import Cell, CellLike, Ore, cell, cells_of, ore_of
from ._check import MapReport, describe_at, pin
from ._errors import MapError, MapWarning
from ._maps import PNG_SIGNATURE, ImageLike, map_data, picture_notes
from ._reading import ColourKeyLike, ReadOptions, colour_of, colour_value, read_options
from ._search_api import (INVALID_ARGUMENT, MAP_BORROW, NEAREST, NEAREST_ONLY, NOT_FOUND, NOT_STORABLE, OK,
                          OUTSIDE_MAP, TREE_PATH, search_library)
from ._search_tree import SearchTree
from ._searchers import Searcher, check, spare_searchers, this_threads_searcher
from ._sharing import ReadersWriter

__all__ = ["Map", "MapLike"]

_NO_PIXELS = "the map has no pixels"


def _close(api: Any, handle: int, owner: Any) -> None:
    """Closes a map; `owner` keeps the bytes a borrowing map reads alive until then."""
    api.gridseek_map_close(handle)


class Map:
    """A map read once into the search library, for many searches.

    ``Map(map)`` takes anything gridseek.find_path takes. bytes are read
    where they lie; other buffers are copied once (a later change to them
    is not seen: make a new Map); files, images and arrays become a 24-bit
    BMP. A map the library does not read is a MapError; notes on a map that
    will not read as one may expect (a 16-bit map has no passable cell)
    are in ``notes`` and are issued as MapWarning.

    Pictures that are not exactly white, black and grey (screenshots, JPEG
    files) are read with options, each off by default:
    ``tolerance=N`` (0 to 127): a pixel within N of white in every channel
    is floor, within N of black ore, anything else wall;
    ``keys=[ColourKey((r, g, b), tolerance, "floor" or "ore"), ...]``:
    colours that read as floor or ore, the first match winning, before the
    tolerance rule;
    ``clearance=r`` (0 to 65535): an agent of (2r + 1) x (2r + 1) cells: a
    cell is floor only when the agent's square around it holds no wall and
    lies on the picture, and ore when the square holds ore.
    The map then holds a 24-bit BMP of floor (white), ore (black) and wall
    (grey 0x808080) cells.

    Queries (find_path, find_ore, find_paths, find_many, search_tree,
    waypoints, get_pixel) run in parallel from any number of threads, each
    thread with a searcher of its own, with the GIL released while the
    library works. set_pixel waits until the queries running on the map
    end, and queries wait while it runs. A Map pickles: it is made again
    from its bytes.

    >>> import numpy as np
    >>> room = np.ones((3, 5), dtype=bool); room[0:2, 2] = False
    >>> cave = Map(room)
    >>> cave
    Map(width=5, height=3, bits_per_pixel=24)
    >>> cave.find_path((0, 0), (4, 0))
    [(0, 0), (1, 1), (2, 2), (3, 1), (4, 0)]
    >>> cave.find_paths((0, 0), [(4, 0), (1, 0)])
    [[(0, 0), (1, 1), (2, 2), (3, 1), (4, 0)], [(0, 0), (1, 0)]]
    >>> cave.find_ore((0, 0))
    Ore(x=0, y=0, direction=1, side='lower left', ore=(-1, 1))
    >>> cave.find_path((5, 0), (0, 0))
    Traceback (most recent call last):
      ...
    ValueError: start (5, 0) is outside the 5 x 3 map (x from 0 to 4, y from 0 to 2)
    """

    __slots__ = ("_api", "_handle", "_closer", "_data", "_width", "_height", "_columns", "_rows", "_bits", "_notes",
                 "_shared", "__weakref__")
    _api: Any
    _handle: int
    _closer: Any          # closes the library's map (weakref.finalize)
    _data: Any            # the bytes a borrowing map reads, or None when the library holds its own
    _width: int
    _height: int
    _columns: int
    _rows: int
    _bits: int
    _notes: Tuple[str, ...]
    _shared: ReadersWriter

    def __init__(self, map: MapLike, *, tolerance: int = 0, keys: Optional[Iterable[ColourKeyLike]] = None,
                 clearance: int = 0) -> None:
        options = read_options(tolerance, keys, clearance)
        if isinstance(map, Map):
            self._open(map.bmp, None, options, map._notes)
            return
        data, name = map_data(map)
        if not isinstance(data, bytes):
            data = data.tobytes()  # a buffer that may change: the Map keeps its own copy
        self._open(data, name, options, None, 3, () if options else picture_notes(map))

    @classmethod
    def _borrow(cls, map: MapLike) -> "Map":
        """A Map for one call: a buffer is read where it lies, not copied
        (call _release after the call)."""
        if isinstance(map, Map):
            return map
        data, name = map_data(map)
        made = cls.__new__(cls)
        made._open(data, name, None, None, 4, picture_notes(map))
        return made

    def _release(self, given: MapLike) -> None:
        """Lets go of a buffer a borrowed Map reads in place (a bytearray
        cannot be resized while it is held), even when an error that
        refers to this call is still around."""
        if self is not given:
            self._closer()
            data, self._data = self._data, None
            if isinstance(data, memoryview):
                data.release()

    def _open(self, data: Union[bytes, memoryview], name: Optional[str], options: Optional[ReadOptions],
              notes: Optional[Tuple[str, ...]], stacklevel: int = 3, picture: Tuple[str, ...] = ()) -> None:
        """Opens the library's map of `data`: borrowing it, or with options
        a map of its own; `notes` are the map's when they are known (and
        were issued) already; else the picture's notes on what it was made
        from and the library's on its bytes are issued."""
        keep, address, size = pin(data)
        report = describe_at(address, size)
        if report.problem is not None:
            message = _problem_text(report, data, name)
            # A bytearray stays resizable while the error is handled.
            del keep
            if isinstance(data, memoryview):
                data.release()
            raise MapError(message)
        api = search_library()
        handle = ctypes.c_void_p()
        if options is None:
            status = api.gridseek_map_open(address, size, MAP_BORROW, ctypes.byref(handle))
            owner: Any = (data, keep)
        else:
            keys = options.keys
            keys_at = ctypes.cast(keys.buffer_info()[0], ctypes.POINTER(ctypes.c_uint32)) if keys else None
            status = api.gridseek_map_open_read(address, size, keys_at, len(keys) // 3, options.tolerance,
                                                options.clearance, ctypes.byref(handle))
            owner = None
            del keep
        if status != OK:
            if status == INVALID_ARGUMENT and options is not None:
                raise ValueError(f"picture options out of range (tolerance {options.tolerance}, clearance "
                                 f"{options.clearance}, key tolerances {list(options.keys[1::3])}): the tolerance "
                                 "runs from 0 to 127, the clearance from 0 to 65535, a key's tolerance from 0 to 255")
            check(status, api)
        self._api = api
        self._handle = handle.value or 0
        self._closer = weakref.finalize(self, _close, api, self._handle, owner)
        self._data = data if options is None else None
        self._shared = ReadersWriter()
        width, height, bits = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_uint32()
        api.gridseek_map_size(self._handle, ctypes.byref(width), ctypes.byref(height), ctypes.byref(bits))
        self._width, self._height, self._bits = width.value, height.value, bits.value
        # The cells: columns 0 .. width - 1 and rows 0 .. |height| - 1 (a
        # negative height stores the top row first; the library reads every
        # cell of such a map as black).
        self._columns = max(self._width, 0)
        self._rows = abs(self._height) if self._columns else 0
        if not self._rows:
            self._columns = 0
        if notes is not None:
            self._notes = notes
            return
        self._notes = picture + report.notes
        prefix = f"{name}: " if name else ""
        for note in self._notes:
            # A map without cells needs no warning: every search on it says
            # that its cells are outside the map.
            if self._columns or not note.startswith(_NO_PIXELS):
                warnings.warn(MapWarning(prefix + note), stacklevel=stacklevel)

    def __repr__(self) -> str:
        return f"Map(width={self._width}, height={self._height}, bits_per_pixel={self._bits})"

    def __reduce__(self) -> Tuple[Any, ...]:
        return (_remade, (self.bmp, self._notes))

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
        """The map's BMP bytes as they are now, with every set_pixel
        change (the bytes given, when they were bytes and are unchanged)."""
        data = self._data
        if isinstance(data, bytes):
            return data
        with self._shared.reading:
            size = ctypes.c_size_t()
            at = self._api.gridseek_map_bytes(self._handle, ctypes.byref(size))
            return ctypes.string_at(at, size.value) if size.value else b""

    def _bytes_at(self) -> Tuple[int, int]:
        """(address, size) of the bytes the library reads: valid while the
        map lives and no set_pixel runs (hold ``_shared.reading``)."""
        size = ctypes.c_size_t()
        return self._api.gridseek_map_bytes(self._handle, ctypes.byref(size)) or 0, size.value

    def __contains__(self, cell_: object) -> bool:
        """Whether a cell, given as two integers, is one of the map's."""
        try:
            x, y = cell("cell", cell_)
        except (TypeError, ValueError):
            return False
        return 0 <= x < self._columns and 0 <= y < self._rows

    def _outside(self, name: str, x: int, y: int) -> ValueError:
        where = (f"x from 0 to {self._columns - 1}, y from 0 to {self._rows - 1}" if self._columns
                 else "it has no cells")
        return ValueError(f"{name} ({x}, {y}) is outside the {self._width} x {self._height} map ({where})")

    def _on_map(self, name: str, given: Any) -> Cell:
        x, y = cell(name, given)
        if not (0 <= x < self._columns and 0 <= y < self._rows):
            raise self._outside(name, x, y)
        return x, y

    # --- queries -------------------------------------------------------------

    def find_path(self, start: CellLike, goal: CellLike, *, nearest: bool = False) -> Optional[List[Cell]]:
        """The path from start to goal as a list of (x, y) cells, start first
        and goal last, or None when the goal cannot be reached. See
        gridseek.find_path.

        With ``nearest=True`` a goal that cannot be reached gives the path,
        as the search finds it, to the reached cell nearest the goal: the
        least Chebyshev distance max(|x - gx|, |y - gy|), then the fewest
        steps, then the cell the search reaches first (the start counts as
        reached: the path to it is the start twice). Its last cell is then
        not the goal."""
        sx, sy = self._on_map("start", start)
        gx, gy = self._on_map("goal", goal)
        searcher = this_threads_searcher()
        with self._shared.reading:
            status = self._api.gridseek_find_path(searcher.handle, self._handle, sx, sy, gx, gy,
                                                  NEAREST if nearest else 0, searcher.cells_out, searcher.count_out)
        if status == NOT_FOUND:
            return None
        if status != OK and status != NEAREST_ONLY:
            check(status, self._api)
        return cells_of(ctypes.string_at(searcher.cells, 8 * searcher.count.value))

    def find_ore(self, start: CellLike) -> Optional[Ore]:
        """The first cell a flood from start reaches that has a black
        neighbour, or None when the flood runs out. See gridseek.find_ore."""
        x, y = self._on_map("start", start)
        searcher = this_threads_searcher()
        hit = searcher.hit
        with self._shared.reading:
            status = self._api.gridseek_find_ore(searcher.handle, self._handle, x, y, hit)
        if status == NOT_FOUND:
            return None
        if status != OK:
            check(status, self._api)
        return ore_of(hit[0], hit[1], hit[2])

    def find_paths(self, start: CellLike, goals: Iterable[CellLike]) -> List[Optional[List[Cell]]]:
        """The path from start to each of the goals, in their order, each
        exactly find_path(start, goal) (None when it cannot be reached), at
        the cost of one search to the farthest goal reached.

        >>> import numpy as np
        >>> Map(np.ones((1, 4), dtype=bool)).find_paths((0, 0), [(3, 0), (0, 0)])
        [[(0, 0), (1, 0), (2, 0), (3, 0)], [(0, 0), (0, 0)]]
        """
        sx, sy = self._on_map("start", start)
        flat = array.array("i")
        for i, goal in enumerate(goals):
            flat.extend(self._on_map(f"goals[{i}]", goal))
        searcher = this_threads_searcher()
        with self._shared.reading:
            status = self._api.gridseek_find_paths(searcher.handle, self._handle, sx, sy,
                                                   flat.buffer_info()[0] if flat else None, len(flat) // 2, 0,
                                                   searcher.paths)
        if status != OK:
            check(status, self._api)
        return _answers(self._api, searcher)

    def find_many(self, pairs: Iterable[Tuple[CellLike, CellLike]], threads: Optional[int] = None, *,
                  nearest: bool = False) -> List[Optional[List[Cell]]]:
        """find_path(start, goal) for each (start, goal) pair, in their
        order, answered inside the library by `threads` threads at once (by
        default one per CPU the process may use; the calling thread is one
        of them). The answers are the same whatever the number of threads.
        The other threads' searchers are kept for the next batch.

        >>> import numpy as np
        >>> Map(np.ones((2, 2), dtype=bool)).find_many([((0, 0), (1, 1)), ((1, 0), (0, 0))], threads=2)
        [[(0, 0), (1, 1)], [(1, 0), (0, 0)]]
        """
        flat = array.array("i")
        for i, pair in enumerate(pairs):
            start, goal = _pair(i, pair)
            flat.extend(self._on_map(f"pairs[{i}] start", start))
            flat.extend(self._on_map(f"pairs[{i}] goal", goal))
        count = len(flat) // 4
        if threads is None:
            workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
        else:
            if isinstance(threads, bool) or not isinstance(threads, int):
                raise TypeError(f"threads must be an int or None, not {type(threads).__name__}")
            if threads < 1:
                raise ValueError(f"threads must be at least 1, not {threads}")
            workers = threads
        workers = max(1, min(workers, count))
        searcher = this_threads_searcher()
        with spare_searchers(workers - 1) as extra:
            handles = (ctypes.c_void_p * workers)(searcher.handle.value, *(s.handle.value for s in extra))
            with self._shared.reading:
                status = self._api.gridseek_find_many(handles, workers, self._handle,
                                                      flat.buffer_info()[0] if flat else None, count,
                                                      NEAREST if nearest else 0, searcher.paths)
        if status != OK:
            check(status, self._api)
        return _answers(self._api, searcher)

    def search_tree(self, start: CellLike) -> SearchTree:
        """The path search's flood from start over every cell it reaches:
        each cell's depth and parent direction, and path_to(goal), which
        equals find_path(start, goal) for every goal. See SearchTree.

        >>> import numpy as np
        >>> tree = Map(np.ones((1, 3), dtype=bool)).search_tree((0, 0))
        >>> tree.depth.tolist(), tree.path_to((2, 0))
        ([[0, 1, 2]], [(0, 0), (1, 0), (2, 0)])
        """
        sx, sy = self._on_map("start", start)
        cells = self._columns * self._rows
        filled = self._width > 0 and self._height > 0
        # The library fills every cell of a map whose rows are stored bottom
        # row first; it reads no cell of any other, and leaves them as made here.
        depth = bytearray(4 * cells) if filled else bytearray(b"\xff" * (4 * cells))
        parent = bytearray(cells)
        reached = ctypes.c_uint64()
        searcher = this_threads_searcher()
        depth_at = (ctypes.c_char * len(depth)).from_buffer(depth) if cells else None
        parent_at = (ctypes.c_char * len(parent)).from_buffer(parent) if cells else None
        with self._shared.reading:
            status = self._api.gridseek_search_tree(searcher.handle, self._handle, sx, sy, TREE_PATH, depth_at,
                                                    parent_at, ctypes.byref(reached))
        del depth_at, parent_at
        if status != OK:
            check(status, self._api)
        if not filled:
            depth[4 * (sy * self._columns + sx):4 * (sy * self._columns + sx + 1)] = bytes(4)
        return SearchTree(self._api, (sx, sy), (self._columns, self._rows), (self._width, self._height), depth,
                          parent, reached.value)

    def waypoints(self, path: Sequence[CellLike]) -> List[Cell]:
        """The few cells an agent can walk straight between, from a path on
        this map: the start, the turning points and the goal. Walking
        straight from a to b steps along the longer axis one cell at a time,
        the other coordinate rounded from the exact line (halves away from
        a), and each cell it steps to after a is floor. A path of one or two
        cells is its own waypoints.

        >>> import numpy as np
        >>> level = Map(np.ones((3, 5), dtype=bool))
        >>> level.waypoints(level.find_path((0, 0), (4, 2)))
        [(0, 0), (4, 2)]
        """
        flat = array.array("i")
        for i, given in enumerate(path):
            flat.extend(cell(f"path[{i}]", given))
        count = len(flat) // 2
        if not count:
            return []
        out = array.array("i", bytes(4 * len(flat)))
        out_count = ctypes.c_size_t()
        with self._shared.reading:
            status = self._api.gridseek_waypoints(self._handle, flat.buffer_info()[0], count, out.buffer_info()[0],
                                                  ctypes.byref(out_count))
        if status == INVALID_ARGUMENT:
            raise ValueError("path must be a path: each cell one of the eight neighbours of the cell before it")
        if status != OK:
            check(status, self._api)
        return cells_of(out[:2 * out_count.value].tobytes())

    # --- cells ---------------------------------------------------------------

    def get_pixel(self, cell_: CellLike) -> Tuple[int, int, int]:
        """The (r, g, b) colour the library reads at a cell (black on a map
        stored top row first, all of whose cells read black)."""
        x, y = self._on_map("cell", cell_)
        colour = ctypes.c_uint32()
        with self._shared.reading:
            self._api.gridseek_map_get_pixel(self._handle, x, y, ctypes.byref(colour))
        return colour_of(colour.value)

    def set_pixel(self, cell_: CellLike, colour: Sequence[int]) -> None:
        """Writes an (r, g, b) colour to a cell as the map's BMP stores it
        (the nearest palette entry at 1, 4 and 8 bits per pixel, 5 bits a
        channel at 16, exactly at 24 and 32); the next query sees it. It
        waits until the queries running on this map end. A Map made from
        bytes copies them at its first change.

        >>> import numpy as np
        >>> level = Map(np.ones((1, 3), dtype=bool))
        >>> level.set_pixel((1, 0), (0, 0, 0))
        >>> level.find_path((0, 0), (2, 0)) is None, level.get_pixel((1, 0))
        (True, (0, 0, 0))
        """
        x, y = self._on_map("cell", cell_)
        value = colour_value("colour", colour)
        with self._shared.writing:
            if isinstance(self._data, bytes):
                self._own_bytes()
            status = self._api.gridseek_map_set_pixel(self._handle, x, y, value)
        if status == OUTSIDE_MAP:
            raise ValueError(f"cell ({x}, {y}) of this map cannot be changed: the library reads no pixel there "
                             "(its rows are stored top row first, or its pixel bytes are also its headers)")
        if status == NOT_STORABLE:
            raise ValueError(f"colour {tuple(colour)} cannot be stored in this {self._bits}-bit map: the nearest "
                             "entry of its palette has an index beyond its bits")
        if status != OK:
            check(status, self._api)

    def _own_bytes(self) -> None:
        """Moves a map that borrows bytes it must not write onto a copy of
        them it may (under ``_shared.writing``)."""
        copy = bytearray(self._data)
        keep = (ctypes.c_char * len(copy)).from_buffer(copy)
        handle = ctypes.c_void_p()
        status = self._api.gridseek_map_open(ctypes.addressof(keep), len(copy), MAP_BORROW, ctypes.byref(handle))
        if status != OK:
            check(status, self._api)
        self._closer()
        self._handle = handle.value or 0
        self._closer = weakref.finalize(self, _close, self._api, self._handle, (copy, keep))
        self._data = copy


MapLike = Union[ImageLike, Map]


def _remade(bmp: bytes, notes: Tuple[str, ...]) -> Map:
    """A pickled Map, made again from its bytes (its notes were issued when
    it was first made)."""
    made = Map.__new__(Map)
    made._open(bmp, None, None, notes)
    return made


def _pair(i: int, pair: Any) -> Tuple[Any, Any]:
    if not isinstance(pair, (str, bytes, bytearray)):
        try:
            if len(pair) == 2:
                return pair[0], pair[1]
        except TypeError:
            pass
    raise TypeError(f"pairs[{i}] must be a (start, goal) pair of cells, not {type(pair).__name__}")


def _answers(api: Any, searcher: Searcher) -> List[Optional[List[Cell]]]:
    """The paths a many-path query filled in the searcher's list (None for a
    goal not reached)."""
    paths = searcher.paths
    count = api.gridseek_paths_count(paths)
    offsets = (ctypes.c_size_t * (count + 1)).from_address(api.gridseek_paths_offsets(paths))[:]
    total = offsets[count]
    every = cells_of(ctypes.string_at(api.gridseek_paths_cells(paths), 8 * total)) if total else []
    return [every[offsets[i]:offsets[i + 1]] or None for i in range(count)]


def _problem_text(report: MapReport, data: Any, name: Optional[str]) -> str:
    problem = report.problem
    if name is not None:
        return f"{name}: the map is not a BMP file the library reads: {problem}"
    text = f"the map is not a BMP file the library reads: {problem}"
    if bytes(data[:len(PNG_SIGNATURE)]) == PNG_SIGNATURE:
        text += "; bytes are read as a BMP file: pass a PNG by its file name, or as a Pillow image"
    return text


Map.__module__ = "gridseek"
