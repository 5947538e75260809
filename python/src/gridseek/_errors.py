"""The package's errors and warnings, which every other module may raise."""

__all__ = ["MapError", "MapWarning", "LibraryNotFound", "LibraryError"]


class MapError(ValueError):
    """A map the library does not read: the message says why, in the words
    of the library's own header check (for example "the map is not a BMP
    file the library reads: it is cut off: its header says 310 bytes
    (bfSize), but only 100 are there")."""


class MapWarning(UserWarning):
    """A map the library reads, but whose cells will not read as one may
    expect (for example a 16-bit map, on which no cell is passable)."""


class LibraryNotFound(OSError):
    """No library file was named and none was found where one is looked for."""


class LibraryError(RuntimeError):
    """A library handed back what it never should: a record that is not a
    path or ore record, or a status its functions do not give for the call."""


# Hosts see the public classes as gridseek's own.
for _public in (MapError, MapWarning, LibraryNotFound, LibraryError):
    _public.__module__ = "gridseek"
del _public
