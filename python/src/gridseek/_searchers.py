"""Searchers: the scratch storage of the search library's queries, one for
each thread that asks (a searcher serves one thread at a time), kept from
one query to the next, and spare ones for the workers of a batch.

    >>> mine = this_threads_searcher()
    >>> mine is this_threads_searcher()
    True
    >>> with spare_searchers(2) as extra:
    ...     len(extra), mine in extra
    (2, False)
"""

from __future__ import annotations

import contextlib
import ctypes
import threading
from typing import Any, Iterator, List

from ._errors import LibraryError
from ._search_api import OUT_OF_MEMORY, search_library

__all__ = ["Searcher", "this_threads_searcher", "spare_searchers", "check"]


def check(status: int, api: Any) -> None:
    """Raises for a failure status: MemoryError when the library could not
    get storage, else LibraryError (a status the package never causes)."""
    if status == OUT_OF_MEMORY:
        raise MemoryError("the search library could not get the storage the search needs")
    raise LibraryError(f"the search library answered status {status} "
                       f"({api.gridseek_status_text(status).decode('ascii', 'replace')})")


class Searcher:
    """A searcher of the search library, with the list its many-path queries
    fill and the variables its queries hand cells back through."""

    __slots__ = ("api", "handle", "paths", "cells", "count", "cells_out", "count_out", "hit", "__weakref__")

    def __init__(self) -> None:
        self.api = search_library()
        self.handle = ctypes.c_void_p()
        self.paths = ctypes.c_void_p()
        status = self.api.gridseek_searcher_new(ctypes.byref(self.handle))
        if status == 0:
            status = self.api.gridseek_paths_new(ctypes.byref(self.paths))
        if status != 0:
            self.close()
            check(status, self.api)
        self.cells = ctypes.POINTER(ctypes.c_int32)()
        self.count = ctypes.c_size_t()
        self.cells_out = ctypes.byref(self.cells)
        self.count_out = ctypes.byref(self.count)
        self.hit = (ctypes.c_int32 * 3)()

    def close(self) -> None:
        if self.paths:
            self.api.gridseek_paths_free(self.paths)
            self.paths = ctypes.c_void_p()
        if self.handle:
            self.api.gridseek_searcher_free(self.handle)
            self.handle = ctypes.c_void_p()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # the interpreter is shutting down
            pass


_threads = threading.local()


def this_threads_searcher() -> Searcher:
    """The calling thread's searcher, made on its first query and freed when
    the thread ends."""
    try:
        return _threads.searcher  # type: ignore[no-any-return]
    except AttributeError:
        made = _threads.searcher = Searcher()
        return made


_spare: List[Searcher] = []
_spare_lock = threading.Lock()


@contextlib.contextmanager
def spare_searchers(count: int) -> Iterator[List[Searcher]]:
    """`count` searchers no thread uses, for the workers of one batch; they
    go back to the spares afterwards."""
    with _spare_lock:
        taken = _spare[-count:] if count else []
        del _spare[len(_spare) - len(taken):]
    try:
        taken += [Searcher() for _ in range(count - len(taken))]
        yield taken
    finally:
        with _spare_lock:
            _spare.extend(taken)
