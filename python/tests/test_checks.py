"""What the package says about bad input, one table per concern: maps the
library does not read, cells off the map, exact coordinates on large maps,
the one passability rule, maps without cells, what a cell is, gridseek.Map,
and the package's public surface."""

import os
import re
import struct
import tempfile
import unittest
import warnings

import gridseek
from support import HAVE_NUMPY, HAVE_PIL, bmp8, bmp24, bmp_from_text, needs_numpy, needs_pil, pixels_from_text, png

if HAVE_PIL:
    from PIL import Image
if HAVE_NUMPY:
    import numpy as np

NOT_READ = "the map is not a BMP file the library reads: "


def patched(data, **fields):
    """A copy of a BMP with 40-byte header fields replaced: name=(offset, format, value)."""
    out = bytearray(data)
    for offset, fmt, value in fields.values():
        struct.pack_into(fmt, out, offset, value)
    return bytes(out)


SMALL = bmp_from_text(["....", "....", "...."])  # 90 bytes: 54 of headers, 3 rows of 12

# (what, bytes, the library's reason)
NOT_MAPS = [
    ("empty bytes", b"", "it is empty"),
    ("text", b"hello", "it is only 5 bytes long (a BMP file needs at least 54)"),
    ("a long text", b"hello, this is not a map at all, but it is long enough" * 2, 'it does not start with "BM"'),
    ("a cut-off BMP", SMALL[:70], "it is cut off: its header says 90 bytes (bfSize), but only 70 are there"),
    ("BM and nothing else", b"BM", "it is only 2 bytes long (a BMP file needs at least 54)"),
    ("a JPEG", b"\xff\xd8\xff\xe0" + bytes(60), "it is a JPEG picture, not a BMP file (convert it to BMP first)"),
    ("a 124-byte info header", patched(SMALL, size=(14, "<I", 124)),
     "its info header is 124 bytes (only 40 and 12 are supported)"),
    ("2 bits per pixel", patched(SMALL, bits=(28, "<H", 2)), "it has 2 bits per pixel (supported: 1, 4, 8, 16, 24, 32)"),
    ("run-length compressed", patched(SMALL, compression=(30, "<I", 1)),
     "it is compressed (biCompression 1; only 0 is supported)"),
    ("a colour table beyond the file", bmp8(2, 2, [(255, 255, 255)] * 2, [[0, 0], [0, 1]], {46: ("<I", 1000)}),
     "its colour table (1000 entries) does not fit in the file"),
    ("bfOffBits beyond the file", patched(SMALL, offset=(10, "<I", 5000)), "its bfOffBits (5000) leaves no pixel bytes"),
]


def search_calls(map_):
    """Every way a map reaches a search, by name."""
    return {
        "find_path": lambda: gridseek.find_path(map_, (0, 0), (1, 0)),
        "find_ore": lambda: gridseek.find_ore(map_, (0, 0)),
        "Map": lambda: gridseek.Map(map_),
        "Library.find_path": lambda: gridseek.Library().find_path(map_, (0, 0), (1, 0)),
        "Library.ore_record": lambda: gridseek.Library().ore_record(map_, (0, 0)),
    }


class MapsTheLibraryDoesNotRead(unittest.TestCase):
    def test_every_way_in_raises_map_error_with_the_librarys_reason(self):
        for what, data, reason in NOT_MAPS:
            for kind, given in (("bytes", data), ("bytearray", bytearray(data)), ("memoryview", memoryview(data))):
                for call_name, call in search_calls(given).items():
                    with self.subTest(what=what, kind=kind, call=call_name):
                        with self.assertRaises(gridseek.MapError) as raised:
                            call()
                        self.assertEqual(str(raised.exception), NOT_READ + reason)
                        self.assertIsInstance(raised.exception, ValueError)

    def test_files_name_themselves(self):
        with tempfile.TemporaryDirectory() as tmp:
            for what, data, reason in NOT_MAPS:
                name = os.path.join(tmp, "map.bmp")
                with open(name, "wb") as f:
                    f.write(data)
                prefix = ": " + NOT_READ if data.startswith(b"BM") else \
                    ": not a map image (neither a BMP nor a PNG file): "
                for call_name, call in search_calls(name).items():
                    with self.subTest(what=what, call=call_name):
                        with self.assertRaises(gridseek.MapError) as raised:
                            call()
                        self.assertEqual(str(raised.exception), name + prefix + reason)

    @needs_pil
    def test_png_bytes_say_how_to_pass_a_png(self):
        data = png(pixels_from_text(["..."]))
        with self.assertRaises(gridseek.MapError) as raised:
            gridseek.find_path(data, (0, 0), (2, 0))
        self.assertEqual(str(raised.exception), NOT_READ + "it is a PNG picture, not a BMP file (convert it to BMP "
                         "first); bytes are read as a BMP file: pass a PNG by its file name, or as a Pillow image")
        with tempfile.TemporaryDirectory() as tmp:  # the same bytes as a file are a map
            name = os.path.join(tmp, "map.png")
            with open(name, "wb") as f:
                f.write(data)
            self.assertEqual(gridseek.find_path(name, (0, 0), (2, 0)), [(0, 0), (1, 0), (2, 0)])

    def test_a_wrong_cell_is_reported_before_the_map_is_looked_at(self):
        with self.assertRaisesRegex(TypeError, "start must be an \\(x, y\\) pair of ints, not dict"):
            gridseek.find_path(b"", {0: 1, 1: 2}, (0, 0))


# (map rows, call, cells, the message)
OFF_THE_MAP = [
    (["..."], "path", ((-1, -1), (0, 0)), "start (-1, -1) is outside the 3 x 1 map (x from 0 to 2, y from 0 to 0)"),
    (["..."], "path", ((0, 0), (3, 0)), "goal (3, 0) is outside the 3 x 1 map (x from 0 to 2, y from 0 to 0)"),
    (["..."], "path", ((0, 0), (0, -1)), "goal (0, -1) is outside the 3 x 1 map (x from 0 to 2, y from 0 to 0)"),
    (["...", "..."], "path", ((0, 2), (0, 0)), "start (0, 2) is outside the 3 x 2 map (x from 0 to 2, y from 0 to 1)"),
    (["..."], "ore", ((-5, -5),), "start (-5, -5) is outside the 3 x 1 map (x from 0 to 2, y from 0 to 0)"),
    (["..."], "ore", ((2147483647, 0),), "start (2147483647, 0) is outside the 3 x 1 map (x from 0 to 2, y from 0 to 0)"),
    (["..."], "ore", ((0, -2147483648),),
     "start (0, -2147483648) is outside the 3 x 1 map (x from 0 to 2, y from 0 to 0)"),
]


class CellsOffTheMap(unittest.TestCase):
    def test_are_value_errors_naming_the_cell_and_the_map(self):
        for rows, call, cells, message in OFF_THE_MAP:
            bmp = bmp_from_text(rows)
            level = gridseek.Map(bmp)
            ways = ({"module": lambda: gridseek.find_path(bmp, *cells), "Map": lambda: level.find_path(*cells)}
                    if call == "path" else
                    {"module": lambda: gridseek.find_ore(bmp, *cells), "Map": lambda: level.find_ore(*cells)})
            for way, run in ways.items():
                with self.subTest(cells=cells, way=way):
                    with self.assertRaises(ValueError) as raised:
                        run()
                    self.assertEqual(str(raised.exception), message)
                    self.assertNotIsInstance(raised.exception, gridseek.MapError)

    def test_the_edges_are_on_the_map(self):
        level = gridseek.Map(bmp_from_text(["...", "..."]))
        for cell in ((0, 0), (2, 0), (0, 1), (2, 1)):
            with self.subTest(cell=cell):
                self.assertEqual(level.find_path(cell, cell), [cell, cell])
                self.assertIn(cell, level)
        for cell in ((-1, 0), (3, 0), (0, 2), (0, -1), "ab", (1,)):
            with self.subTest(cell=cell):
                self.assertNotIn(cell, level)


def corridor(width, x0, x1, y=1):
    """A grey map three rows high with a white corridor in row y from x0 to
    x1 and a black pixel after it: grey blocks and is not ore."""
    grey = np.full((3, width), 128, dtype=np.uint8)
    grey[y, x0:x1 + 1] = 255
    grey[y, x1 + 1] = 0
    return grey


@needs_numpy
class ExactCoordinates(unittest.TestCase):
    def assertPath(self, cells, start, goal, length, width, height):
        self.assertEqual((cells[0], cells[-1], len(cells)), (start, goal, length))
        for a, b in zip(cells, cells[1:]):
            self.assertEqual(max(abs(a[0] - b[0]), abs(a[1] - b[1])), 1, (a, b))
        for x, y in cells:
            self.assertTrue(0 <= x < width and 0 <= y < height, (x, y))

    def test_path_cells(self):
        # (mask shape, start, goal, cells in the path)
        cases = [
            ((3, 40000), (32767, 1), (32768, 1), 2),  # read as (32767, 1), (-32768, 1) before
            ((3, 40000), (32766, 1), (32769, 1), 4),
            ((3, 70000), (65534, 0), (65537, 2), 4),
            ((3, 70000), (69999, 1), (69996, 1), 4),
            ((70000, 2), (1, 65535), (0, 65537), 3),
            ((1, 65536), (65533, 0), (65535, 0), 3),
            ((1, 131073), (131072, 0), (65530, 0), 65543),
        ]
        for shape, start, goal, length in cases:
            mask = np.ones(shape, dtype=bool)
            with self.subTest(shape=shape, start=start):
                cells = gridseek.find_path(mask, start, goal)
                self.assertPath(cells, start, goal, length, shape[1], shape[0])
                self.assertEqual(gridseek.Map(mask).find_path(start, goal), cells)
                record = gridseek.Library().path_record(mask, start, goal)
                self.assertEqual([(x & 0xFFFF, y & 0xFFFF) for x, y in cells],
                                 [tuple(w) for w in struct.iter_unpack("<HH", record)])

    def test_a_long_path_across_the_16_bit_edges(self):
        # 80000 cells along one row, crossing 32768 and 65536.
        cells = gridseek.find_path(np.ones((1, 80000), dtype=bool), (0, 0), (79999, 0))
        self.assertEqual(cells, [(x, 0) for x in range(80000)])

    def test_ore_cells(self):
        # (map, start, the hit as (x, y, direction))
        cases = [
            ("one row 40000 wide", np.ones((1, 40000), dtype=bool), (38990, 0), (38990, 0, 1)),
            ("one column 40000 high", np.ones((40000, 1), dtype=bool), (0, 39999), (0, 39999, 1)),
            ("a corridor past 32767", corridor(40000, 32760, 32799), (32760, 1), (32799, 1, 4)),
            ("a corridor past 65535", corridor(65536, 65500, 65534), (65500, 1), (65534, 1, 4)),
            ("one row 70000 wide", np.ones((1, 70000), dtype=bool), (69000, 0), (69000, 0, 1)),
            # Beyond 65536 a side: the on-map column nearest the start with the word's low bits.
            ("a short corridor past 65535", corridor(70000, 65530, 65539), (65530, 1), (65539, 1, 4)),
            ("a corridor of 40000 cells", corridor(70000, 100, 40100), (100, 1), (40100, 1, 4)),
            ("a corridor back across 65536", corridor(140000, 70000, 80000)[:, ::-1].copy(), (69999, 1),
             (59999, 1, 8)),
        ]
        for what, map_, start, (x, y, code) in cases:
            dx, dy, side = gridseek.DIRECTIONS[code]
            with self.subTest(what=what):
                self.assertEqual(gridseek.Map(map_).find_ore(start), gridseek.Ore(x, y, code, side, (x + dx, y + dy)))

    def test_ore_far_beyond_16_bits_is_exact(self):
        # 70000 cells between start and hit on a map 140000 wide: the
        # record's words name columns 4465, 70001 and 135537. The search
        # library answers the hit; Library.find_ore, which has only the
        # words, the one of those nearest the start, as it documents.
        corridor_map = corridor(140000, 1, 70001)
        self.assertEqual(gridseek.find_ore(corridor_map, (1, 1))[:3], (70001, 1, 4))
        self.assertEqual(gridseek.Map(corridor_map).find_ore((1, 1))[:3], (70001, 1, 4))
        self.assertEqual(gridseek.Library().find_ore(corridor_map, (1, 1))[:3], (70001 - 65536, 1, 4))

    def test_ore_of_the_wide_grey_map_with_a_white_row(self):
        # 140000 x 3, grey with a white middle row: from (50000, 1) the flood
        # reaches the left end first, whose lower-left pixel lies off the map.
        grey = np.full((3, 140000), 128, dtype=np.uint8)
        grey[1, :] = 255
        expected = gridseek.Ore(x=0, y=1, direction=1, side="lower left", ore=(-1, 2))
        self.assertEqual(gridseek.find_ore(grey, (50000, 1)), expected)
        self.assertEqual(gridseek.Map(grey).find_ore((50000, 1)), expected)


@needs_numpy
class OnePassabilityRule(unittest.TestCase):
    """An array reads like the image of its values: a bool array is a mask,
    uint8 values are grey levels (255 passable), RGB(A) are colours."""

    VALUES = [[255, 254, 0], [255, 7, 255], [0, 255, 255]]

    def reference(self):
        # 255 white, 0 black, anything else a grey that blocks and is not ore.
        return bmp24([[(v, v, v) for v in row] for row in self.VALUES])

    def test_every_form_of_the_same_values_gives_the_same_answers(self):
        values = np.array(self.VALUES, dtype=np.uint8)
        forms = {"uint8 array": values, "its RGB array": np.repeat(values[:, :, None], 3, axis=2),
                 "its RGBA array, opaque": np.dstack([values] * 3 + [np.full_like(values, 255)])}
        if HAVE_PIL:
            image = Image.fromarray(values, "L")
            forms.update({"L image": image, "np.asarray(L image)": np.asarray(image),
                          "RGB image": image.convert("RGB"), "np.asarray(RGB image)": np.asarray(image.convert("RGB")),
                          "RGBA image": image.convert("RGBA"),
                          "np.asarray(RGBA image)": np.asarray(image.convert("RGBA"))})
        reference = self.reference()
        expected = [gridseek.find_path(reference, (0, 0), goal) for goal in ((2, 2), (2, 1), (1, 0))]
        expected.append(gridseek.find_ore(reference, (0, 0)))
        # 255 passes, 254 and 7 do not (a mask would pass both).
        self.assertEqual(expected[:3], [[(0, 0), (0, 1), (1, 2), (2, 2)], [(0, 0), (0, 1), (1, 2), (2, 1)], None])
        for name, form in forms.items():
            with self.subTest(form=name):
                self.assertEqual(gridseek.to_bmp(form), reference)
                got = [gridseek.find_path(form, (0, 0), goal) for goal in ((2, 2), (2, 1), (1, 0))]
                got.append(gridseek.find_ore(form, (0, 0)))
                self.assertEqual(got, expected)

    def test_a_bool_array_is_a_mask_like_a_one_bit_image(self):
        mask = np.array(self.VALUES) == 255
        forms = {"bool array": mask}
        if HAVE_PIL:
            image = Image.fromarray(mask)
            self.assertEqual(image.mode, "1")
            forms.update({"1 image": image, "np.asarray(1 image)": np.asarray(image)})
        for name, form in forms.items():
            with self.subTest(form=name):
                self.assertEqual(gridseek.to_bmp(form), bmp_from_text([".##", ".#.", "#.."]))

    def test_other_numeric_arrays_say_how_to_convert(self):
        cases = [(np.zeros((2, 2), dtype=np.int64), TypeError,
                  "a 2-D map array must be bool or uint8, not int64 (bool: a mask; uint8: grey levels, 255 white); "
                  "convert it: array != 0 for a mask, array.astype(numpy.uint8) for grey levels 0 to 255"),
                 (np.zeros((2, 2), dtype=np.float32), TypeError, "a 2-D map array must be bool or uint8, not float32"),
                 (np.zeros((2, 2, 3), dtype=bool), TypeError, "an RGB or RGBA map array must be uint8, not bool"),
                 (np.zeros((2, 2, 2), dtype=np.uint8), ValueError,
                  "a map array must be H x W (a mask or grey levels), H x W x 3 (RGB) or H x W x 4 (RGBA), "
                  "not of shape (2, 2, 2)")]
        for array, error, message in cases:
            with self.subTest(dtype=array.dtype, shape=array.shape):
                with self.assertRaisesRegex(error, "^" + re.escape(message)):
                    gridseek.Map(array)


def maps_without_cells():
    """(what, map) of every kind, each without a cell."""
    found = [("BMP bytes, 0 x 0 with a pixel byte", patched(bmp_from_text(["."]), w=(18, "<i", 0), h=(22, "<i", 0))),
             ("BMP bytes, 5 x 0", patched(bmp_from_text(["....."]), h=(22, "<i", 0))),
             ("BMP bytes, -3 x 1", patched(bmp_from_text(["..."]), w=(18, "<i", -3)))]
    if HAVE_NUMPY:
        found += [("bool array 0 x 0", np.zeros((0, 0), dtype=bool)), ("uint8 array 0 x 5", np.zeros((0, 5), np.uint8)),
                  ("RGB array 4 x 0", np.zeros((4, 0, 3), np.uint8))]
    if HAVE_PIL:
        found += [("RGB image 0 x 0", Image.new("RGB", (0, 0))), ("L image 3 x 0", Image.new("L", (3, 0)))]
    return found


class MapsWithoutCells(unittest.TestCase):
    def test_every_cell_is_off_the_map(self):
        for what, map_ in maps_without_cells():
            with self.subTest(what=what):
                with warnings.catch_warnings():
                    warnings.simplefilter("error")  # no warning: the error says it all
                    level = gridseek.Map(map_)
                self.assertEqual(level.size, (0, 0))
                size = f"{level.width} x {level.height}"
                for run, cell in ((lambda: gridseek.find_path(map_, (0, 0), (0, 0)), (0, 0)),
                                  (lambda: gridseek.find_ore(map_, (1, 2)), (1, 2)),
                                  (lambda: level.find_ore((0, 0)), (0, 0))):
                    with self.assertRaises(ValueError) as raised:
                        run()
                    self.assertEqual(str(raised.exception), f"start {cell} is outside the {size} map (it has no cells)")

    def test_a_bmp_without_pixel_bytes_is_one_the_library_does_not_read(self):
        # A 0 x 0 BMP of headers alone: the library's header check refuses it.
        headers = patched(bmp_from_text(["."])[:54], size=(2, "<I", 54), w=(18, "<i", 0), h=(22, "<i", 0))
        for call_name, call in search_calls(headers).items():
            with self.subTest(call=call_name):
                with self.assertRaises(gridseek.MapError) as raised:
                    call()
                self.assertEqual(str(raised.exception), NOT_READ + "its bfOffBits (54) leaves no pixel bytes")


# (what, cell, the error and its message; None: accepted as (1, 0))
CELLS = [
    ("a tuple", (1, 0), None),
    ("a list", [1, 0], None),
    ("a range", range(1, -1, -1), None),
    ("a dict", {0: 1, 1: 2}, (TypeError, "start must be an (x, y) pair of ints, not dict")),
    ("a generator", (v for v in (1, 0)), (TypeError, "start must be an (x, y) pair of ints, not generator")),
    ("an iterator", iter((1, 0)), (TypeError, "start must be an (x, y) pair of ints, not tuple_iterator")),
    ("a set", {1, 0}, (TypeError, "start must be an (x, y) pair of ints, not set")),
    ("a str", "10", (TypeError, "start must be an (x, y) pair of ints, not str")),
    ("bytes", b"\x01\x00", (TypeError, "start must be an (x, y) pair of ints, not bytes")),
    ("an int", 3, (TypeError, "start must be an (x, y) pair of ints, not int")),
    ("None", None, (TypeError, "start must be an (x, y) pair of ints, not NoneType")),
    ("three ints", (1, 0, 0), (TypeError, "start must be an (x, y) pair of ints, not (1, 0, 0)")),
    ("one int", [1], (TypeError, "start must be an (x, y) pair of ints, not [1]")),
    ("floats", (1.0, 0), (TypeError, "start x must be an int, not float")),
    ("bools", (True, False), (TypeError, "start x must be an int, not bool")),
    ("a str inside", (1, "0"), (TypeError, "start y must be an int, not str")),
    ("beyond 32 bits", (1 << 32, 0), (ValueError, "start x must fit in 32 signed bits")),
]


def numpy_cells():
    if not HAVE_NUMPY:
        return []
    return [
        ("NumPy ints", (np.int64(1), np.uint8(0)), None),
        ("a NumPy int array", np.array([1, 0]), None),
        ("a NumPy uint16 array", np.array([1, 0], dtype=np.uint16), None),
        ("a NumPy float array", np.array([1.0, 0.0]), (TypeError, "start x must be an int, not float")),
        ("a NumPy bool array", np.array([True, False]), (TypeError, "start x must be an int, not bool")),
        ("NumPy bools", (np.bool_(True), 0), (TypeError, "start x must be an int, not bool_")),
        ("a NumPy array of three", np.array([1, 0, 0]),
         (TypeError, "start must be an (x, y) pair of ints, not an array of shape (3,)")),
        ("a NumPy 2-D array", np.array([[1, 0]]),
         (TypeError, "start must be an (x, y) pair of ints, not an array of shape (1, 2)")),
    ]


class CellsAreTwoIntegers(unittest.TestCase):
    def test_table(self):
        bmp = bmp_from_text(["ggg.", "g..#", "gggg"])
        level = gridseek.Map(bmp)
        expected = (gridseek.find_path(bmp, (1, 0), (2, 1)), gridseek.find_ore(bmp, (1, 0)))
        self.assertIsNotNone(expected[0])
        for what, cell, error in CELLS + numpy_cells():
            ways = {"find_path": lambda: (gridseek.find_path(bmp, cell, (2, 1)), gridseek.find_ore(bmp, cell)),
                    "Map": lambda: (level.find_path(cell, (2, 1)), level.find_ore(cell))}
            for way, run in ways.items():
                with self.subTest(what=what, way=way):
                    if error is None:
                        got = run()
                        self.assertEqual(got, expected)
                        self.assertTrue(all(type(v) is int for c in got[0] for v in c))
                    else:
                        with self.assertRaises(error[0]) as raised:
                            run()
                        self.assertTrue(str(raised.exception).startswith(error[1]), str(raised.exception))

    def test_goals_are_checked_as_starts_are(self):
        with self.assertRaisesRegex(TypeError, "^goal must be an \\(x, y\\) pair of ints, not dict$"):
            gridseek.find_path(bmp_from_text([".."]), (0, 0), {0: 1, 1: 0})


class Maps(unittest.TestCase):
    def test_a_map_of_bytes_keeps_those_bytes(self):
        bmp = bmp_from_text(["...", ".#.", "..."])
        level = gridseek.Map(bmp)
        self.assertIs(level.bmp, bmp)
        self.assertEqual((level.width, level.height, level.bits_per_pixel, level.size, level.notes),
                         (3, 3, 24, (3, 3), ()))
        self.assertEqual(repr(level), "Map(width=3, height=3, bits_per_pixel=24)")

    def test_a_map_of_a_buffer_keeps_its_own_copy(self):
        data = bytearray(bmp_from_text(["..."]))
        level = gridseek.Map(data)
        data[54:57] = b"\0\0\0"  # paint (0, 0) black after the Map was made
        self.assertEqual(level.find_path((0, 0), (2, 0)), [(0, 0), (1, 0), (2, 0)])
        self.assertIsNone(gridseek.find_path(data, (2, 0), (0, 0)))  # the module call reads the buffer as it is now

    def test_a_buffer_read_in_place_is_let_go_after_each_call(self):
        # A bytearray cannot be resized while something holds its buffer;
        # neither a call nor an error it raises (still referred to) holds it.
        data = bytearray(bmp_from_text(["..."]))
        calls = {
            "a path": lambda: gridseek.find_path(data, (0, 0), (2, 0)),
            "an ore search": lambda: gridseek.find_ore(data, (0, 0)),
            "a cell off the map": lambda: gridseek.find_path(data, (5, 5), (0, 0)),
            "a raw record, a cell off the map": lambda: gridseek.Library().ore_record(data, (9, 0)),
        }
        errors = []
        for what, call in calls.items():
            with self.subTest(call=what):
                try:
                    call()
                except ValueError as error:
                    errors.append(error)
                data.extend(b"\0")
                del data[-1]
        broken = bytearray(b"BM")
        try:
            gridseek.Map._borrow(broken)
        except gridseek.MapError as error:
            errors.append(error)
        broken.extend(b"\0")
        self.assertEqual(len(errors), 3)

    def test_same_results_as_the_module_calls_on_every_kind(self):
        bmp = bmp_from_text(["....#", ".##.#", "....."])
        kinds = {"bytes": bmp, "bytearray": bytearray(bmp), "memoryview": memoryview(bmp)}
        if HAVE_NUMPY:
            kinds["bool mask"] = np.array([[c == "." for c in row] for row in ["....#", ".##.#", "....."]])
        for name, map_ in kinds.items():
            level = gridseek.Map(map_)
            with self.subTest(kind=name):
                self.assertEqual(level.find_path((0, 0), (4, 2)), gridseek.find_path(map_, (0, 0), (4, 2)))
                self.assertEqual(level.find_ore((0, 0)), gridseek.find_ore(map_, (0, 0)))
                self.assertEqual(gridseek.find_path(level, (0, 0), (4, 2)), gridseek.find_path(bmp, (0, 0), (4, 2)))
                self.assertEqual(gridseek.Map(level).find_ore((3, 1)), gridseek.find_ore(bmp, (3, 1)))
                self.assertEqual(gridseek.to_bmp(level), bmp)

    def test_notes_are_warnings(self):
        # (what, bytes, note)
        cases = [
            ("16 bits", patched(bmp_from_text(["..", ".."]), bits=(28, "<H", 16)),
             "the map has 16 bits per pixel: no cell reads as white, so none is passable"),
            ("top row first", patched(bmp_from_text(["..", ".."]), h=(22, "<i", -2)),
             "the map is stored top row first (negative height): the library reads every cell as black"),
            ("short", patched(bmp_from_text(["..", ".."])[:-8], size=(2, "<I", 0)),
             "the file ends before its last pixel: the cells it does not hold read as black"),
        ]
        for what, bmp, note in cases:
            with self.subTest(what=what):
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    level = gridseek.Map(bmp)
                self.assertEqual(level.notes, (note,))
                self.assertEqual([(w.category, str(w.message)) for w in caught], [(gridseek.MapWarning, note)])
                self.assertEqual(caught[0].filename, __file__)  # the warning points at the caller's line
                self.assertEqual(level.size, (2, 2))
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    self.assertEqual(level.find_path((0, 0), (0, 0)), [(0, 0), (0, 0)])
                    self.assertEqual(gridseek.find_path(bmp, (0, 0), (0, 0)), [(0, 0), (0, 0)])


class PublicSurface(unittest.TestCase):
    def test_all_names_what_the_package_offers_and_dir_shows_nothing_else(self):
        public = {name for name in dir(gridseek) if not name.startswith("_")}
        self.assertEqual(public, set(gridseek.__all__) - {"__version__"})
        for name in gridseek.__all__:
            with self.subTest(name=name):
                self.assertTrue(hasattr(gridseek, name))

    def test_errors_and_warnings(self):
        self.assertTrue(issubclass(gridseek.MapError, ValueError))
        self.assertTrue(issubclass(gridseek.MapWarning, UserWarning))
        self.assertTrue(issubclass(gridseek.LibraryNotFound, OSError))
        self.assertEqual(gridseek.MapError.__module__, "gridseek")

    def test_annotations_are_precise(self):
        # As written (mypy --strict on a user's script checks them: test_typing).
        self.assertEqual(gridseek.to_bmp.__annotations__, {"map": "MapLike", "return": "bytes"})
        self.assertEqual(gridseek.find_path.__annotations__["return"], "Optional[List[Cell]]")
        self.assertEqual(gridseek.Map.find_ore.__annotations__, {"start": "CellLike", "return": "Optional[Ore]"})

    def test_docstring_examples_are_not_skipped(self):
        from test_docs import package_modules
        for module in package_modules():
            with self.subTest(module=module.__name__):
                with open(module.__file__, encoding="utf-8") as f:
                    self.assertNotIn("doctest: +SKIP", f.read())


if __name__ == "__main__":
    unittest.main()
