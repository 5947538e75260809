"""The package's one BMP writer: the 24-bit BMP files that images, arrays and
PNG files become, and that the tests, the benchmark and the project's
scripts write their ordinary maps with.

The file has a 40-byte info header and 24 bits per pixel, rows stored
bottom row first, each pixel blue, green, red, each row padded with zeros
to a multiple of 4 bytes.

    >>> data = bmp24(2, 1, bytes([255, 255, 255, 0, 0, 0]))   # white, black
    >>> len(data), data[:2], data[54:]
    (62, b'BM', b'\\xff\\xff\\xff\\x00\\x00\\x00\\x00\\x00')
"""

from __future__ import annotations

import struct
from typing import Iterable, Sequence, Tuple, Union

__all__ = ["bmp24", "bmp24_of_pixels", "bmp24_header", "NO_PIXELS_PAD", "MAX_SIDE"]

# A picture without pixels still gets a pixel area of this many bytes: the
# library reads only files with pixel bytes after the headers, and a map
# without cells is a map like any other (every cell is outside it).
NO_PIXELS_PAD = 4
# Width and height are signed 32-bit fields of the header.
MAX_SIDE = 0x7FFFFFFF

Buffer = Union[bytes, bytearray, memoryview]


def bmp24_header(width: int, height: int) -> bytes:
    """The 54 header bytes of a 24-bit BMP of width x height pixels (whose
    pixel area is NO_PIXELS_PAD zero bytes when it has no pixels)."""
    _check_sides(width, height)
    row_size = (24 * width + 31) // 32 * 4
    pixels = row_size * height
    size = 54 + (pixels or NO_PIXELS_PAD)
    fits = size <= 0xFFFFFFFF
    # bfSize and biSizeImage may be 0 when unknown; 2835 pixels per metre is 72 dpi.
    return (struct.pack("<2sIHHI", b"BM", size if fits else 0, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, pixels if fits else 0, 2835, 2835, 0, 0))


def bmp24(width: int, height: int, rgb: Buffer) -> bytes:
    """A 24-bit BMP of width x height pixels given as rgb: red, green, blue
    bytes for each pixel, row by row, top row first (3 * width * height
    bytes, as Image.tobytes() of an RGB image and a C-ordered H x W x 3
    uint8 array hold them)."""
    _check_sides(width, height)
    line = 3 * width
    if not isinstance(rgb, (bytes, bytearray)):
        rgb = memoryview(rgb).tobytes()  # slices with a step are quick on bytes, slow on views
    if len(rgb) != line * height:
        raise ValueError(f"a {width} x {height} picture has {line * height} bytes of RGB, not {len(rgb)}")
    header = bmp24_header(width, height)
    if not (width and height):
        return header + bytes(NO_PIXELS_PAD)
    # Red and blue trade places over the whole picture at once (green stays),
    # then the rows go in the file's order, each padded.
    bgr = bytearray(rgb)
    bgr[0::3] = rgb[2::3]
    bgr[2::3] = rgb[0::3]
    rows = memoryview(bgr)
    pad = bytes((-line) % 4)
    parts = [header]
    for top in range((height - 1) * line, -1, -line):
        parts.append(rows[top:top + line])
        if pad:
            parts.append(pad)
    return b"".join(parts)


def bmp24_of_pixels(pixels: Sequence[Sequence[Tuple[int, int, int]]]) -> bytes:
    """A 24-bit BMP of rows of (r, g, b) tuples, top row first (at least one
    row; every row as long as the first)."""
    width = len(pixels[0])
    if any(len(row) != width for row in pixels):
        raise ValueError("every row of the picture must have as many pixels as the first")
    return bmp24(width, len(pixels), bytes(_values(pixels)))


def _values(pixels: Iterable[Iterable[Tuple[int, int, int]]]) -> Iterable[int]:
    for row in pixels:
        for r, g, b in row:
            yield r
            yield g
            yield b


def _check_sides(width: int, height: int) -> None:
    if not (0 <= width <= MAX_SIDE and 0 <= height <= MAX_SIDE):
        raise ValueError(f"a BMP picture is 0 to {MAX_SIDE} pixels on a side, not {width} x {height}")
