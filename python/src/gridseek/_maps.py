"""Maps in every form the package accepts, turned into the BMP bytes the
library reads.

- bytes-like objects are BMP file images and are handed over as they are;
- a str or os.PathLike names a BMP file (read as it is) or a PNG file
  (decoded with Pillow);
- a Pillow Image is converted to RGB, alpha composed onto black;
- a NumPy array is an image of its values: H x W bool is a mask (True
  white, False black, as a Pillow "1" image), H x W uint8 grey levels (as
  an "L" image), H x W x 3 or H x W x 4 uint8 RGB or RGBA (as "RGB" and
  "RGBA" images). np.asarray(image) of an image in those modes gives the
  image's map.

Images, arrays and PNG files become a 24-bit BMP (the package's one
writer, _bmp.bmp24), alpha composed onto black by the one rule of
_compose; a PNG's pixels are those the command-line tool reads from it
(_png).
"""

from __future__ import annotations

import array
import mmap
import os
from typing import TYPE_CHECKING, Any, Optional, Protocol, Tuple, Union

from ._arrays import array_to_bmp
from ._check import describe
from ._errors import MapError
from ._images import image_to_bmp, picture_notes
from ._optional import loaded
from ._png import PNG_SIGNATURE, png_to_bmp

if TYPE_CHECKING:  # only for type checkers: NumPy stays optional at run time
    import numpy

__all__ = ["ImageLike", "PillowImage", "to_bmp", "map_data", "load_map_file", "picture_notes", "PNG_SIGNATURE"]


class PillowImage(Protocol):
    """What type checkers take for a Pillow image (PIL.Image.Image has no
    type hints before Pillow 10, and Pillow is optional)."""

    @property
    def mode(self) -> str: ...

    @property
    def size(self) -> Tuple[int, int]: ...

    def getbands(self) -> Tuple[str, ...]: ...


# Every kind of map but a gridseek.Map (which the package adds to these):
# BMP bytes in any buffer (bytes, bytearray, memoryview, array.array,
# mmap.mmap), a file's name, a Pillow image, a NumPy array.
ImageLike = Union[bytes, bytearray, memoryview, "array.array[Any]", mmap.mmap, str, "os.PathLike[str]", PillowImage,
                  "numpy.ndarray[Any, Any]"]


def read_map_file(path: Union[str, "os.PathLike[str]"]) -> bytes:
    """The bytes of a map file; OSError when it cannot be read."""
    with open(path, "rb") as f:
        return f.read()


def load_map_file(path: Union[str, "os.PathLike[str]"], max_png_side: Optional[int] = None) -> bytes:
    """The BMP bytes of a map file: a BMP as it is, a PNG decoded. Told
    apart by their signatures, not by the file name; a file that is
    neither is a MapError."""
    data = read_map_file(path)
    name = os.fspath(path)
    if data.startswith(PNG_SIGNATURE):
        return png_to_bmp(data, str(name), max_png_side)
    if not data.startswith(b"BM"):
        raise MapError(f"{name!s}: not a map image (neither a BMP nor a PNG file): {describe(data).problem}")
    return data


_MAP_KINDS = ("map must be BMP bytes, a str or os.PathLike naming a BMP or PNG file, a Pillow Image, or a "
              "NumPy array")


def map_data(map: Any) -> Tuple[Union[bytes, memoryview], Optional[str]]:
    """(the BMP bytes the library gets, the file name when the map was a
    file). Bytes come back as they are and other buffers as a view of them;
    everything else becomes a new bytes object."""
    if isinstance(map, bytes):
        return map, None
    if isinstance(map, (str, os.PathLike)):
        return load_map_file(map), os.fsdecode(map)
    if isinstance(map, (bytearray, memoryview)):
        return memoryview(map), None
    pil = loaded("PIL.Image")
    if pil is not None and isinstance(map, pil.Image):
        return image_to_bmp(map), None
    np = loaded("numpy")
    if np is not None and isinstance(map, np.ndarray):
        return array_to_bmp(map), None
    if type(map).__module__.split(".")[0] in ("numpy",):  # a NumPy scalar or the like
        raise TypeError(f"a NumPy map must be an ndarray, not {type(map).__name__}")
    try:
        return memoryview(map), None  # any other buffer: array.array, mmap, ...
    except TypeError:
        pass
    raise TypeError(f"{_MAP_KINDS}, not {type(map).__name__}")


def to_bmp(map: ImageLike) -> bytes:
    """The BMP bytes the library gets for a map of any accepted kind (a copy
    for buffers other than bytes). It is not checked: gridseek.Map checks it.

    >>> to_bmp(b"BM...") == b"BM..."
    True
    >>> import numpy as np
    >>> to_bmp(np.ones((1, 2), dtype=bool))[:2]
    b'BM'
    """
    data, _ = map_data(map)
    return data if isinstance(data, bytes) else data.tobytes()
