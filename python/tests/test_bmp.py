"""The package's BMP writer, byte for byte: the one that images, arrays, PNG
files, the tests, the benchmark and the project's scripts write 24-bit
maps with."""

import struct
import unittest

import gridseek
from gridseek._bmp import MAX_SIDE, NO_PIXELS_PAD, bmp24, bmp24_header, bmp24_of_pixels
from support import bmp24_rows


def header(width, height, pixel_bytes):
    """The 54 header bytes written out field by field."""
    return (b"BM" + struct.pack("<I", 54 + pixel_bytes) + bytes(4) + struct.pack("<I", 54) +
            struct.pack("<I", 40) + struct.pack("<i", width) + struct.pack("<i", height) +
            struct.pack("<H", 1) + struct.pack("<H", 24) + bytes(4) + struct.pack("<I", pixel_bytes) +
            struct.pack("<i", 2835) * 2 + bytes(8))


WHITE, BLACK, RED, GREY = (255, 255, 255), (0, 0, 0), (255, 0, 0), (128, 128, 128)

# (what, rows of pixels, top row first; the pixel area as it must be written)
CASES = [
    ("one white pixel", [[WHITE]], b"\xff\xff\xff\0"),
    ("red is stored blue, green, red", [[RED]], b"\0\0\xff\0"),
    ("two rows, the bottom one first", [[WHITE], [BLACK]], b"\0\0\0\0" + b"\xff\xff\xff\0"),
    ("a row of 4 pixels needs no padding", [[RED, GREY, BLACK, WHITE]],
     b"\0\0\xff" + b"\x80\x80\x80" + b"\0\0\0" + b"\xff\xff\xff"),
    ("rows of 3 pixels, padded to 12 bytes", [[WHITE, RED, BLACK], [(1, 2, 3), (4, 5, 6), (7, 8, 9)]],
     b"\3\2\1\6\5\4\x09\x08\x07" + b"\0\0\0" + b"\xff\xff\xff\0\0\xff\0\0\0" + b"\0\0\0"),
]


class Writer(unittest.TestCase):
    def test_every_byte(self):
        for what, pixels, area in CASES:
            with self.subTest(what=what):
                width, height = len(pixels[0]), len(pixels)
                expected = header(width, height, len(area)) + area
                rgb = bytes(v for row in pixels for px in row for v in px)
                self.assertEqual(bmp24_of_pixels(pixels), expected)
                for given in (rgb, bytearray(rgb), memoryview(rgb)):
                    self.assertEqual(bmp24(width, height, given), expected)
                self.assertEqual(bmp24_header(width, height), expected[:54])
                self.assertEqual(bmp24_rows(expected), (width, height, pixels))

    def test_the_library_reads_what_it_writes(self):
        for what, pixels, _ in CASES:
            with self.subTest(what=what):
                level = gridseek.Map(bmp24_of_pixels(pixels))
                self.assertEqual((level.size, level.bits_per_pixel, level.notes),
                                 ((len(pixels[0]), len(pixels)), 24, ()))

    def test_a_picture_without_pixels_gets_a_small_pixel_area(self):
        for width, height in ((0, 0), (3, 0), (0, 5)):
            with self.subTest(size=(width, height)):
                data = bmp24(width, height, b"")
                self.assertEqual(data, header(width, height, 0)[:2] + struct.pack("<I", 54 + NO_PIXELS_PAD) +
                                 header(width, height, 0)[6:] + bytes(NO_PIXELS_PAD))
                level = gridseek.Map(data)
                self.assertEqual((level.width, level.height, level.size), (width, height, (0, 0)))

    def test_sizes_beyond_the_header_fields_are_zero(self):
        # bfSize and biSizeImage are 32-bit: a larger file says 0 (unknown) there.
        data = bmp24_header(MAX_SIDE, 2)
        self.assertEqual(struct.unpack_from("<I", data, 2) + struct.unpack_from("<I", data, 34), (0, 0))
        self.assertEqual(struct.unpack_from("<ii", data, 18), (MAX_SIDE, 2))

    def test_bad_input_is_a_value_error(self):
        cases = [
            ("too few bytes", lambda: bmp24(2, 2, bytes(11)), "a 2 x 2 picture has 12 bytes of RGB, not 11"),
            ("too many bytes", lambda: bmp24(1, 1, bytes(4)), "a 1 x 1 picture has 3 bytes of RGB, not 4"),
            ("a negative side", lambda: bmp24(-1, 1, b""), "0 to 2147483647 pixels on a side, not -1 x 1"),
            ("a side too long", lambda: bmp24_header(1, MAX_SIDE + 1), "not 1 x 2147483648"),
            ("rows of two lengths", lambda: bmp24_of_pixels([[WHITE, WHITE], [WHITE]]),
             "every row of the picture must have as many pixels as the first"),
        ]
        for what, call, message in cases:
            with self.subTest(what=what):
                with self.assertRaisesRegex(ValueError, message):
                    call()


if __name__ == "__main__":
    unittest.main()
