"""The map check: the library's own header check and map report, which the
search library the package carries answers (gridseek_describe_map).

    >>> report = describe(b"BM" + bytes(60))
    >>> report.problem
    'its info header is 0 bytes (only 40 and 12 are supported)'
"""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from typing import Any, NamedTuple, Optional, Tuple, Union

from ._loader import SEARCH_LIBRARY, file_name

__all__ = ["MapError", "MapWarning", "MapReport", "describe", "search_library_file_name", "default_search_library_path"]

_FUNCTION = "gridseek_describe_map"


class MapError(ValueError):
    """A map the library does not read: the message says why, in the words
    of the library's own header check (for example "the map is not a BMP
    file the library reads: it is cut off: its header says 310 bytes
    (bfSize), but only 100 are there")."""


class MapWarning(UserWarning):
    """A map the library reads, but whose cells will not read as one may
    expect (for example a 16-bit map, on which no cell is passable)."""


class MapReport(NamedTuple):
    """What the check says about a map's bytes: ``problem`` is None when the
    library reads the map, else why not; ``width``, ``height`` and
    ``bits_per_pixel`` are the header's; ``notes`` say what will not read as
    one may expect."""

    problem: Optional[str]
    width: int
    height: int
    bits_per_pixel: int
    notes: Tuple[str, ...]


def search_library_file_name() -> str:
    """The search library's file name on this platform."""
    return file_name(SEARCH_LIBRARY, sys.platform)


def default_search_library_path() -> str:
    """The search library used: ``$GRIDSEEK_SEARCH_LIBRARY`` if set, else
    the copy installed inside this package.

    Raises OSError (gridseek.LibraryNotFound) when there is none."""
    env = os.environ.get("GRIDSEEK_SEARCH_LIBRARY")
    if env:
        return env
    packaged = os.path.join(os.path.dirname(os.path.abspath(__file__)), search_library_file_name())
    if not os.path.isfile(packaged):
        from ._library import LibraryNotFound
        raise LibraryNotFound(
            f"gridseek: no {search_library_file_name()} (the search library) inside the package at "
            f"{os.path.dirname(packaged)}; install the package with pip (it builds it), or set "
            "GRIDSEEK_SEARCH_LIBRARY")
    return packaged


_function: Any = None
_load_lock = threading.Lock()


def _load() -> Any:
    global _function
    with _load_lock:
        if _function is None:
            path = default_search_library_path()
            try:
                handle = ctypes.CDLL(path)
                function = getattr(handle, _FUNCTION)
            except (OSError, AttributeError) as error:
                raise OSError(f"cannot load the search library {path}: {error}") from None
            function.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]
            function.restype = ctypes.c_size_t
            _function = function
        return _function


def describe_at(address: int, size: int) -> MapReport:
    """The report on the `size` bytes at `address` (which must stay alive
    and unchanged during the call)."""
    function = _load()
    capacity = 512
    while True:
        out = ctypes.create_string_buffer(capacity)
        needed = function(address or None, size, out, capacity)
        if needed < capacity:
            break
        capacity = needed + 1
    lines = out.value.decode("ascii", "replace").split("\n")
    first = lines[0].split(" ")
    if len(first) == 4 and first[0] == "ok":
        return MapReport(None, int(first[1]), int(first[2]), int(first[3]), tuple(lines[1:]))
    return MapReport("\n".join(lines), 0, 0, 0, ())


Buffer = Union[bytes, bytearray, memoryview]


def pin(data: Any) -> Tuple[Any, int, int]:
    """(owner, address, size) of a buffer's bytes, read where they lie when
    they can be: bytes, writable buffers and views of a whole bytes object
    are not copied; other buffers are copied into bytes once. The bytes stay
    at the address while the owner lives."""
    if not isinstance(data, bytes):
        view = data if isinstance(data, memoryview) else memoryview(data)
        if isinstance(view.obj, bytes) and view.c_contiguous and view.nbytes == len(view.obj):
            data = view.obj
        elif view.c_contiguous and not view.readonly and view.nbytes:
            flat = view if view.format == "B" and view.ndim == 1 else view.cast("B")
            keep = (ctypes.c_char * view.nbytes).from_buffer(flat)
            return keep, ctypes.addressof(keep), view.nbytes
        else:
            data = view.tobytes()
    if not data:
        return data, 0, 0
    return data, ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p).value or 0, len(data)


def describe(data: Buffer) -> MapReport:
    """The report on a map's bytes (any buffer of bytes)."""
    keep, address, size = pin(data)
    report = describe_at(address, size)
    del keep
    return report
