"""Maps of every kind: BMP files, PNG files, Pillow images and NumPy arrays
give the results the same map gives as BMP bytes."""

import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest

import gridseek
from support import (HAVE_NUMPY, HAVE_PIL, bmp24, bmp_from_text, map_path, needs_numpy, needs_pil, pixels_from_text,
                     png, read_map)

if HAVE_PIL:
    from PIL import Image
if HAVE_NUMPY:
    import numpy as np

# Maps with a path and an ore to find, as text: '.' white, '#' black, 'g' grey.
ROOMS = [
    "..........",
    ".gggg.###.",
    ".g..g...#.",
    ".g..ggg.#.",
    "......g...",
]
# (map rows, path start, path goal, ore start)
TABLE = [
    (ROOMS, (0, 0), (9, 4), (2, 2)),
    (["...", ".#.", "..."], (0, 0), (2, 2), (0, 0)),
    (["ggggggg", "g....#g", "ggggggg"], (1, 1), (4, 1), (1, 1)),
    (["..#..", "..#..", "..#.."], (0, 0), (4, 0), (1, 1)),
    (["."], (0, 0), (0, 0), (0, 0)),
    ([".#" * 7 + ".", "#." * 7 + "#"], (0, 0), (14, 0), (0, 0)),  # odd width: row padding
]


def results(map_, path_start, goal, ore_start):
    return gridseek.find_path(map_, path_start, goal), gridseek.find_ore(map_, ore_start)


def rgb_array(rows):
    return np.array(pixels_from_text(rows), dtype=np.uint8).reshape(len(rows), len(rows[0]), 3)


def bmp_rows(bmp):
    """(width, height, rows of (r, g, b)) of a 24-bit BMP."""
    width, height = struct.unpack_from("<ii", bmp, 18)
    row_size = (24 * width + 31) // 32 * 4
    rows = []
    for y in range(height):
        at = 54 + (height - 1 - y) * row_size
        rows.append([(bmp[at + 3 * x + 2], bmp[at + 3 * x + 1], bmp[at + 3 * x]) for x in range(width)])
    return width, height, rows


class Files(unittest.TestCase):
    def test_bmp_file_by_str_and_path_gives_the_bytes_results(self):
        name = map_path("maze.bmp")
        expected = results(read_map("maze.bmp"), (1, 1), (39, 29), (1, 1))
        for given in (name, pathlib.Path(name)):
            with self.subTest(kind=type(given).__name__):
                self.assertEqual(results(given, (1, 1), (39, 29), (1, 1)), expected)

    def test_bmp_file_is_handed_over_as_it_is(self):
        self.assertEqual(gridseek.to_bmp(map_path("cave.bmp")), read_map("cave.bmp"))

    def test_bmp_that_does_not_decode_is_a_map_error_naming_the_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            name = os.path.join(tmp, "short.bmp")
            with open(name, "wb") as f:
                f.write(b"BM too short")
            with self.assertRaisesRegex(gridseek.MapError, "^" + re.escape(
                    f"{name}: the map is not a BMP file the library reads: it is only 12 bytes long "
                    "(a BMP file needs at least 54)") + "$"):
                gridseek.find_ore(name, (3, 4))

    def test_file_that_is_not_a_map_is_a_value_error(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, data in (("a.txt", b"hello"), ("empty.bmp", b""), ("a.jpg", b"\xff\xd8\xff\xe0")):
                path = os.path.join(tmp, name)
                with open(path, "wb") as f:
                    f.write(data)
                with self.subTest(name=name):
                    with self.assertRaisesRegex(ValueError, "not a map image \\(neither a BMP nor a PNG file\\)"):
                        gridseek.find_path(path, (0, 0), (1, 0))

    def test_missing_file_is_an_oserror(self):
        with self.assertRaises(FileNotFoundError):
            gridseek.find_path("/no/such/map.bmp", (0, 0), (1, 0))

    @needs_pil
    def test_png_file_gives_the_bmp_results(self):
        with tempfile.TemporaryDirectory() as tmp:
            for rows, start, goal, ore in TABLE:
                name = os.path.join(tmp, "map.png")
                with open(name, "wb") as f:
                    f.write(png(pixels_from_text(rows)))
                with self.subTest(rows=rows):
                    self.assertEqual(gridseek.to_bmp(name), bmp_from_text(rows))
                    self.assertEqual(results(name, start, goal, ore), results(bmp_from_text(rows), start, goal, ore))

    @needs_pil
    def test_broken_png_is_a_value_error(self):
        whole = png(pixels_from_text(ROOMS))
        with tempfile.TemporaryDirectory() as tmp:
            for what, data in (("cut short", whole[:60]), ("bad IDAT", whole[:41] + b"\0" * 20 + whole[61:])):
                name = os.path.join(tmp, "broken.png")
                with open(name, "wb") as f:
                    f.write(data)
                with self.subTest(what=what):
                    with self.assertRaisesRegex(ValueError, "cannot decode the PNG"):
                        gridseek.find_path(name, (0, 0), (1, 0))

    @needs_pil
    def test_png_of_16_bit_channels_is_refused_with_a_way_out(self):
        with tempfile.TemporaryDirectory() as tmp:
            name = os.path.join(tmp, "deep.png")
            with open(name, "wb") as f:
                f.write(png([[(65535, 65535, 65535)]], depth=16))
            with self.assertRaisesRegex(ValueError, "16 bits per channel are not supported"):
                gridseek.find_path(name, (0, 0), (0, 0))

    @needs_pil
    def test_png_bytes_are_bytes_not_a_file(self):
        # Bytes are always a BMP image; a PNG's bytes are not one, and the error says how to pass a PNG.
        with self.assertRaisesRegex(gridseek.MapError, re.escape(
                "the map is not a BMP file the library reads: it is a PNG picture, not a BMP file (convert it to "
                "BMP first); bytes are read as a BMP file: pass a PNG by its file name, or as a Pillow image")):
            gridseek.find_path(png(pixels_from_text(["..."])), (0, 0), (2, 0))


@needs_pil
class PillowImages(unittest.TestCase):
    def image(self, rows):
        return Image.frombytes("RGB", (len(rows[0]), len(rows)),
                               bytes(v for row in pixels_from_text(rows) for px in row for v in px))

    def test_rgb_image_becomes_the_same_bmp_bytes(self):
        for rows, *_ in TABLE:
            with self.subTest(rows=rows):
                self.assertEqual(gridseek.to_bmp(self.image(rows)), bmp_from_text(rows))

    def test_every_mode_gives_the_bmp_results(self):
        # White, black and grey survive every mode's conversion to RGB.
        for rows, start, goal, ore in TABLE:
            expected = results(bmp_from_text(rows), start, goal, ore)
            rgb = self.image(rows)
            for mode in ("RGB", "RGBA", "L", "P", "LA", "RGBX", "CMYK", "I", "F", "PA"):
                converted = rgb.convert(mode) if mode != "PA" else rgb.convert("P").convert("PA")
                with self.subTest(rows=rows, mode=mode):
                    self.assertEqual(results(converted, start, goal, ore), expected)

    def test_one_bit_image_is_black_and_white(self):
        rows = ["..#", "#.."]
        mask = self.image(rows).convert("1")
        self.assertEqual(gridseek.to_bmp(mask), bmp_from_text(rows))

    def test_transparency_is_composed_onto_black(self):
        image = Image.new("RGBA", (4, 1))
        image.putdata([(255, 255, 255, 255), (255, 255, 255, 254), (255, 255, 255, 253), (90, 200, 255, 0)])
        _, _, (row,) = bmp_rows(gridseek.to_bmp(image))
        # Opaque white stays white; at 254 it still rounds back to white; a transparent pixel is black.
        self.assertEqual(row[0], (255, 255, 255))
        self.assertEqual(row[1], (255, 255, 255))
        self.assertEqual(row[2], (254, 254, 254))
        self.assertEqual(row[3], (0, 0, 0))

    def test_palette_transparency_is_composed_onto_black(self):
        image = Image.new("P", (2, 1))
        image.putpalette([255, 255, 255, 255, 255, 255] + [0] * 762)
        image.putdata([0, 1])
        image.info["transparency"] = 1
        _, _, (row,) = bmp_rows(gridseek.to_bmp(image))
        self.assertEqual(row, [(255, 255, 255), (0, 0, 0)])

    def test_pillow_and_array_composition_agree(self):
        if not HAVE_NUMPY:
            self.skipTest("NumPy is not installed")
        values = np.arange(256, dtype=np.uint8)
        rgba = np.zeros((256, 256, 4), dtype=np.uint8)
        rgba[:, :, 0] = values[None, :]
        rgba[:, :, 1] = 255 - values[None, :]
        rgba[:, :, 2] = values[None, :] // 2
        rgba[:, :, 3] = values[:, None]
        self.assertEqual(gridseek.to_bmp(Image.fromarray(rgba, "RGBA")), gridseek.to_bmp(rgba))

    def test_empty_image_is_a_map_without_pixels(self):
        with self.assertRaisesRegex(ValueError, re.escape("start (2, 3) is outside the 0 x 0 map (it has no cells)")):
            gridseek.find_ore(Image.new("RGB", (0, 0)), (2, 3))


@needs_numpy
class NumpyArrays(unittest.TestCase):
    def test_rgb_array_becomes_the_same_bmp_bytes(self):
        for rows, *_ in TABLE:
            with self.subTest(rows=rows):
                self.assertEqual(gridseek.to_bmp(rgb_array(rows)), bmp_from_text(rows))

    def test_every_kind_of_array_gives_the_bmp_results(self):
        for rows, start, goal, ore in TABLE:
            rgb = rgb_array(rows)
            # Masks know white and black only: grey turns black, so their
            # reference is the map with grey painted black. A uint8 array
            # holds grey levels: 255 white, 0 black, 7 a grey.
            black_white = [row.replace("g", "#") for row in rows]
            grey_black = [row.replace("g", "#").replace(".", "g") for row in rows]
            white = (rgb == 255).all(axis=2)
            kinds = {
                "rgb": (rgb, rows),
                "rgba": (np.concatenate([rgb, np.full(rgb.shape[:2] + (1,), 255, np.uint8)], axis=2), rows),
                "rgb, not contiguous": (np.asfortranarray(rgb), rows),
                "rgb, a view": (np.pad(rgb, ((1, 1), (2, 2), (0, 0)))[1:-1, 2:-2], rows),
                "bool mask": (white, black_white),
                "uint8 grey levels 255 and 0": (white.astype(np.uint8) * 255, black_white),
                "uint8 grey levels 7 and 0": (white.astype(np.uint8) * 7, grey_black),
                "uint8 grey levels of the map": (rgb[:, :, 0].copy(), rows),
            }
            for kind, (array, reference) in kinds.items():
                with self.subTest(rows=rows, kind=kind):
                    self.assertEqual(results(array, start, goal, ore),
                                     results(bmp_from_text(reference), start, goal, ore))

    def test_mask_is_white_where_true_and_black_elsewhere(self):
        mask = np.array([[True, False, True]])
        self.assertEqual(gridseek.to_bmp(mask), bmp_from_text([".#."]))

    def test_wrong_shape_is_a_value_error(self):
        for shape in ((5,), (2, 3, 2), (2, 3, 5), (2, 2, 3, 1)):
            with self.subTest(shape=shape):
                with self.assertRaisesRegex(ValueError, "must be H x W \\(a mask or grey levels\\), H x W x 3 "
                                                        "\\(RGB\\) or H x W x 4 \\(RGBA\\), not of shape"):
                    gridseek.find_path(np.zeros(shape, dtype=np.uint8), (0, 0), (1, 0))

    def test_wrong_dtype_is_a_type_error(self):
        cases = [(np.zeros((2, 2, 3), dtype=np.float64), "must be uint8, not float64"),
                 (np.zeros((2, 2, 4), dtype=np.uint16), "must be uint8, not uint16"),
                 (np.zeros((2, 2), dtype=np.int32), "must be bool or uint8, not int32")]
        for array, message in cases:
            with self.subTest(dtype=array.dtype):
                with self.assertRaisesRegex(TypeError, message):
                    gridseek.find_ore(array, (0, 0))

    def test_transparent_pixels_turn_black(self):
        rgba = np.zeros((1, 3, 4), dtype=np.uint8)
        rgba[0, :, :3] = 255
        rgba[0, :, 3] = (255, 0, 100)
        _, _, (row,) = bmp_rows(gridseek.to_bmp(rgba))
        self.assertEqual(row[0], (255, 255, 255))
        self.assertEqual(row[1], (0, 0, 0))
        self.assertNotIn(row[2], ((255, 255, 255), (0, 0, 0)))

    def test_empty_array_is_a_map_without_pixels(self):
        with self.assertRaisesRegex(ValueError, re.escape("start (1, 1) is outside the 4 x 0 map (it has no cells)")):
            gridseek.find_ore(np.zeros((0, 4), dtype=bool), (1, 1))

    def test_numpy_integers_are_coordinates(self):
        mask = np.ones((1, 3), dtype=bool)
        start = np.array([0, 0])
        self.assertEqual(gridseek.find_path(mask, start, (np.int64(2), np.int32(0))), [(0, 0), (1, 0), (2, 0)])


class OptionalImports(unittest.TestCase):
    def run_python(self, code):
        return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)

    def test_bytes_and_bmp_files_import_neither_pillow_nor_numpy(self):
        code = ("import sys, gridseek\n"
                f"gridseek.find_path({bmp_from_text(['..'])!r}, (0, 0), (1, 0))\n"
                f"gridseek.find_ore({map_path('cave.bmp')!r}, (6, 16))\n"
                "print(sorted(m for m in ('PIL', 'PIL.Image', 'numpy') if m in sys.modules))\n")
        out = self.run_python(code)
        self.assertEqual((out.returncode, out.stdout.strip()), (0, "[]"), out.stderr)

    def test_png_without_pillow_says_what_to_install(self):
        with tempfile.TemporaryDirectory() as tmp:
            name = os.path.join(tmp, "map.png")
            with open(name, "wb") as f:
                f.write(png(pixels_from_text([".."])))
            code = ("import sys; sys.modules['PIL'] = None\n"  # as if Pillow were not installed
                    "import gridseek\n"
                    "try:\n"
                    f"    gridseek.find_path({name!r}, (0, 0), (1, 0))\n"
                    "except ImportError as e:\n"
                    "    print(e)\n")
            out = self.run_python(code)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertIn("reading a PNG map needs Pillow", out.stdout)
            self.assertIn("apt install python3-pil", out.stdout)
            self.assertIn("pip install Pillow", out.stdout)


if __name__ == "__main__":
    unittest.main()
