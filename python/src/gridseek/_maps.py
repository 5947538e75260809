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
writer, _bmp.bmp24); a PNG's pixels are those the command-line tool reads
from it.

A pixel of channel value c and alpha a (both 0 to 255) is composed onto
black as c' = (c * a + 127) // 255, which is round(c * a / 255): an opaque
pixel keeps its colour, a fully transparent one is black, and white stays
white (passable) at alpha 255 only. A pixel without alpha has alpha 255.

A PNG's samples are taken as stored: gAMA, sRGB, cHRM and iCCP chunks are
ignored. A 16-bit sample keeps its high byte (v >> 8); a tRNS colour is
matched against the whole stored sample first (of its bits, those of the
file's depth count). Palette entries, grey and tRNS expand to RGBA as PNG
defines them.
"""

from __future__ import annotations

import array
import importlib
import io
import mmap
import os
import struct
import sys
import zlib
from typing import TYPE_CHECKING, Any, List, NamedTuple, Optional, Sequence, Tuple, Union

from ._bmp import MAX_SIDE, bmp24
from ._check import describe
from ._errors import MapError

if sys.version_info >= (3, 8):
    from typing import Protocol
else:  # pragma: no cover
    Protocol = object

if TYPE_CHECKING:  # only for type checkers: NumPy stays optional at run time
    import numpy

__all__ = ["ImageLike", "PillowImage", "to_bmp", "map_data", "load_map_file", "compose", "PNG_SIGNATURE",
           "MAX_PNG_SIDE"]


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

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The command-line tool reads PNGs up to this many pixels on a side.
MAX_PNG_SIDE = 32767

_PILLOW_HINT = ("install Pillow: apt install python3-pil (Debian's python3; in a venv made with "
                "--system-site-packages), or pip install Pillow")


def compose(c: Any, a: Any) -> Any:
    """Channel value c under alpha a, composed onto black: round(c * a / 255)
    (ints, or NumPy arrays of them).

    >>> compose(255, 255), compose(255, 254), compose(200, 0), compose(1, 128)
    (255, 254, 0, 1)
    """
    return (c * a + 127) // 255


def _require_pillow(purpose: str) -> Any:
    try:
        return importlib.import_module("PIL.Image")
    except ImportError:
        raise ImportError(f"{purpose} needs Pillow, which is not installed; {_PILLOW_HINT}") from None


def _loaded(module: str) -> Any:
    """A module if it is imported already: an object of its types can only
    exist then, so the check never imports anything itself."""
    return sys.modules.get(module)


# --- Pillow images ----------------------------------------------------------

_ALPHA_MODES = ("RGBA", "LA", "PA")
# Modes whose colours are stored multiplied by their alpha: as stored, they
# are the colours composed onto black.
_PREMULTIPLIED_MODES = {"RGBa": "RGB", "La": "L"}
# Modes of 16-bit grey samples. Pillow before 10 opens a 16-bit grey PNG as
# mode "I" (32-bit integers holding the samples), later versions as "I;16".
_SIXTEEN_BIT_MODES = ("I;16", "I;16L", "I;16B")
# Modes Pillow converts to nothing the package reads.
_UNREADABLE_MODES = {"I;16N": "Pillow converts mode I;16N (16-bit samples in the machine's byte order) to no other "
                              "mode; make the image in mode I;16 or I;16B"}
# Modes whose conversion to RGB is inexact: white and black come out as
# neither, and read as walls.
LAB_NOTE = ("the picture is a mode LAB image, which Pillow converts to RGB inexactly: white becomes (254, 255, 254) "
            "and black (1, 0, 1), which read as walls; read it with tolerance=1 or more, or convert it yourself")


def _has_alpha(image: Any) -> bool:
    return image.mode in _ALPHA_MODES or (image.mode in ("P", "L", "RGB", "1", "I") and "transparency" in image.info)


def _key_values(key: Any) -> Tuple[int, ...]:
    """The samples of a "transparency" colour key (none for a palette's alphas)."""
    if isinstance(key, int):
        return (key,)
    return tuple(key) if isinstance(key, tuple) else ()


def _sixteen_bit_grey(image: Any) -> bool:
    return image.mode in _SIXTEEN_BIT_MODES or (image.mode == "I" and getattr(image, "format", None) == "PNG")


def _key_alpha(samples: Sequence[Tuple[Any, Any]], key: Sequence[int]) -> Any:
    """The alpha of a colour key on 16-bit samples: 0 where every channel's
    sample equals the key's, 255 elsewhere. samples holds each channel's
    high and low bytes as "L" images."""
    chops: Any = importlib.import_module("PIL.ImageChops")
    alpha = None
    for (high, low), value in zip(samples, key):
        for plane, byte in ((high, value >> 8), (low, value & 0xFF)):
            differs = plane.point([0 if v == byte else 255 for v in range(256)])
            alpha = differs if alpha is None else chops.lighter(alpha, differs)
    return alpha


def _grey16(pil: Any, image: Any) -> Tuple[Any, Any]:
    """(the high bytes as an "L" image, the alpha of its tRNS key or None)
    of an image of 16-bit grey samples. Pillow's own conversion to "L"
    clips the samples to 255 instead."""
    if not (image.size[0] and image.size[1]):
        return pil.new("L", image.size), None
    try:
        samples = (image if image.mode == "I" else image.convert("I")).tobytes("raw", "I;16B")
    except (ValueError, OSError) as error:
        raise ValueError(f"cannot read the 16-bit samples of a mode {image.mode} image: {error}") from None
    high = pil.frombytes("L", image.size, samples[0::2])
    key = image.info.get("transparency")
    if not isinstance(key, int):
        return high, None
    low = pil.frombytes("L", image.size, samples[1::2])
    return high, _key_alpha([(high, low)], [key])


def _check_grey_levels(image: Any) -> None:
    """Mode "I" and "F" images are read as grey levels 0 to 255: refuse
    values that Pillow would clip into that range."""
    low, high = image.getextrema() if image.size[0] and image.size[1] else (0, 0)
    if low < 0 or high > 255:
        raise ValueError(f"a mode {image.mode} image map holds grey levels 0 to 255 (255 white), but its values run "
                         f"from {low} to {high}; convert them to that range (or use mode I;16 for 16-bit samples)")


def _colour_and_alpha(pil: Any, image: Any) -> Tuple[Any, Any]:
    """(an RGB or L image of the colours, an L image of the alpha or None)."""
    if image.mode in _UNREADABLE_MODES:
        raise ValueError(f"a mode {image.mode} image cannot be read: {_UNREADABLE_MODES[image.mode]}")
    if image.mode in _PREMULTIPLIED_MODES:
        colour_mode = _PREMULTIPLIED_MODES[image.mode]
        bands = image.split()[:len(colour_mode)]
        return (bands[0] if len(bands) == 1 else pil.merge(colour_mode, bands)), None
    if _sixteen_bit_grey(image):
        return _grey16(pil, image)
    if image.mode in ("I", "F"):
        _check_grey_levels(image)
    key = image.info.get("transparency")
    if image.mode in ("1", "L", "I", "RGB") and max(_key_values(key), default=0) > 255:
        # Pillow would match the key's low byte; a 16-bit PNG's key needs its whole samples.
        raise ValueError(f"a mode {image.mode} image's transparent colour {key} is not of 8-bit samples; "
                         "pass a 16-bit PNG by its file name")
    if _has_alpha(image):
        rgba = image.convert("RGBA")
        return rgba.convert("RGB"), rgba.getchannel("A")
    return image, None


def _compose_band(band: Any, alpha: Any) -> Any:
    """One "L" band under an "L" alpha, composed onto black: compose() in
    Pillow's image arithmetic."""
    image_math: Any = importlib.import_module("PIL.ImageMath")
    # ImageMath computes in 32-bit integers, where / is integer division.
    if hasattr(image_math, "lambda_eval"):
        return image_math.lambda_eval(lambda v: v["convert"]((v["c"] * v["a"] + 127) / 255, "L"), c=band, a=alpha)
    return image_math.eval("convert((c * a + 127) / 255, 'L')", c=band, a=alpha)


def _composed(pil: Any, colour: Any, alpha: Any) -> Any:
    """An RGB image of colours under alpha (None: opaque), composed onto black."""
    rgb = colour if colour.mode == "RGB" else colour.convert("RGB")
    if alpha is None or alpha.getextrema() == (255, 255):
        return rgb  # opaque throughout (a screenshot saved with alpha, say): nothing to compose
    return pil.merge("RGB", [_compose_band(band, alpha) for band in rgb.split()])


def _rgb_image_to_bmp(rgb: Any) -> bytes:
    width, height = rgb.size
    return bmp24(width, height, rgb.tobytes() if width and height else b"")


def picture_notes(map: Any) -> Tuple[str, ...]:
    """What will not read as one may expect of a map before it is a BMP (a
    Pillow LAB image), to be issued as MapWarning like the library's notes."""
    pil = _loaded("PIL.Image")
    if pil is not None and isinstance(map, pil.Image) and map.mode == "LAB":
        return (LAB_NOTE,)
    return ()


def image_to_bmp(image: Any) -> bytes:
    """A 24-bit BMP of a Pillow image (any mode), alpha composed onto black."""
    pil = _require_pillow("a Pillow image map")
    return _rgb_image_to_bmp(_composed(pil, *_colour_and_alpha(pil, image)))


# --- NumPy arrays -----------------------------------------------------------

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
    colour, alpha = array[..., :3], array[..., 3:]
    if not alpha.size or alpha.min() == 255:
        return colour
    # c * a + 127 is at most 65152: uint16 holds it.
    return compose(colour.astype(np.uint16), alpha).astype(np.uint8)


def array_to_bmp(array: Any) -> bytes:
    """A 24-bit BMP of a map array (see module docstring)."""
    np = _loaded("numpy")
    rgb = array_to_rgb(array)
    height, width = rgb.shape[0], rgb.shape[1]
    if height > MAX_SIDE or width > MAX_SIDE:
        raise ValueError(f"a map array is at most {MAX_SIDE} pixels on a side, not {width} x {height}")
    return bmp24(width, height, np.ascontiguousarray(np.broadcast_to(rgb, (height, width, 3))).tobytes())


# --- files -------------------------------------------------------------------

def png_bit_depth(data: bytes) -> int:
    """The bit depth in a PNG's IHDR (0 when the header is cut short)."""
    return data[24] if len(data) > 24 else 0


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


# The bit depths each colour type allows.
_DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}


class _CheckedPng(NamedTuple):
    data: bytes  # the chunks Pillow is to decode
    palette_entries: int  # 0 without a palette


def _chunk_name(kind: bytes) -> str:
    return "".join(chr(c) if chr(c).isalpha() and c < 128 else f"[{c:02X}]" for c in kind)


def _checked_png(data: bytes) -> _CheckedPng:
    """The PNG as the tool's reader (libpng, with damage refused rather than
    patched up) takes it: a file it refuses is a ValueError with libpng's
    complaint. Chunks run from IHDR to IEND; critical chunks need a correct
    CRC, ancillary chunks with a wrong one are dropped, unknown critical
    chunks are refused; IHDR, PLTE and tRNS must be well formed and in
    place, and the image data a whole zlib stream of exactly the scanlines
    the header calls for."""
    at, chunks, ihdr, palette_entries = 8, [PNG_SIGNATURE], b"", 0
    colour_type, seen = -1, set()
    image_data: List[bytes] = []
    while True:
        if at + 8 > len(data):
            raise ValueError("the file ends early")
        length, kind = struct.unpack_from(">I4s", data, at)
        name = _chunk_name(kind)
        if not all(chr(c).isalpha() and c < 128 for c in kind):
            raise ValueError(f"{name}: invalid chunk type")
        end = at + 12 + length
        if length > 0x7FFFFFFF or end > len(data):
            raise ValueError("the file ends early")
        body = data[at + 8:end - 4]
        at = end
        critical = not kind[0] & 0x20
        if zlib.crc32(kind + body) != struct.unpack_from(">I", data, end - 4)[0]:
            if critical:
                raise ValueError(f"{name}: CRC error")
            continue
        if not ihdr and kind in (b"PLTE", b"tRNS", b"IDAT", b"IEND"):
            raise ValueError(f"{name}: missing IHDR")
        if kind == b"IEND":
            if not image_data:
                raise ValueError("IEND: out of place")
            if length:
                raise ValueError("IEND: invalid")
            break
        # Ancillary chunks before IHDR, and every chunk but IDAT after the
        # image data, are looked at no further.
        skipped = (not ihdr and kind != b"IHDR") or (bool(image_data) and kind != b"IDAT")
        if kind == b"IHDR":
            if ihdr:
                raise ValueError("IHDR: out of place")
            if length != 13:
                raise ValueError("IHDR: invalid")
            width, height, depth, colour_type, compression, filtering, interlace = struct.unpack(">IIBBBBB", body)
            if not (0 < width < 1 << 31 and 0 < height < 1 << 31 and depth in _DEPTHS.get(colour_type, ()) and
                    compression == 0 and filtering == 0 and interlace in (0, 1)):
                raise ValueError("Invalid IHDR data")
            ihdr = body
        elif skipped:
            if critical and kind not in _KNOWN_CRITICAL:
                raise ValueError(f"{name}: unhandled critical chunk")
            continue
        elif kind == b"PLTE":
            if b"PLTE" in seen:
                raise ValueError("PLTE: duplicate")
            if colour_type in (0, 4):
                raise ValueError("PLTE: ignored in grayscale PNG")
            if length % 3 or length > 3 * 256:
                raise ValueError("PLTE: invalid")
            if length == 0:
                raise ValueError("Invalid palette")
            palette_entries = min(length // 3, 1 << ihdr[8]) if colour_type == 3 else 0
        elif kind == b"tRNS":
            if b"tRNS" in seen:
                raise ValueError("tRNS: duplicate")
            if colour_type == 3 and b"PLTE" not in seen:
                raise ValueError("tRNS: out of place")
            if colour_type in (4, 6):
                raise ValueError("tRNS: invalid with alpha channel")
            if length != {0: 2, 2: 6}.get(colour_type, length) or (colour_type == 3 and
                                                                  not 0 < length <= palette_entries):
                raise ValueError("tRNS: invalid")
        elif kind == b"IDAT":
            if colour_type == 3 and not palette_entries:
                raise ValueError("IDAT: Missing PLTE before IDAT")
            image_data.append(body)
        elif critical and kind not in _KNOWN_CRITICAL:
            raise ValueError(f"{name}: unhandled critical chunk")
        seen.add(kind)
        chunks.append(data[at - 12 - length:at])
    # Count the scanline bytes without keeping them.
    stream, produced, needed = zlib.decompressobj(), 0, _image_data_size(ihdr)
    try:
        for piece in image_data:
            while piece and not stream.eof:
                produced += len(stream.decompress(piece, 1 << 20))
                if produced > needed:
                    raise ValueError("IDAT: Too much image data")
                if stream.unused_data:
                    raise ValueError("IDAT: Extra compressed data")
                piece = stream.unconsumed_tail
    except zlib.error:
        raise ValueError("IDAT: incorrect data check") from None
    if not stream.eof or produced < needed:
        raise ValueError("Not enough image data")
    chunks.append(struct.pack(">I", 0) + b"IEND" + struct.pack(">I", zlib.crc32(b"IEND")))
    return _CheckedPng(b"".join(chunks), palette_entries)


def png_to_bmp(data: bytes, name: str = "the PNG", max_side: Optional[int] = None) -> bytes:
    """A 24-bit BMP of a PNG file's bytes, decoded with Pillow: every colour
    type at 1 to 16 bits, palettes, tRNS and interlacing, with the colours
    the command-line tool gives (see the module docstring)."""
    pil = _require_pillow("reading a PNG map")
    try:
        checked = _checked_png(data)
        image = pil.open(io.BytesIO(checked.data), formats=["PNG"])
        too_large = max_side is not None and (image.width > max_side or image.height > max_side)
        if not too_large:
            image.load()
            if checked.palette_entries:
                _check_palette_indices(image, checked.palette_entries)
    except Exception as error:  # Pillow reports broken files with several exception types
        raise ValueError(f"{name}: cannot decode the PNG: {error}") from None
    if too_large:
        raise ValueError(f"{name}: the PNG is {image.width} x {image.height} pixels; "
                         f"at most {max_side} on a side is supported")
    _png_key(image, data)
    if png_bit_depth(data) == 16 and data[25] == 2 and isinstance(image.info.get("transparency"), tuple):
        return _rgb_image_to_bmp(_composed(pil, image, _rgb16_key_alpha(pil, image, checked.data, name)))
    return image_to_bmp(image)


def _check_palette_indices(image: Any, entries: int) -> None:
    """A ValueError naming the first pixel (in rows from the top) whose
    palette index lies beyond the palette's entries."""
    indices = (image if image.mode == "P" else image.convert("P")).tobytes()
    beyond = indices.translate(bytes(0 if i < entries else 1 for i in range(256))).find(1)
    if beyond >= 0:
        x, y = beyond % image.width, beyond // image.width
        raise ValueError(f"pixel ({x}, {y}) has palette index {indices[beyond]}, beyond the {entries} entries")


def _rgb16_key_alpha(pil: Any, image: Any, checked: bytes, name: str) -> Any:
    """The alpha of the tRNS colour of a 16-bit RGB PNG, matched against
    whole samples. Pillow keeps the high byte of each sample (image); its
    decoder reads the low bytes when told the samples are little-endian."""
    low = pil.open(io.BytesIO(checked), formats=["PNG"])
    try:
        low.tile = [tuple(low.tile[0][:3]) + ("RGB;16L",)]
        low.load()
    except Exception as error:
        raise ValueError(f"{name}: cannot decode the PNG's 16-bit samples: {error}") from None
    key = image.info.pop("transparency")
    return _key_alpha(list(zip(image.split(), low.split())), key)


def _png_key(image: Any, data: bytes) -> None:
    """Make the tRNS colour of a grey or RGB PNG below 16 bits what Pillow's
    pixels are matched against: only the key's low bits of the file's depth
    count (PNG decoders ignore the others), and a grey key of 1, 2 or 4 bits
    is scaled to 0..255 as the pixels are."""
    depth, colour_type = data[24], data[25]
    key = image.info.get("transparency")
    if colour_type not in (0, 2) or depth >= 16 or not _key_values(key):
        return
    top = (1 << depth) - 1
    scale = 255 // top
    samples = tuple(v & top for v in _key_values(key))
    image.info["transparency"] = samples[0] * scale if colour_type == 0 else samples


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
