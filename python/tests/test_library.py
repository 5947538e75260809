"""The two searches through the package, the loading of the library, and
the argument checks.

Run against an installed package from outside the checkout:
    python -m unittest discover -s /path/to/checkout/python/tests
or against the source with a built library:
    PYTHONPATH=python/src GRIDSEEK_LIBRARY=build/release/src/libgridseek.so python3 -m unittest discover -s python/tests
"""

import ctypes
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

import gridseek
from support import CHECKOUT, EXPECT_INSTALLED, bmp_from_text, read_map


class FindPath(unittest.TestCase):
    def test_returns_cells_from_start_to_goal_as_int_tuples(self):
        bmp = bmp_from_text(["....."])
        self.assertEqual(gridseek.find_path(bmp, (0, 0), (4, 0)), [(0, 0), (1, 0), (2, 0), (3, 0), (4, 0)])

    def test_unreachable_goal_gives_none(self):
        bmp = bmp_from_text(["..#.."])
        self.assertIsNone(gridseek.find_path(bmp, (0, 0), (4, 0)))

    def test_goal_equal_to_start_gives_the_start_twice(self):
        bmp = bmp_from_text(["..."])
        self.assertEqual(gridseek.find_path(bmp, (1, 0), (1, 0)), [(1, 0), (1, 0)])

    def test_cells_off_the_map_are_value_errors(self):
        bmp = bmp_from_text(["..."])
        for start in ((-1, 0), (40000, -40000), (65537, 2), (3, 0), (0, 1)):
            with self.subTest(start=start):
                with self.assertRaisesRegex(ValueError, re.escape(f"start {start} is outside the 3 x 1 map "
                                                                  "(x from 0 to 2, y from 0 to 0)")):
                    gridseek.find_path(bmp, start, start)

    def test_start_outside_the_picture_is_a_value_error(self):
        bmp = bmp_from_text(["..."])
        with self.assertRaisesRegex(ValueError, re.escape("start (-1, 0) is outside the 3 x 1 map")):
            gridseek.find_path(bmp, (-1, 0), (0, 0))

    def test_map_that_does_not_decode_is_a_map_error(self):
        cases = [(b"", "it is empty"),
                 (b"BM", "it is only 2 bytes long (a BMP file needs at least 54)"),
                 (b"not a bitmap at all" * 4, 'it does not start with "BM"')]
        for bmp, reason in cases:
            with self.subTest(bmp=bmp[:8]):
                with self.assertRaisesRegex(gridseek.MapError,
                                            "^" + re.escape("the map is not a BMP file the library reads: " + reason)):
                    gridseek.find_path(bmp, (0, 0), (1, 0))

    def test_maze_path_joins_its_corners_in_single_steps(self):
        cells = gridseek.find_path(read_map("maze.bmp"), (1, 1), (39, 29))
        self.assertIsNotNone(cells)
        self.assertEqual((cells[0], cells[-1]), ((1, 1), (39, 29)))
        for a, b in zip(cells, cells[1:]):
            self.assertLessEqual(max(abs(a[0] - b[0]), abs(a[1] - b[1])), 1, (a, b))
            self.assertNotEqual(a, b)

    def test_accepts_any_bytes_like_map(self):
        import array
        bmp = bmp_from_text(["..."])
        for data in (bytes(bmp), bytearray(bmp), memoryview(bmp), memoryview(bytearray(bmp)),
                     array.array("B", bmp), memoryview(bmp)[0:len(bmp)]):
            with self.subTest(kind=type(data).__name__):
                self.assertEqual(gridseek.find_path(data, (0, 0), (2, 0)), [(0, 0), (1, 0), (2, 0)])

    def test_map_bytes_are_left_as_they_were(self):
        bmp = bytearray(bmp_from_text(["...", ".#.", "..."]))
        before = bytes(bmp)
        gridseek.find_path(bmp, (0, 0), (2, 2))
        gridseek.find_ore(bmp, (0, 0))
        self.assertEqual(bytes(bmp), before)

    def test_cells_are_plain_ints(self):
        cells = gridseek.find_path(bmp_from_text([".."]), (0, 0), (1, 0))
        self.assertTrue(all(type(v) is int for cell in cells for v in cell))


class FindOre(unittest.TestCase):
    def test_direction_code_names_the_black_neighbour(self):
        # A white cell in grey rock with one black neighbour; grey blocks but is not ore.
        for code, (dx, dy, side) in gridseek.DIRECTIONS.items():
            rows = [list("ggggg") for _ in range(5)]
            rows[2][2] = "."
            rows[2 + dy][2 + dx] = "#"
            with self.subTest(code=code, side=side):
                hit = gridseek.find_ore(bmp_from_text(["".join(r) for r in rows]), (2, 2))
                self.assertEqual(hit[:3], (2, 2, code))
                self.assertEqual((hit.side, hit.ore, hit.cell), (side, (2 + dx, 2 + dy), (2, 2)))

    def test_reports_the_flooded_cell_not_the_black_pixel(self):
        bmp = bmp_from_text(["ggggggg", "g....#g", "ggggggg"])
        self.assertEqual(gridseek.find_ore(bmp, (1, 1))[:3], (4, 1, 4))

    def test_result_is_a_named_tuple_of_cell_direction_side_and_ore(self):
        hit = gridseek.find_ore(bmp_from_text(["ggggggg", "g....#g", "ggggggg"]), (1, 1))
        self.assertIsInstance(hit, gridseek.Ore)
        self.assertEqual(hit, gridseek.Ore(x=4, y=1, direction=4, side="right", ore=(5, 1)))
        self.assertEqual(hit._fields, ("x", "y", "direction", "side", "ore"))

    def test_flood_that_runs_out_gives_none(self):
        bmp = bmp_from_text(["ggggg", "g...g", "ggggg"])
        self.assertIsNone(gridseek.find_ore(bmp, (2, 1)))

    def test_outside_the_picture_reads_black(self):
        self.assertEqual(gridseek.find_ore(bmp_from_text(["..."]), (1, 0))[:3], (1, 0, 1))

    def test_map_that_does_not_decode_is_a_map_error(self):
        with self.assertRaisesRegex(gridseek.MapError, "the map is not a BMP file the library reads: it is empty"):
            gridseek.find_ore(b"", (7, -3))

    def test_ore_pixel_is_not_wrapped_to_16_bits(self):
        # One white row 40000 wide: the cell and the pixel beside it are exact.
        row = bmp_from_text(["." * 40000])
        hit = gridseek.find_ore(row, (32767, 0))
        self.assertEqual((hit.cell, hit.ore), ((32767, 0), (32766, 1)))

    def test_cave_example_finds_its_seam(self):
        hit = gridseek.find_ore(read_map("cave.bmp"), (6, 16))
        self.assertIsNotNone(hit)
        self.assertIn(hit[2], gridseek.DIRECTIONS)


class Arguments(unittest.TestCase):
    def test_coordinates_must_be_32_bit_ints(self):
        bmp = bmp_from_text(["..."])
        with self.assertRaises(TypeError):
            gridseek.find_path(bmp, (0.5, 0), (1, 0))
        with self.assertRaises(TypeError):
            gridseek.find_ore(bmp, (True, 0))
        with self.assertRaises(TypeError):
            gridseek.find_ore(bmp, 3)
        with self.assertRaises(ValueError):
            gridseek.find_path(bmp, (0, 0), (1 << 31, 0))
        with self.assertRaises(ValueError):
            gridseek.find_ore(bmp, (0, -(1 << 31) - 1))

    def test_extreme_32_bit_coordinates_are_checked_against_the_map(self):
        bmp = bmp_from_text(["..."])
        with self.assertRaisesRegex(ValueError, re.escape("start (-2147483648, 2147483647) is outside the 3 x 1 map")):
            gridseek.find_ore(bmp, (-(1 << 31), (1 << 31) - 1))

    def test_bad_cells_name_what_was_expected(self):
        bmp = bmp_from_text(["..."])
        cases = [
            ((1, 2, 3), TypeError, "start must be an (x, y) pair of ints"),
            ("ab", TypeError, "start must be an (x, y) pair of ints, not str"),
            (None, TypeError, "start must be an (x, y) pair of ints"),
            ((1, "2"), TypeError, "start y must be an int, not str"),
            ((1.0, 2), TypeError, "start x must be an int, not float"),
            ((1 << 40, 0), ValueError, "start x must fit in 32 signed bits"),
        ]
        for start, error, message in cases:
            with self.subTest(start=start):
                with self.assertRaisesRegex(error, re.escape(message)):
                    gridseek.find_ore(bmp, start)
        with self.assertRaisesRegex(ValueError, "goal y must fit in 32 signed bits"):
            gridseek.find_path(bmp, (0, 0), (0, -(1 << 31) - 1))

    def test_any_integer_type_and_pair_kind_is_accepted(self):
        bmp = bmp_from_text(["..."])

        class Index:
            def __init__(self, value):
                self.value = value

            def __index__(self):
                return self.value

        for start, goal in (([0, 0], [2, 0]), ((Index(0), Index(0)), (2, 0))):
            with self.subTest(start=start):
                self.assertEqual(gridseek.find_path(bmp, start, goal), [(0, 0), (1, 0), (2, 0)])
        # Exactly two integers: an iterator is not a cell.
        with self.assertRaisesRegex(TypeError, "goal must be an \\(x, y\\) pair of ints, not tuple_iterator"):
            gridseek.find_path(bmp, (0, 0), iter((2, 0)))

    def test_map_of_an_unknown_kind_is_a_type_error(self):
        for bad in (None, 3, 2.5, [[1, 0]], {"map": b"BM"}):
            with self.subTest(map=bad):
                with self.assertRaisesRegex(TypeError, "map must be BMP bytes, a str or os.PathLike"):
                    gridseek.find_path(bad, (0, 0), (1, 0))


class Loading(unittest.TestCase):
    def test_explicit_path_loads_that_build(self):
        lib = gridseek.Library(gridseek.default_library_path())
        self.assertEqual(lib.find_path(bmp_from_text([".."]), (0, 0), (1, 0)), [(0, 0), (1, 0)])

    def test_missing_library_raises_oserror(self):
        with self.assertRaises(OSError):
            gridseek.Library(os.path.join(CHECKOUT, "no-such-library.so"))

    def test_library_without_the_exports_is_named_so(self):
        import ctypes.util
        libc = ctypes.util.find_library("c")
        if libc is None or sys.platform == "win32":
            self.skipTest("no C library file to load")
        with self.assertRaisesRegex(OSError, "is not a gridseek library: it does not export 寻路"):
            gridseek.Library(libc)

    def test_in_out_variables_are_pointer_sized(self):
        self.assertEqual(ctypes.sizeof(ctypes.c_ssize_t), ctypes.sizeof(ctypes.c_void_p))

    def test_raw_records_are_copies_that_outlive_the_next_call(self):
        lib = gridseek.Library(gridseek.default_library_path())
        bmp = bmp_from_text(["...."])
        first = lib.path_record(bmp, (0, 0), (3, 0))
        lib.ore_record(bmp, (0, 0))
        lib.path_record(bmp, (3, 0), (0, 0))
        self.assertEqual(first, struct.pack("<8h", 0, 0, 1, 0, 2, 0, 3, 0))

    def test_calls_from_several_threads_are_serialised(self):
        lib = gridseek.Library(gridseek.default_library_path())
        maze = read_map("maze.bmp")
        expected = lib.find_path(maze, (1, 1), (39, 29))
        rock = bmp_from_text(["ggggg", "gg.#g", "ggggg"])
        failures = []

        def worker(n):
            for _ in range(20):
                if n % 2:
                    got = lib.find_path(maze, (1, 1), (39, 29))
                    if got != expected:
                        failures.append(got)
                else:
                    got = lib.find_ore(rock, (2, 1))
                    if got is None or got[:3] != (2, 1, 4):
                        failures.append(got)

        threads = [threading.Thread(target=worker, args=(n,)) for n in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])

    def test_explicit_path_of_a_copy_loads_the_copy(self):
        with tempfile.TemporaryDirectory() as tmp:
            copy = pathlib.Path(tmp, "copy-of-gridseek" + os.path.splitext(gridseek.default_library_path())[1])
            shutil.copyfile(gridseek.default_library_path(), copy)
            lib = gridseek.Library(copy)
            self.assertEqual(lib.path, str(copy))
            self.assertEqual(lib.find_path(bmp_from_text([".."]), (0, 0), (1, 0)), [(0, 0), (1, 0)])
            del lib

    def test_gridseek_library_variable_overrides_the_packaged_copy(self):
        code = ("import gridseek; from gridseek import _library\n"
                f"print(gridseek.find_path({bmp_from_text(['.'])!r}, (0, 0), (0, 0)))\n"
                "print(_library.default_library().path)\n")
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "elsewhere.so")
            shutil.copyfile(gridseek.default_library_path(), copy)
            out = subprocess.run([sys.executable, "-c", code], env=dict(os.environ, GRIDSEEK_LIBRARY=copy),
                                 capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertEqual(out.stdout.splitlines(), ["[(0, 0), (0, 0)]", copy])
            missing = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                     env=dict(os.environ, GRIDSEEK_LIBRARY=os.path.join(tmp, "missing.so")))
            self.assertNotEqual(missing.returncode, 0)
            self.assertIn("OSError: cannot load", missing.stderr)

    def test_malformed_records_raise_library_error(self):
        from gridseek import _library
        for record in (b"\0\0\0\0", b"\0" * 5, b"\0" * 9, struct.pack("<4h", 1, 0, 1, 0)):
            with self.subTest(record=record):
                with self.assertRaises(gridseek.LibraryError):
                    _library.path_cells(record, (0, 0))
        for record in (b"\0" * 4, b"\0" * 8, struct.pack("<3h", 0, 0, 9), struct.pack("<3h", 0, 0, 0)):
            with self.subTest(record=record):
                with self.assertRaises(gridseek.LibraryError):
                    _library.ore_hit(record, (0, 0), (10, 10))


class Installation(unittest.TestCase):
    def test_version_is_the_projects(self):
        from gridseek._version_from_source import version_in
        with open(os.path.join(CHECKOUT, "CMakeLists.txt"), encoding="utf-8") as f:
            self.assertEqual(gridseek.__version__, version_in(f.read()))

    @unittest.skipUnless(EXPECT_INSTALLED, "GRIDSEEK_EXPECT_INSTALLED is not set")
    def test_installed_package_loads_its_own_library(self):
        package = os.path.dirname(os.path.abspath(gridseek.__file__))
        self.assertFalse(package.startswith(os.path.join(os.path.abspath(CHECKOUT), "")),
                         f"gridseek was imported from the checkout: {package}")
        self.assertNotIn("GRIDSEEK_LIBRARY", os.environ)
        self.assertEqual(os.path.dirname(gridseek.default_library_path()), package)
        for name in ("py.typed", "_version.py", "LICENSE"):
            self.assertTrue(os.path.isfile(os.path.join(package, name)), name)


if __name__ == "__main__":
    unittest.main()
