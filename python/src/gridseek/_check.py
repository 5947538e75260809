"""The map check: what the library makes of a map's bytes, in its own
words (gridseek_describe_map of the search library).

    >>> report = describe(b"BM" + bytes(60))
    >>> report.problem
    'its info header is 0 bytes (only 40 and 12 are supported)'
"""

from __future__ import annotations

import ctypes
from typing import Any, NamedTuple, Optional, Tuple, Union

from ._search_api import search_library

__all__ = ["MapReport", "describe", "describe_at", "pin", "Buffer"]


class MapReport(NamedTuple):
    """What the check says about a map's bytes: ``problem`` is None when the
    library reads the map, else why not; ``notes`` say what will not read
    as one may expect."""

    problem: Optional[str]
    notes: Tuple[str, ...]


def describe_at(address: int, size: int) -> MapReport:
    """The report on the `size` bytes at `address` (which must stay alive
    and unchanged during the call)."""
    function = search_library().gridseek_describe_map
    capacity = 512
    while True:
        out = ctypes.create_string_buffer(capacity)
        needed = function(address or None, size, out, capacity)
        if needed < capacity:
            break
        capacity = needed + 1
    lines = out.value.decode("ascii", "replace").split("\n")
    if lines[0].startswith("ok "):
        return MapReport(None, tuple(lines[1:]))
    return MapReport("\n".join(lines), ())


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
