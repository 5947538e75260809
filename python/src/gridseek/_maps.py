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

Images, arrays and PNG files become a 24-bit BMP with a 40-byte header,
rows stored bottom row first: the file the command-line tool builds from a
PNG, byte for byte.

Alpha is composed onto black the way the command-line tool's PNG reader
(libpng's simplified API) does it, in linear light at 8-bit precision:
each channel value c is taken to linear light, lin = round(255 (c/255)^g)
with g = 1/0.45455 for an sRGB image, multiplied by alpha with rounding
((t + (t >> 8)) >> 8 for t = lin * alpha + 128), and taken back,
round(255 (L/255)^(1/2.2)). An opaque pixel keeps its colour and a fully
transparent one turns black. So a white pixel stays passable at alpha 255
and 254 (254 rounds back to 255) and at no lower alpha.

A PNG file with a gAMA chunk (and no sRGB chunk) is read as the tool reads
it: g = 1/gamma above, and opaque pixels go through
round(255 (c/255)^(1/(2.2 gamma))) when gamma differs enough from sRGB's
(see _gamma_is_significant).
"""

from __future__ import annotations

import importlib
import io
import os
import struct
import sys
import zlib
from typing import TYPE_CHECKING, Any, List, Optional, Tuple, Union

from ._check import MapError, describe

if sys.version_info >= (3, 8):
    from typing import Protocol
else:  # pragma: no cover
    Protocol = object

if TYPE_CHECKING:  # only for type checkers: NumPy stays optional at run time
    import numpy

__all__ = ["ImageLike", "PillowImage", "to_bmp", "map_data", "load_map_file", "PNG_SIGNATURE", "MAX_PNG_SIDE"]


class PillowImage(Protocol):
    """What type checkers take for a Pillow image (PIL.Image.Image has no
    type hints before Pillow 10, and Pillow is optional)."""

    @property
    def mode(self) -> str: ...

    @property
    def size(self) -> Tuple[int, int]: ...

    def getbands(self) -> Tuple[str, ...]: ...


# Every kind of map but a gridseek.Map (which the package adds to these).
ImageLike = Union[bytes, bytearray, memoryview, str, "os.PathLike[str]", PillowImage, "numpy.ndarray[Any, Any]"]

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The command-line tool reads PNGs up to this many pixels on a side.
MAX_PNG_SIDE = 32767

_PILLOW_HINT = ("install Pillow: apt install python3-pil (Debian's python3; in a venv made with "
                "--system-site-packages), or pip install Pillow")

# Gammas are kept as the tool's PNG reader keeps them: integers in units of
# 1/100000, as in a gAMA chunk (sRGB's is 45455), with reciprocals and
# products rounded to the nearest unit. The screen is sRGB's 2.2.
_SRGB_GAMMA = 45455
_SCREEN_GAMMA = 220000


def _reciprocal(a: int, b: int = 100000) -> int:
    """round(10^15 / (a b)): 1/(a b) in units of 1/100000 for a and b in those units."""
    return (10 ** 15 + a * b // 2) // (a * b)


def _gamma_is_significant(g5: int, alpha: bool) -> bool:
    """Whether the tool's PNG reader corrects the opaque pixels of a file of
    gAMA g5. With p the file gamma times the screen gamma and r = 1/p: a
    file with alpha (an alpha channel or tRNS) is corrected when r lies
    outside [0.95, 1.05], one without when p or r falls below 0.95.
    (Measured against the tool at the edges: the two cases differ.)"""
    product = (g5 * _SCREEN_GAMMA + 50000) // 100000
    reciprocal = _reciprocal(g5, _SCREEN_GAMMA)
    if alpha:
        return reciprocal < 95000 or reciprocal > 105000
    return product < 95000 or reciprocal < 95000


def _power_table(exponent5: int) -> bytes:
    """round(255 (i/255)^e) for i in 0..255, e = exponent5 / 100000."""
    return bytes(min(255, int(255 * (i / 255) ** (exponent5 * 0.00001) + 0.5)) for i in range(256))


class _Gamma:
    """The three 256-entry tables of one file gamma: opaque pixels (file to
    sRGB; None when they stay as they are), channel to linear light, linear
    light to sRGB."""

    def __init__(self, g5: int, alpha: bool = False) -> None:
        self.opaque: Optional[bytes] = None
        if g5 != _SRGB_GAMMA and _gamma_is_significant(g5, alpha):
            self.opaque = _power_table(_reciprocal(g5, _SCREEN_GAMMA))
        # A file within 5% of linear light is taken as linear as it stands.
        to_linear = _reciprocal(g5)
        self.to_linear = bytes(range(256)) if 95000 <= to_linear <= 105000 else _power_table(to_linear)
        self.from_linear = _power_table(_reciprocal(_SCREEN_GAMMA))


_SRGB = _Gamma(_SRGB_GAMMA)


def _require_pillow(purpose: str) -> Any:
    try:
        return importlib.import_module("PIL.Image")
    except ImportError:
        raise ImportError(f"{purpose} needs Pillow, which is not installed; {_PILLOW_HINT}") from None


def _loaded(module: str) -> Any:
    """A module if it is imported already: an object of its types can only
    exist then, so the check never imports anything itself."""
    return sys.modules.get(module)


# A picture without pixels still gets a pixel area of this many bytes: the
# library reads only files with pixel bytes after the headers, and a map
# without cells is a map like any other (every cell is outside it).
NO_PIXELS_PAD = 4


def bmp24_header(width: int, height: int) -> bytes:
    """The 54 header bytes of a 24-bit BMP of width x height pixels (whose
    pixel area is NO_PIXELS_PAD zero bytes when it has no pixels)."""
    row_size = (24 * width + 31) // 32 * 4
    pixels = row_size * height
    size = 54 + (pixels or NO_PIXELS_PAD)
    fits = size <= 0xFFFFFFFF
    # bfSize and biSizeImage may be 0 when unknown; 2835 pixels per metre is 72 dpi.
    return (struct.pack("<2sIHHI", b"BM", size if fits else 0, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, pixels if fits else 0, 2835, 2835, 0, 0))


# --- Pillow images ----------------------------------------------------------

_ALPHA_MODES = ("RGBA", "LA", "PA", "RGBa", "La")


def _has_alpha(image: Any) -> bool:
    return image.mode in _ALPHA_MODES or (image.mode in ("P", "L", "RGB", "1", "I") and "transparency" in image.info)


def _compose_channel(pil: Any, channel: Any, alpha: Any, gamma: _Gamma) -> Any:
    image_math: Any = importlib.import_module("PIL.ImageMath")
    linear = channel.point(list(gamma.to_linear))
    premultiplied = image_math.eval("convert(((c * a + 128) + ((c * a + 128) >> 8)) >> 8, 'L')", c=linear, a=alpha)
    composed = premultiplied.point(list(gamma.from_linear))
    opaque_value = channel if gamma.opaque is None else channel.point(list(gamma.opaque))
    opaque = alpha.point([255 if v == 255 else 0 for v in range(256)])
    return pil.composite(opaque_value, composed, opaque)


def _rgb_image(image: Any, gamma: _Gamma = _SRGB) -> Any:
    """An RGB Pillow image of any image, alpha composed onto black."""
    pil = _require_pillow("a Pillow image map")
    if _has_alpha(image):
        rgba = image.convert("RGBA")
        red, green, blue, alpha = rgba.split()
        if alpha.getextrema() != (255, 255):
            return pil.merge("RGB", [_compose_channel(pil, c, alpha, gamma) for c in (red, green, blue)])
        image = rgba  # opaque throughout (a screenshot saved with alpha, say): nothing to compose
    rgb = image if image.mode == "RGB" else image.convert("RGB")
    if gamma.opaque is not None:
        rgb = rgb.point(list(gamma.opaque) * 3)
    return rgb


def image_to_bmp(image: Any, gamma: _Gamma = _SRGB) -> bytes:
    """A 24-bit BMP of a Pillow image (any mode), alpha composed onto black."""
    rgb = _rgb_image(image, gamma)
    width, height = rgb.size
    row_size = (24 * width + 31) // 32 * 4
    # Pillow's raw encoder writes BGR rows padded to row_size, bottom row first.
    pixels: bytes = rgb.tobytes("raw", ("BGR", row_size, -1)) if width and height else bytes(NO_PIXELS_PAD)
    return bmp24_header(width, height) + pixels


# --- NumPy arrays -----------------------------------------------------------

def _composition_table(np: Any, gamma: _Gamma) -> Any:
    """table[alpha, c]: channel value c under alpha, composed onto black."""
    to_linear = np.frombuffer(gamma.to_linear, dtype=np.uint8).astype(np.uint32)
    from_linear = np.frombuffer(gamma.from_linear, dtype=np.uint8)
    t = np.arange(256, dtype=np.uint32)[:, None] * to_linear[None, :] + 128
    table = from_linear[(t + (t >> 8)) >> 8]
    table[255] = np.arange(256) if gamma.opaque is None else np.frombuffer(gamma.opaque, dtype=np.uint8)
    return table


def _compose_array(np: Any, colour: Any, alpha: Any, gamma: _Gamma) -> Any:
    """H x W x C colour channels under H x W alpha, composed onto black."""
    if alpha.min() == 255:
        return colour
    # One lookup per channel value, indexed by alpha * 256 + value.
    index = (alpha.astype(np.uint16) << 8)[..., None] | colour
    return _composition_table(np, gamma).reshape(-1)[index]


def array_to_rgb(array: Any) -> Any:
    """The map array's colours: H x W x 3 uint8 RGB, or H x W x 1 for a mask
    or grey levels (it broadcasts to RGB). See the module docstring."""
    np = _loaded("numpy")
    if array.ndim == 2:
        if array.dtype == np.bool_:
            # Compared as bytes: a bool array from Pillow holds 255 for True.
            return ((array.view(np.uint8) != 0).view(np.uint8) * np.uint8(255))[:, :, None]
        if array.dtype == np.uint8:
            return array[:, :, None]
        raise TypeError(f"a 2-D map array must be bool or uint8, not {array.dtype} (bool: a mask; uint8: grey "
                        "levels, 255 white); convert it: array != 0 for a mask, array.astype(numpy.uint8) for grey "
                        "levels 0 to 255")
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError(f"a map array must be H x W (a mask or grey levels), H x W x 3 (RGB) or H x W x 4 (RGBA), "
                         f"not of shape {array.shape}")
    if array.dtype != np.uint8:
        raise TypeError(f"an RGB or RGBA map array must be uint8, not {array.dtype}")
    if array.shape[2] == 3:
        return array
    return _compose_array(np, array[..., :3], array[..., 3], _SRGB)


def array_to_bmp(array: Any) -> bytes:
    """A 24-bit BMP of a map array (see module docstring)."""
    np = _loaded("numpy")
    rgb = array_to_rgb(array)
    height, width = rgb.shape[0], rgb.shape[1]
    if height > 0x7FFFFFFF or width > 0x7FFFFFFF:
        raise ValueError(f"a map array is at most 2147483647 pixels on a side, not {width} x {height}")
    row_size = (24 * width + 31) // 32 * 4
    if not (width and height):
        return bmp24_header(width, height) + bytes(NO_PIXELS_PAD)
    # The file is written in one block: the header, then the rows, bottom
    # row first, each pixel blue, green, red, each row padded with zeros.
    file = np.zeros(54 + height * row_size, dtype=np.uint8)
    file[:54] = np.frombuffer(bmp24_header(width, height), dtype=np.uint8)
    rows = file[54:].reshape(height, row_size)
    rows[:, :3 * width].reshape(height, width, 3)[...] = rgb[::-1, :, ::-1]
    data: bytes = file.tobytes()
    return data


# --- files -------------------------------------------------------------------

def png_bit_depth(data: bytes) -> int:
    """The bit depth in a PNG's IHDR (0 when the header is cut short)."""
    return data[24] if len(data) > 24 else 0


def _file_gamma(image: Any) -> _Gamma:
    """The gamma tables of a decoded PNG: its gAMA chunk's, or sRGB's when
    it has none or an sRGB chunk overrides it."""
    value = image.info.get("gamma")
    if "srgb" in image.info or not isinstance(value, (int, float)) or round(value * 100000) <= 0:
        return _SRGB
    return _Gamma(round(value * 100000), _has_alpha(image))


# PNG layout: the 8-byte signature, then chunks: length (u32, big-endian),
# a 4-letter type, the data, and a CRC-32 of type and data. IHDR comes first:
# width, height (u32), bit depth, colour type, compression, filter, interlace.
# A type whose first letter is upper case is critical.
_KNOWN_CRITICAL = (b"IHDR", b"PLTE", b"IDAT", b"IEND")
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
_ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def _image_data_size(ihdr: bytes) -> int:
    """Bytes of filtered scanlines an IHDR calls for (0 if it is malformed)."""
    if len(ihdr) != 13:
        return 0
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", ihdr)
    bits = depth * _CHANNELS.get(colour_type, 0)
    passes = _ADAM7 if interlace else ((0, 0, 1, 1),)
    size = 0
    for x0, y0, dx, dy in passes:
        columns = (width - x0 + dx - 1) // dx if width > x0 else 0
        rows = (height - y0 + dy - 1) // dy if height > y0 else 0
        if columns and rows:
            size += rows * (1 + (columns * bits + 7) // 8)
    return size


def _checked_png(data: bytes) -> bytes:
    """The PNG as the tool's reader (libpng) takes it: a file it refuses is
    a ValueError with libpng's complaint. Critical chunks need a correct
    CRC, ancillary chunks with a wrong one are dropped, unknown critical
    chunks are refused, and the image data must be a whole zlib stream with
    every scanline in it. Reading ends with the image data: what follows
    the last IDAT chunk is not looked at."""
    at, chunks, ihdr = 8, [PNG_SIGNATURE], b""
    image_data: List[bytes] = []
    while True:
        if at == len(data) and image_data:
            break
        if at + 8 > len(data):
            raise ValueError("read beyond end of data")
        length, kind = struct.unpack_from(">I4s", data, at)
        if image_data and kind != b"IDAT":
            break
        end = at + 12 + length
        if length > 0x7FFFFFFF or end > len(data):
            raise ValueError("read beyond end of data")
        body = data[at + 8:end - 4]
        critical = not kind[0] & 0x20
        if zlib.crc32(kind + body) != struct.unpack_from(">I", data, end - 4)[0]:
            if critical:
                raise ValueError(f"{kind.decode('latin-1')}: CRC error")
        elif critical and kind not in _KNOWN_CRITICAL:
            raise ValueError(f"{kind.decode('latin-1')}: unhandled critical chunk")
        elif kind == b"IEND":
            raise ValueError("IEND: out of place")
        else:
            ihdr = body if kind == b"IHDR" and not ihdr else ihdr
            if kind == b"IDAT":
                image_data.append(body)
            chunks.append(data[at:end])
        at = end
    # Count the scanline bytes without keeping them.
    stream, produced = zlib.decompressobj(), 0
    try:
        for piece in image_data:
            while piece and not stream.eof:
                produced += len(stream.decompress(piece, 1 << 20))
                piece = stream.unconsumed_tail
    except zlib.error:
        raise ValueError("IDAT: incorrect data check") from None
    if not stream.eof or produced < _image_data_size(ihdr):
        raise ValueError("Not enough image data")
    chunks.append(struct.pack(">I", 0) + b"IEND" + struct.pack(">I", zlib.crc32(b"IEND")))
    return b"".join(chunks)


def png_to_bmp(data: bytes, name: str = "the PNG", max_side: Optional[int] = None) -> bytes:
    """A 24-bit BMP of a PNG file's bytes, decoded with Pillow.

    8 bits per channel (every colour type, palettes, transparency, gAMA,
    interlacing) give the colours the command-line tool gives. 16-bit
    channels are refused: the tool reads them as linear light through
    tables this package does not reproduce exactly.
    """
    if png_bit_depth(data) == 16:
        raise ValueError(f"{name}: 16 bits per channel are not supported here; save the map with 8 bits per "
                         "channel, or hand it to the gridseek command-line tool")
    pil = _require_pillow("reading a PNG map")
    try:
        image = pil.open(io.BytesIO(_checked_png(data)), formats=["PNG"])
        too_large = max_side is not None and (image.width > max_side or image.height > max_side)
        if not too_large:
            image.load()
    except Exception as error:  # Pillow reports broken files with several exception types
        raise ValueError(f"{name}: cannot decode the PNG: {error}") from None
    if too_large:
        raise ValueError(f"{name}: the PNG is {image.width} x {image.height} pixels; "
                         f"at most {max_side} on a side is supported")
    _scale_grey_key(image, data)
    return image_to_bmp(image, _file_gamma(image))


def _scale_grey_key(image: Any, data: bytes) -> None:
    """A grey PNG of 1, 2 or 4 bits names its transparent grey as a sample of
    that depth, while Pillow's pixels are scaled to 0..255: scale the key too
    (and drop a key no sample can have, as libpng does)."""
    depth, colour_type = data[24], data[25]
    key = image.info.get("transparency")
    if colour_type != 0 or depth >= 8 or not isinstance(key, int):
        return
    top = (1 << depth) - 1
    if key > top:
        del image.info["transparency"]
    else:
        image.info["transparency"] = key * (255 // top)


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
    pil = _loaded("PIL.Image")
    if pil is not None and isinstance(map, pil.Image):
        return image_to_bmp(map), None
    np = _loaded("numpy")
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
