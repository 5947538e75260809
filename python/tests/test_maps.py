"""Maps of every kind: BMP files, PNG files, Pillow images and NumPy arrays
give the results the same map gives as BMP bytes."""

import os
import pathlib
import random
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import warnings

import gridseek
from support import (HAVE_NUMPY, HAVE_PIL, Runs, bmp24, bmp24_rows, bmp_from_text, map_path, needs_numpy, needs_pil,
                     odd_pngs, pixels_from_text, png, read_map)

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
    def test_odd_pngs(self):
        # Damaged files are refused with the reader's complaint; tolerated oddities read as the plain file.
        with tempfile.TemporaryDirectory() as tmp:
            name = os.path.join(tmp, "odd.png")
            for what, data, complaint in odd_pngs():
                with open(name, "wb") as f:
                    f.write(data)
                with self.subTest(what=what):
                    if complaint is None:
                        self.assertEqual(gridseek.to_bmp(name)[:2], b"BM")
                    else:
                        with self.assertRaisesRegex(ValueError, "^" + re.escape(
                                f"{name}: cannot decode the PNG: {complaint}") + "$"):
                            gridseek.to_bmp(name)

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
        # (r, g, b, alpha) -> the map's pixel: round(c * alpha / 255) for each channel c.
        table = [
            ((255, 255, 255, 255), (255, 255, 255)),  # opaque white stays white: passable
            ((255, 255, 255, 254), (254, 254, 254)),  # below alpha 255 white is grey: a wall, not ore
            ((255, 255, 255, 1), (1, 1, 1)),
            ((90, 200, 255, 0), (0, 0, 0)),  # fully transparent: black, ore
            ((128, 1, 200, 128), (64, 1, 100)),  # 64.25, 0.502, 100.39
            ((1, 2, 3, 255), (1, 2, 3)),  # opaque pixels keep their colour
        ]
        image = Image.new("RGBA", (len(table), 1))
        image.putdata([pixel for pixel, _ in table])
        _, _, (row,) = bmp24_rows(gridseek.to_bmp(image))
        self.assertEqual(row, [expected for _, expected in table])

    def test_every_value_under_every_alpha(self):
        # One pixel for each (value, alpha), against the formula in integers.
        rgba = Image.frombytes("RGBA", (256, 256), bytes(c for a in range(256) for v in range(256)
                                                         for c in (v, 255 - v, v // 2, a)))
        _, _, rows = bmp24_rows(gridseek.to_bmp(rgba))
        expected = [[tuple((c * a + 127) // 255 for c in (v, 255 - v, v // 2)) for v in range(256)]
                    for a in range(256)]
        self.assertEqual(rows, expected)

    def test_modes_with_alpha(self):
        # (mode, the image's pixels, the map's pixels)
        palette = [255, 255, 255, 200, 100, 0] + [0] * 762
        cases = [
            ("LA", [(255, 255), (255, 254), (200, 100), (9, 0)], [(255,) * 3, (254,) * 3, (78,) * 3, (0,) * 3]),
            ("RGBA", [(255, 255, 255, 255), (200, 100, 0, 100)], [(255,) * 3, (78, 39, 0)]),
            ("PA", [(0, 255), (1, 128), (0, 0)], [(255,) * 3, (100, 50, 0), (0,) * 3]),
            ("RGBa", [(255, 255, 255, 255), (0, 0, 0, 0)], [(255,) * 3, (0,) * 3]),
        ]
        for mode, pixels, expected in cases:
            with self.subTest(mode=mode):
                image = Image.new(mode, (len(pixels), 1))
                if mode == "PA":
                    image.putpalette(palette)
                image.putdata(pixels)
                _, _, (row,) = bmp24_rows(gridseek.to_bmp(image))
                self.assertEqual(row, expected)

    def test_transparency_keys(self):
        # An image's "transparency" (as Pillow reads a tRNS chunk): the pixels it names are transparent.
        cases = [
            ("L", [255, 7, 255], 7, [(255,) * 3, (0,) * 3, (255,) * 3]),
            ("RGB", [(255, 255, 255), (1, 2, 3), (1, 2, 4)], (1, 2, 3), [(255,) * 3, (0,) * 3, (1, 2, 4)]),
            ("1", [255, 0], 0, [(255,) * 3, (0,) * 3]),
            ("P", [0, 1, 2], b"\xff\x80", [(255,) * 3, (100, 50, 0), (1, 2, 3)]),
        ]
        for mode, pixels, key, expected in cases:
            with self.subTest(mode=mode):
                image = Image.new(mode, (len(pixels), 1))
                if mode == "P":
                    image.putpalette([255, 255, 255, 200, 100, 0, 1, 2, 3] + [0] * 759)
                image.putdata(pixels)
                image.info["transparency"] = key
                _, _, (row,) = bmp24_rows(gridseek.to_bmp(image))
                self.assertEqual(row, expected)

    def test_transparency_keys_beyond_eight_bits_are_refused(self):
        # Such a key comes from 16-bit samples, which a Pillow image no longer holds.
        for mode, key in (("RGB", (300, 0, 0)), ("L", 256)):
            with self.subTest(mode=mode):
                image = Image.new(mode, (1, 1))
                image.info["transparency"] = key
                with self.assertRaisesRegex(ValueError, re.escape(f"a mode {mode} image's transparent colour {key} "
                                                                  "is not of 8-bit samples; pass a 16-bit PNG by its "
                                                                  "file name")):
                    gridseek.to_bmp(image)

    def test_sixteen_bit_grey_keeps_the_high_byte(self):
        # Pillow's own conversion would clip these samples to 255; the map keeps v >> 8.
        samples = [0xFFFF, 0xFF00, 0x7F01, 0x7F02, 0x00FF, 0x0100]
        expected = [(v >> 8,) * 3 for v in samples]
        data = b"".join(struct.pack(">H", v) for v in samples)
        little_endian = b"".join(struct.pack("<H", v) for v in samples)
        for mode in ("I;16B", "I;16", "I"):
            with self.subTest(mode=mode):
                if mode == "I;16":
                    image = Image.frombytes(mode, (len(samples), 1), little_endian)
                else:
                    image = Image.frombytes("I;16B", (len(samples), 1), data)
                if mode == "I":
                    image = image.convert("I")
                    image.format = "PNG"  # as Pillow before 10 opens a 16-bit grey PNG
                _, _, (row,) = bmp24_rows(gridseek.to_bmp(image))
                self.assertEqual(row, expected)
        image = Image.frombytes("I;16B", (len(samples), 1), data)
        image.info["transparency"] = 0x7F01  # matched against the whole sample, not its high byte
        _, _, (row,) = bmp24_rows(gridseek.to_bmp(image))
        self.assertEqual(row, [(255,) * 3, (255,) * 3, (0,) * 3, (127,) * 3, (0,) * 3, (1,) * 3])

    def test_grey_levels_out_of_range_are_refused(self):
        for mode, values in (("I", [0, 256]), ("I", [-1, 255]), ("F", [0.0, 300.5])):
            with self.subTest(mode=mode, values=values):
                image = Image.new(mode, (2, 1))
                image.putdata(values)
                with self.assertRaisesRegex(ValueError, f"a mode {mode} image map holds grey levels 0 to 255"):
                    gridseek.to_bmp(image)

    def test_palette_transparency_is_composed_onto_black(self):
        image = Image.new("P", (2, 1))
        image.putpalette([255, 255, 255, 255, 255, 255] + [0] * 762)
        image.putdata([0, 1])
        image.info["transparency"] = 1
        _, _, (row,) = bmp24_rows(gridseek.to_bmp(image))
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

    def test_modes_pillow_converts_inexactly_or_not_at_all(self):
        # LAB: Pillow turns white into (254, 255, 254) and black into (1, 0, 1),
        # walls both: a warning says so, and a tolerance reads them.
        picture = Image.new("RGB", (3, 2), (255, 255, 255))
        picture.putpixel((1, 1), (0, 0, 0))
        lab = picture.convert("LAB")
        self.assertEqual(bmp24_rows(gridseek.to_bmp(lab))[2][1], [(254, 255, 254), (1, 0, 1), (254, 255, 254)])
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            level = gridseek.Map(lab)
            self.assertIsNone(gridseek.find_path(lab, (0, 0), (2, 0)))
        self.assertEqual([(w.category, w.filename) for w in caught], [(gridseek.MapWarning, __file__)] * 2)
        self.assertIn("mode LAB image, which Pillow converts to RGB inexactly", str(caught[0].message))
        self.assertEqual(level.notes, (str(caught[0].message),))
        self.assertIsNone(level.find_path((0, 0), (2, 0)))
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            read = gridseek.Map(lab, tolerance=1)
        self.assertEqual((read.find_path((0, 0), (2, 0)), read.get_pixel((1, 1)), read.notes),
                         ([(0, 0), (1, 0), (2, 0)], (0, 0, 0), ()))
        # I;16N: Pillow converts it to no other mode.
        with self.assertRaisesRegex(ValueError, "^a mode I;16N image cannot be read: Pillow converts mode I;16N"):
            gridseek.Map(Image.new("I;16N", (2, 1)))

    def test_premultiplied_modes_are_their_colours_composed(self):
        # RGBa and La store each colour multiplied by its alpha: as stored,
        # they are the colours composed onto black.
        straight = Image.new("RGBA", (4, 1))
        straight.putdata([(255, 255, 255, 255), (200, 100, 0, 100), (9, 9, 9, 0), (255, 255, 255, 254)])
        for mode, source in (("RGBa", straight), ("La", straight.convert("LA"))):
            with self.subTest(mode=mode):
                premultiplied = source.convert(mode)
                colours = premultiplied.split()[:-1]
                expected = [tuple(band.getpixel((x, 0)) for band in colours) * (3 // len(colours)) for x in range(4)]
                _, _, (row,) = bmp24_rows(gridseek.to_bmp(premultiplied))
                self.assertEqual(row, expected)
                self.assertEqual((row[0], row[2]), ((255, 255, 255), (0, 0, 0)))

    def test_empty_image_is_a_map_without_pixels(self):
        with self.assertRaisesRegex(ValueError, re.escape("start (2, 3) is outside the 0 x 0 map (it has no cells)")):
            gridseek.find_ore(Image.new("RGB", (0, 0)), (2, 3))
        for mode, size in (("RGBA", (0, 0)), ("LA", (0, 5)), ("I;16", (0, 0)), ("I;16B", (4, 0)), ("F", (0, 2))):
            with self.subTest(mode=mode, size=size):
                level = gridseek.Map(Image.new(mode, size))
                self.assertEqual((level.width, level.height, level.size), size + ((0, 0),))


def expected_png_map(pixels, depth, colour_type, palette=None, trns=None):
    """The map's rows of (r, g, b) for a PNG's samples, worked out by hand:
    samples expanded to RGBA as PNG defines them (tRNS matched against the
    stored samples, 16-bit samples then cut to their high byte), then each
    channel composed onto black, round(c * a / 255)."""
    top = (1 << depth) - 1

    def byte(v):
        return v >> 8 if depth == 16 else v * 255 // top

    key = None
    if trns is not None and colour_type in (0, 2):
        # Only the key's low bits of the file's depth count.
        key = tuple(v & top for v in struct.unpack(">" + "H" * (len(trns) // 2), trns))
    rows = []
    for row in pixels:
        out = []
        for px in row:
            if colour_type == 3:
                rgb, a = palette[px[0]], trns[px[0]] if trns is not None and px[0] < len(trns) else 255
            else:
                colour, alpha = (px[:-1], px[-1]) if colour_type in (4, 6) else (px, None)
                rgb = [byte(v) for v in (colour * 3 if len(colour) == 1 else colour)]
                a = byte(alpha) if alpha is not None else 0 if key is not None and tuple(colour) == key else 255
            out.append(tuple((c * a + 127) // 255 for c in rgb))
        rows.append(out)
    return rows


@needs_pil
class PngKinds(Runs):
    """PNG files of every colour type and depth against the map worked out by hand."""

    def test_every_kind_of_png(self):
        rnd = random.Random(7)

        def samples(width, height, channels, top):
            return [[tuple(rnd.randrange(top + 1) for _ in range(channels)) for _ in range(width)]
                    for _ in range(height)]

        # (what, pixels, depth, colour type, palette, tRNS)
        cases = []
        for depth in (1, 2, 4, 8, 16):
            top = (1 << depth) - 1
            grey = samples(9, 5, 1, top)
            cases.append((f"grey {depth}", grey, depth, 0, None, None))
            cases.append((f"grey {depth}, tRNS", grey, depth, 0, None, struct.pack(">H", grey[0][0][0])))
            if depth < 16:
                cases.append((f"grey {depth}, tRNS with high bits set", grey, depth, 0, None,
                              struct.pack(">H", (0xFFFF ^ top) | grey[1][2][0])))
            if depth <= 8:
                palette = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(top + 1)]
                indices = samples(9, 5, 1, top)
                cases.append((f"palette {depth}", indices, depth, 3, palette, None))
                cases.append((f"palette {depth}, tRNS", indices, depth, 3, palette, bytes((254, 0, 128))[:top + 1]))
            if depth >= 8:
                rgb = samples(9, 5, 3, top)
                cases.append((f"grey and alpha {depth}", samples(9, 5, 2, top), depth, 4, None, None))
                cases.append((f"RGB {depth}", rgb, depth, 2, None, None))
                cases.append((f"RGB {depth}, tRNS", rgb, depth, 2, None, struct.pack(">HHH", *rgb[1][1])))
                cases.append((f"RGBA {depth}", samples(9, 5, 4, top), depth, 6, None, None))
        # Bits of a key above the file's depth are ignored.
        cases.append(("grey 8, tRNS beyond 8 bits", [[(44,), (0,), (255,)]], 8, 0, None, struct.pack(">H", 300)))
        cases.append(("RGB 8, tRNS beyond 8 bits", [[(44, 0, 0), (0, 0, 0)]], 8, 2, None,
                      struct.pack(">HHH", 300, 0, 0)))
        # A tRNS key matches whole 16-bit samples: the same high bytes with other low bytes stay opaque.
        near = [[(0x1234, 0x5678, 0x9ABC), (0x1235, 0x5678, 0x9ABC), (0x1234, 0x5679, 0x9ABC),
                 (0x1234, 0x5678, 0x9ABD), (0xFFFF, 0xFFFF, 0xFFFF)]]
        cases.append(("RGB 16, tRNS, near misses", near, 16, 2, None, struct.pack(">HHH", 0x1234, 0x5678, 0x9ABC)))
        cases.append(("grey 16, tRNS, near misses", [[(0x1234,), (0x1235,), (0x1334,), (0xFFFF,)]], 16, 0, None,
                      struct.pack(">H", 0x1234)))
        for what, pixels, depth, colour_type, palette, trns in cases:
            with self.subTest(what=what):
                path = self.write("map.png", png(pixels, depth=depth, colour_type=colour_type, palette=palette,
                                                 trns=trns))
                _, _, rows = bmp24_rows(gridseek.to_bmp(path))
                self.assertEqual(rows, expected_png_map(pixels, depth, colour_type, palette, trns))
        # Interlaced files, the 16-bit RGB with a tRNS key too.
        rgb16 = samples(11, 9, 3, 65535)
        rgb16[3][4] = rgb16[0][0]
        trns = struct.pack(">HHH", *rgb16[0][0])
        for what, pixels, depth, colour_type, key in (("RGBA 8", samples(11, 9, 4, 255), 8, 6, None),
                                                      ("RGB 16, tRNS", rgb16, 16, 2, trns)):
            with self.subTest(what=what + ", interlaced"):
                path = self.write("map.png", png(pixels, depth=depth, colour_type=colour_type, trns=key,
                                                 interlace=True))
                _, _, rows = bmp24_rows(gridseek.to_bmp(path))
                self.assertEqual(rows, expected_png_map(pixels, depth, colour_type, None, key))

    def test_colour_chunks_are_ignored(self):
        # gAMA and sRGB chunks change nothing: samples are taken as stored.
        pixels = [[(v, 255 - v, v // 3, a) for v in range(0, 256, 15)] for a in (0, 100, 254, 255)]
        plain = gridseek.to_bmp(self.write("plain.png", png(pixels)))
        for gamma, srgb in ((1.0, False), (0.45455, False), (2.2, False), (0.3, True), (None, True)):
            with self.subTest(gamma=gamma, srgb=srgb):
                self.assertEqual(gridseek.to_bmp(self.write("map.png", png(pixels, gamma=gamma, srgb=srgb))), plain)

    def test_a_sixteen_bit_png_gives_the_results_of_its_high_bytes(self):
        for rows, start, goal, ore in TABLE:
            pixels = [[tuple(v * 257 for v in px) for px in row] for row in pixels_from_text(rows)]
            with self.subTest(rows=rows):
                path = self.write("deep.png", png(pixels, depth=16))
                self.assertEqual(gridseek.to_bmp(path), bmp_from_text(rows))
                self.assertEqual(results(path, start, goal, ore), results(bmp_from_text(rows), start, goal, ore))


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
        _, _, (row,) = bmp24_rows(gridseek.to_bmp(rgba))
        self.assertEqual(row[0], (255, 255, 255))
        self.assertEqual(row[1], (0, 0, 0))
        self.assertNotIn(row[2], ((255, 255, 255), (0, 0, 0)))

    def test_empty_array_is_a_map_without_pixels(self):
        with self.assertRaisesRegex(ValueError, re.escape("start (1, 1) is outside the 4 x 0 map (it has no cells)")):
            gridseek.find_ore(np.zeros((0, 4), dtype=bool), (1, 1))
        for shape in ((0, 3, 4), (2, 0, 4), (0, 0, 3), (0, 5)):
            with self.subTest(shape=shape):
                level = gridseek.Map(np.zeros(shape, dtype=np.uint8))
                self.assertEqual((level.width, level.height, level.size), (shape[1], shape[0], (0, 0)))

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
