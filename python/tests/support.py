"""Helpers of the package's tests: 24-bit maps from the package's BMP
writer, other maps and PNG files written field by field, where the sample
maps and the command-line tool are, and skips that CI turns into failures.

Environment:
  GRIDSEEK_TOOL          the gridseek command-line tool, for the comparisons
  GRIDSEEK_CHECKOUT      the source checkout (default: two folders above this one)
  GRIDSEEK_NO_SKIPS=1    a missing Pillow, NumPy or tool fails instead of skipping
  GRIDSEEK_EXPECT_INSTALLED=1
                         the gridseek imported must be an installed one, loading
                         the library inside it
"""

import os
import struct
import tempfile
import unittest
import zlib

from gridseek._bmp import bmp24_of_pixels

CHECKOUT = os.environ.get("GRIDSEEK_CHECKOUT") or os.path.dirname(os.path.dirname(
    os.path.dirname(os.path.abspath(__file__))))
MAPS = os.path.join(CHECKOUT, "examples", "maps")
TOOL = os.environ.get("GRIDSEEK_TOOL")
NO_SKIPS = os.environ.get("GRIDSEEK_NO_SKIPS") == "1"
EXPECT_INSTALLED = os.environ.get("GRIDSEEK_EXPECT_INSTALLED") == "1"

COLOURS = {".": (255, 255, 255), "#": (0, 0, 0), "g": (128, 128, 128)}


def skip_or_fail(reason):
    """A test decorator's action for a missing optional part."""
    if NO_SKIPS:
        def fail(test_item):
            def failing(self, *args, **kwargs):
                self.fail(reason + " (GRIDSEEK_NO_SKIPS=1)")
            return failing
        return fail
    return unittest.skip(reason)


def _importable(name):
    try:
        __import__(name)
        return True
    except ImportError:
        return False


HAVE_PIL = _importable("PIL.Image")
HAVE_NUMPY = _importable("numpy")


def needs_pil(test_item):
    return test_item if HAVE_PIL else skip_or_fail("Pillow is not installed")(test_item)


def needs_numpy(test_item):
    return test_item if HAVE_NUMPY else skip_or_fail("NumPy is not installed")(test_item)


def needs_tool(test_item):
    if TOOL and os.path.isfile(TOOL):
        return test_item
    return skip_or_fail("GRIDSEEK_TOOL does not name the gridseek command-line tool")(test_item)


def map_path(name):
    return os.path.join(MAPS, name)


def read_map(name):
    with open(map_path(name), "rb") as f:
        return f.read()


def pixels_from_text(rows):
    """Rows of (r, g, b): '.' white (passable), '#' black, 'g' grey (blocks, not ore)."""
    return [[COLOURS[ch] for ch in row] for row in rows]


def bmp24(pixels):
    """A 24-bit BMP of rows of (r, g, b), top row first, from the package's writer."""
    return bmp24_of_pixels(pixels)


def bmp24_rows(bmp):
    """(width, height, rows of (r, g, b)) of a bottom-up 24-bit BMP with a 40-byte header."""
    width, height = struct.unpack_from("<ii", bmp, 18)
    row_size = (24 * width + 31) // 32 * 4
    rows = []
    for y in range(height):
        at = 54 + (height - 1 - y) * row_size
        rows.append([(bmp[at + 3 * x + 2], bmp[at + 3 * x + 1], bmp[at + 3 * x]) for x in range(width)])
    return width, height, rows


def bmp_from_text(rows):
    return bmp24(pixels_from_text(rows))


def bmp8(width, height, palette, indices, header_fields=None):
    """An 8-bit palette BMP; header_fields overrides 40-byte header fields by offset."""
    row_size = (8 * width + 31) // 32 * 4
    body = b"".join(bytes(indices[y]) + bytes(row_size - width) for y in reversed(range(height)))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 54 + len(table)
    data = bytearray(struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset) +
                     struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(body), 0, 0, len(palette), 0) +
                     table + body)
    for at, (fmt, value) in (header_fields or {}).items():
        struct.pack_into(fmt, data, at, value)
    return bytes(data)


# --- PNG files, written field by field ---------------------------------------

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def _pack_row(samples, depth):
    """One scanline of samples (ints) packed at depth bits, with filter 0."""
    if depth == 16:
        return b"\0" + b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return b"\0" + bytes(samples)
    out = bytearray()
    per_byte = 8 // depth
    for i in range(0, len(samples), per_byte):
        byte = 0
        for j, s in enumerate(samples[i:i + per_byte]):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return b"\0" + bytes(out)


def png(pixels, depth=8, colour_type=None, palette=None, trns=None, gamma=None, srgb=False, interlace=False):
    """A PNG of pixels: rows of sample tuples (1 to 4 samples a pixel, as
    the colour type has them). colour_type defaults from the tuple length:
    1 grey, 2 grey+alpha, 3 RGB, 4 RGBA. palette: list of (r, g, b); trns:
    bytes of the tRNS chunk; gamma: the gAMA value (e.g. 1.0)."""
    width, height = len(pixels[0]), len(pixels)
    if colour_type is None:
        colour_type = {1: 0, 2: 4, 3: 2, 4: 6}[len(pixels[0][0])]
    extra = b""
    if gamma is not None:
        extra += png_chunk(b"gAMA", struct.pack(">I", int(round(gamma * 100000))))
    if srgb:
        extra += png_chunk(b"sRGB", b"\0")
    if palette is not None:
        extra += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        extra += png_chunk(b"tRNS", trns)
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = [s for x in range(x0, width, dx) for s in pixels[y][x]]
            if row:
                raw += _pack_row(row, depth)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    return (PNG_SIGNATURE + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", zlib.compress(bytes(raw))) +
            png_chunk(b"IEND", b""))


class Runs(unittest.TestCase):
    """A place for map files written by the tests."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.tmp = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def write(self, name, data):
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path
