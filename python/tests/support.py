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
  GRIDSEEK_LIBRARY, GRIDSEEK_SEARCH_LIBRARY
                         the package's libraries; on the package's source they
                         default to a build's in the checkout (checkout_builds.py)
"""

import os
import struct
import tempfile
import unittest
import zlib

from checkout_builds import name_checkout_builds
from gridseek._bmp import bmp24_of_pixels

CHECKOUT = os.environ.get("GRIDSEEK_CHECKOUT") or os.path.dirname(os.path.dirname(
    os.path.dirname(os.path.abspath(__file__))))
name_checkout_builds(CHECKOUT)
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


def png_chunks(data):
    """The chunks of a PNG's bytes, each whole (length, type, data, CRC)."""
    at, out = 8, []
    while at < len(data):
        length = struct.unpack_from(">I", data, at)[0]
        out.append(data[at:at + 12 + length])
        at += 12 + length
    return out


def odd_pngs():
    """(what, PNG bytes, the reader's complaint or None when the file is
    read): damaged files and files with oddities a reader tolerates."""
    rgb = [[(x * 40, y * 60, 200) for x in range(5)] for y in range(3)]
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rgb)
    signature, ihdr, idat, iend = [PNG_SIGNATURE] + png_chunks(png(rgb))
    palette = png([[(0,), (1,)]], colour_type=3, palette=[(255, 255, 255), (9, 9, 9)])
    p_ihdr, plte, p_idat, p_iend = png_chunks(palette)
    p_ihdr = PNG_SIGNATURE + p_ihdr

    def ihdr_of(width, height, depth, colour_type, interlace=0):
        return png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))

    def crc_broken(chunk):
        return chunk[:-4] + bytes(4)

    text = png_chunk(b"tEXt", b"Title\0map")
    return [
        ("no IEND", signature + ihdr + idat, "the file ends early"),
        ("cut in IDAT", (signature + ihdr + idat)[:50], "the file ends early"),
        ("a chunk type that is no name", signature + ihdr + png_chunk(b"a\0b1", b"") + idat + iend,
         "a[00]b[31]: invalid chunk type"),
        ("IHDR twice", signature + ihdr + ihdr + idat + iend, "IHDR: out of place"),
        ("IHDR of 12 bytes", signature + png_chunk(b"IHDR", ihdr[8:20]) + idat + iend, "IHDR: invalid"),
        ("interlace method 2", signature + ihdr_of(5, 3, 8, 2, 2) + idat + iend, "Invalid IHDR data"),
        ("bit depth 3", signature + ihdr_of(5, 3, 3, 0) + idat + iend, "Invalid IHDR data"),
        ("16-bit palette", signature + ihdr_of(5, 3, 16, 3) + plte + idat + iend, "Invalid IHDR data"),
        ("no width", signature + ihdr_of(0, 3, 8, 2) + idat + iend, "Invalid IHDR data"),
        ("IEND with data", signature + ihdr + idat + png_chunk(b"IEND", b"x"), "IEND: invalid"),
        ("IEND with a bad CRC", signature + ihdr + idat + crc_broken(iend), "IEND: CRC error"),
        ("no IDAT", signature + ihdr + iend, "IEND: out of place"),
        ("too few scanlines", signature + ihdr + png_chunk(b"IDAT", zlib.compress(raw[:-3])) + iend,
         "Not enough image data"),
        ("too many scanlines", signature + ihdr + png_chunk(b"IDAT", zlib.compress(raw + bytes(16))) + iend,
         "IDAT: Too much image data"),
        ("bytes after the compressed data", signature + ihdr + png_chunk(b"IDAT", zlib.compress(raw) + b"\1\2") +
         iend, "IDAT: Extra compressed data"),
        ("a palette picture without PLTE", p_ihdr + p_idat + p_iend, "IDAT: Missing PLTE before IDAT"),
        ("PLTE twice", p_ihdr + plte + plte + p_idat + p_iend, "PLTE: duplicate"),
        ("PLTE of 4 bytes", p_ihdr + png_chunk(b"PLTE", b"\1\2\3\4") + p_idat + p_iend, "PLTE: invalid"),
        ("PLTE of no entries", p_ihdr + png_chunk(b"PLTE", b"") + p_idat + p_iend, "Invalid palette"),
        ("PLTE in a grey picture", png([[(1,)]], palette=[(1, 2, 3)]), "PLTE: ignored in grayscale PNG"),
        ("an index beyond the palette", png([[(0,), (1,)], [(3,), (2,)]], depth=2, colour_type=3,
                                            palette=[(0, 0, 0), (255, 255, 255)]),
         "pixel (0, 1) has palette index 3, beyond the 2 entries"),
        ("an index beyond the palette, interlaced", png([[(1,)] * 3, [(1,), (0,), (2,)]], colour_type=3,
                                                        palette=[(0, 0, 0), (255, 255, 255)], interlace=True),
         "pixel (2, 1) has palette index 2, beyond the 2 entries"),
        ("tRNS before PLTE", p_ihdr + png_chunk(b"tRNS", b"\0") + plte + p_idat + p_iend, "tRNS: out of place"),
        ("tRNS twice", png(rgb, trns=bytes(6))[:33] + png_chunk(b"tRNS", bytes(6)) + png(rgb, trns=bytes(6))[33:],
         "tRNS: duplicate"),
        ("tRNS longer than the palette", png([[(0,)]], colour_type=3, palette=[(1, 2, 3)], trns=b"\0\0"),
         "tRNS: invalid"),
        ("tRNS of no entries", png([[(0,)]], colour_type=3, palette=[(1, 2, 3)], trns=b""), "tRNS: invalid"),
        ("grey tRNS of 3 bytes", png([[(1,)]], trns=b"\0\1\2"), "tRNS: invalid"),
        ("RGB tRNS of 2 bytes", png([[(1, 2, 3)]], trns=b"\0\1"), "tRNS: invalid"),
        ("tRNS with an alpha channel", png([[(1, 2, 3, 4)]], trns=bytes(6)), "tRNS: invalid with alpha channel"),
        ("an unknown critical chunk", signature + ihdr + png_chunk(b"ABCD", b"x") + idat + iend,
         "ABCD: unhandled critical chunk"),
        # Read all the same:
        ("an ancillary chunk with a bad CRC", signature + ihdr + crc_broken(text) + idat + iend, None),
        ("a tRNS with a bad CRC", signature + ihdr + crc_broken(png_chunk(b"tRNS", b"\0\0\0\0\0\0")) + idat + iend,
         None),
        ("unknown ancillary chunks, before IHDR too", signature + text + ihdr + png_chunk(b"abCd", b"x") + idat +
         iend, None),
        ("colour chunks of any content", signature + ihdr + png_chunk(b"gAMA", bytes(4)) +
         png_chunk(b"sRGB", b"\7") + png_chunk(b"iCCP", b"x\0\0junk") + png_chunk(b"cHRM", b"") + idat + iend, None),
        ("tRNS and PLTE after the image data", signature + ihdr + idat + png_chunk(b"tRNS", bytes(6)) +
         png_chunk(b"PLTE", b"\1\2\3") + iend, None),
        ("IDAT after the compressed data ended", signature + ihdr + idat + text + png_chunk(b"IDAT", b"\1\2") + iend,
         None),
        ("bytes after IEND", signature + ihdr + idat + iend + b"junk", None),
        ("a suggested palette in an RGB picture", signature + ihdr + png_chunk(b"PLTE", b"\1\2\3") + idat + iend, None),
    ]
