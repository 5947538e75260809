"""PNG files as the command-line tool reads them, as a 24-bit BMP.

The tool reads PNGs with libpng, which refuses damaged files rather than
patching them up; Pillow decodes many of those (a file without IEND, a
second IHDR, a palette index beyond the palette) and refuses some the
tool reads (an ancillary chunk with a bad CRC). So the chunks are checked
here as libpng checks them, in its words, and Pillow decodes only files
that pass. Then a PNG's samples are taken as stored: gAMA, sRGB, cHRM and
iCCP chunks are ignored. A 16-bit sample keeps its high byte (v >> 8); a
tRNS colour is matched against the whole stored sample first (of its bits,
those of the file's depth count). Palette entries, grey and tRNS expand to
RGBA as PNG defines them, and alpha is composed onto black (_compose).
"""

from __future__ import annotations

import io
import struct
import zlib
from typing import Any, List, NamedTuple, Optional

from ._images import composed, image_to_bmp, key_alpha, key_values, rgb_image_to_bmp
from ._optional import require_pillow

__all__ = ["png_to_bmp", "PNG_SIGNATURE", "MAX_PNG_SIDE"]

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The command-line tool reads PNGs up to this many pixels on a side.
MAX_PNG_SIDE = 32767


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
    pil = require_pillow("reading a PNG map")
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
        return rgb_image_to_bmp(composed(pil, image, _rgb16key_alpha(pil, image, checked.data, name)))
    return image_to_bmp(image)


def _check_palette_indices(image: Any, entries: int) -> None:
    """A ValueError naming the first pixel (in rows from the top) whose
    palette index lies beyond the palette's entries."""
    indices = (image if image.mode == "P" else image.convert("P")).tobytes()
    beyond = indices.translate(bytes(0 if i < entries else 1 for i in range(256))).find(1)
    if beyond >= 0:
        x, y = beyond % image.width, beyond // image.width
        raise ValueError(f"pixel ({x}, {y}) has palette index {indices[beyond]}, beyond the {entries} entries")


def _rgb16key_alpha(pil: Any, image: Any, checked: bytes, name: str) -> Any:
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
    return key_alpha(list(zip(image.split(), low.split())), key)


def _png_key(image: Any, data: bytes) -> None:
    """Make the tRNS colour of a grey or RGB PNG below 16 bits what Pillow's
    pixels are matched against: only the key's low bits of the file's depth
    count (PNG decoders ignore the others), and a grey key of 1, 2 or 4 bits
    is scaled to 0..255 as the pixels are."""
    depth, colour_type = data[24], data[25]
    key = image.info.get("transparency")
    if colour_type not in (0, 2) or depth >= 16 or not key_values(key):
        return
    top = (1 << depth) - 1
    scale = 255 // top
    samples = tuple(v & top for v in key_values(key))
    image.info["transparency"] = samples[0] * scale if colour_type == 0 else samples
