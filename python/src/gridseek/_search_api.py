"""The search library's C interface (include/gridseek_search.h) through
ctypes: its functions with their argument and result types, and the
constants the package uses. What the C side checks is not checked again
here; its statuses say what went wrong.

    >>> api = search_library()
    >>> api.gridseek_status_text(NOT_FOUND)
    b'not found'
"""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from typing import Any, Optional

from ._errors import LibraryNotFound
from ._loader import SEARCH_LIBRARY, file_name

__all__ = ["search_library", "search_library_file_name", "default_search_library_path", "OK", "NOT_FOUND",
           "NEAREST_ONLY", "INVALID_ARGUMENT", "OUTSIDE_MAP", "NOT_STORABLE", "OUT_OF_MEMORY", "MAP_BORROW",
           "NEAREST", "TREE_PATH", "FLOOR", "ORE"]

OK, NOT_FOUND, NEAREST_ONLY = 0, 1, 2
INVALID_ARGUMENT, OUTSIDE_MAP, NOT_STORABLE, BROKEN_TREE, OUT_OF_MEMORY = 20, 21, 22, 23, 30
MAP_BORROW = 1
NEAREST = 1
TREE_PATH = 0
FLOOR, ORE = 1, 2

_handle, _size, _i32, _u32, _int = ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int32, ctypes.c_uint32, ctypes.c_int
_out = ctypes.POINTER
_cells = _out(_out(_i32))
# name: (result type, argument types), as the header declares them.
_FUNCTIONS = {
    "gridseek_status_text": (ctypes.c_char_p, [_int]),
    "gridseek_describe_map": (_size, [_handle, _size, ctypes.c_char_p, _size]),
    "gridseek_map_open": (_int, [_handle, _size, ctypes.c_uint, _out(_handle)]),
    "gridseek_map_open_read": (_int, [_handle, _size, _out(_u32), _size, _i32, _i32, _out(_handle)]),
    "gridseek_map_close": (None, [_handle]),
    "gridseek_map_size": (None, [_handle, _out(_i32), _out(_i32), _out(_u32)]),
    "gridseek_map_bytes": (_handle, [_handle, _out(_size)]),
    "gridseek_map_get_pixel": (_int, [_handle, _i32, _i32, _out(_u32)]),
    "gridseek_map_set_pixel": (_int, [_handle, _i32, _i32, _u32]),
    "gridseek_searcher_new": (_int, [_out(_handle)]),
    "gridseek_searcher_free": (None, [_handle]),
    "gridseek_find_path": (_int, [_handle, _handle, _i32, _i32, _i32, _i32, ctypes.c_uint, _cells, _out(_size)]),
    "gridseek_find_ore": (_int, [_handle, _handle, _i32, _i32, _out(_i32)]),
    "gridseek_search_tree": (_int, [_handle, _handle, _i32, _i32, ctypes.c_uint, _handle, _handle,
                                    _out(ctypes.c_uint64)]),
    "gridseek_tree_path": (_int, [_handle, _handle, _i32, _i32, _i32, _i32, _i32, _i32, _cells, _out(_size)]),
    "gridseek_paths_new": (_int, [_out(_handle)]),
    "gridseek_paths_free": (None, [_handle]),
    "gridseek_paths_count": (_size, [_handle]),
    "gridseek_paths_cells": (_handle, [_handle]),
    "gridseek_paths_offsets": (_handle, [_handle]),
    "gridseek_find_paths": (_int, [_handle, _handle, _i32, _i32, _handle, _size, ctypes.c_uint, _handle]),
    "gridseek_find_many": (_int, [_handle, _size, _handle, _handle, _size, ctypes.c_uint, _handle]),
    "gridseek_waypoints": (_int, [_handle, _handle, _size, _handle, _out(_size)]),
}


def search_library_file_name() -> str:
    """The search library's file name on this platform."""
    return file_name(SEARCH_LIBRARY, sys.platform)


def default_search_library_path() -> str:
    """The search library used: ``$GRIDSEEK_SEARCH_LIBRARY`` if set, else
    the copy installed inside this package.

    Raises LibraryNotFound (an OSError) when there is none."""
    env = os.environ.get("GRIDSEEK_SEARCH_LIBRARY")
    if env:
        return env
    packaged = os.path.join(os.path.dirname(os.path.abspath(__file__)), search_library_file_name())
    if not os.path.isfile(packaged):
        raise LibraryNotFound(
            f"gridseek: no {search_library_file_name()} (the search library) inside the package at "
            f"{os.path.dirname(packaged)}; install the package with pip (it builds it), or set "
            "GRIDSEEK_SEARCH_LIBRARY")
    return packaged


_loaded: Optional[Any] = None
_load_lock = threading.Lock()


def search_library() -> Any:
    """The search library, loaded on first use, with every function of the
    header as an attribute of that name."""
    global _loaded
    with _load_lock:
        if _loaded is None:
            path = default_search_library_path()
            try:
                library = ctypes.CDLL(path)
                for name, (result, arguments) in _FUNCTIONS.items():
                    function = getattr(library, name)
                    function.restype = result
                    function.argtypes = arguments
            except (OSError, AttributeError) as error:
                raise OSError(f"cannot load the search library {path}: {error}") from None
            _loaded = library
        return _loaded
