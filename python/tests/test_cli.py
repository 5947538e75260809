"""python -m gridseek: its output against gridseek.find_path / find_ore on
the same map, its words for bad maps (the library's own map report, as
MapError has them), and its exit codes. Runs the command as a user does,
in a new interpreter. PNG cases need Pillow.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

import gridseek
from gridseek import _check
from support import PNG_SIGNATURE, Runs, bmp8, bmp_from_text, map_path, needs_pil, pixels_from_text, png, png_chunk

FOUND, NOT_FOUND, USAGE, MAP_PROBLEM, LIBRARY_PROBLEM = 0, 1, 2, 3, 4

GREY, WHITE = (128, 128, 128), (255, 255, 255)


def run_module(*args, **env):
    out = subprocess.run([sys.executable, "-m", "gridseek", *args], capture_output=True, text=True, timeout=120,
                         env=dict(os.environ, **env))
    return out.returncode, out.stdout, out.stderr


def path_lines(cells):
    return "".join(f"{x} {y}\n" for x, y in cells)


class Searches(Runs):
    def test_paths_are_the_packages(self):
        # (map, start, goal): the lines are find_path's cells; no path is exit 1 and nothing on stdout.
        cases = [
            (map_path("maze.bmp"), (1, 1), (39, 29)),
            (map_path("maze.bmp"), (1, 1), (3, 1)),
            (map_path("maze.bmp"), (1, 1), (1, 1)),
            (map_path("field.bmp"), (2, 20), (60, 30)),
            (map_path("field.bmp"), (2, 20), (14, 5)),
        ]
        for name, start, goal in cases:
            expected = gridseek.find_path(name, start, goal)
            args = ("path", name, *map(str, start + goal))
            with self.subTest(map=os.path.basename(name), start=start, goal=goal):
                code, out, err = run_module(*args)
                if expected is None:
                    self.assertEqual((code, out), (NOT_FOUND, ""))
                    self.assertEqual(err, f"gridseek: no path from {start} to {goal}\n")
                else:
                    self.assertEqual((code, out, err), (FOUND, path_lines(expected), ""))
                code, out, err = run_module(*args, "--json")
                self.assertEqual(code, NOT_FOUND if expected is None else FOUND)
                self.assertEqual(json.loads(out), None if expected is None else [list(c) for c in expected])

    def test_ore_is_the_packages(self):
        sealed = self.write("sealed.bmp", bmp8(3, 3, [GREY, WHITE], [[0, 0, 0], [0, 1, 0], [0, 0, 0]]))
        cases = [(map_path("cave.bmp"), (6, 16)), (map_path("maze.bmp"), (1, 1)), (sealed, (1, 1))]
        for name, start in cases:
            hit = gridseek.find_ore(name, start)
            args = ("ore", name, *map(str, start))
            with self.subTest(map=os.path.basename(name), start=start):
                code, out, err = run_module(*args)
                if hit is None:
                    self.assertEqual((code, out, err), (NOT_FOUND, "", f"gridseek: no ore reachable from {start}\n"))
                else:
                    line = f"{hit.x} {hit.y} {hit.direction} {hit.ore[0]} {hit.ore[1]}\n"
                    self.assertEqual((code, out, err), (FOUND, line, ""))
                code, out, _ = run_module(*args, "--json")
                expected = None if hit is None else {"x": hit.x, "y": hit.y, "direction": hit.direction,
                                                     "side": hit.side, "ore": list(hit.ore)}
                self.assertEqual((code, json.loads(out)), (NOT_FOUND if hit is None else FOUND, expected))

    def test_cave_ore_in_words(self):
        self.assertEqual(run_module("ore", map_path("cave.bmp"), "6", "16"), (FOUND, "38 14 4 39 14\n", ""))

    def test_options_before_or_after_the_command(self):
        maze = map_path("maze.bmp")
        expected = [[1, 1], [2, 1], [3, 1]]
        for args in (("--json", "path", maze, "1", "1", "3", "1"), ("path", maze, "1", "1", "3", "1", "--json"),
                     ("path", "--json", maze, "1", "1", "3", "1"),
                     ("--library", gridseek.default_library_path(), "path", maze, "1", "1", "3", "1", "--json")):
            with self.subTest(args=args):
                code, out, _ = run_module(*args)
                self.assertEqual((code, json.loads(out)), (FOUND, expected))

    @needs_pil
    def test_png_map_is_read_as_the_package_reads_it(self):
        rows = ["..........", ".gggg.###.", ".g..g...#.", ".g..ggg.#.", "......g..."]
        pixels = pixels_from_text(rows)
        same = self.write("map.bmp", bmp_from_text(rows))
        for depth, name in ((8, self.write("map.png", png(pixels))),
                            (16, self.write("deep.png", png([[tuple(v * 257 for v in px) for px in row]
                                                             for row in pixels], depth=16)))):
            for args in (("path", "0", "0", "9", "4"), ("path", "2", "2", "9", "0"), ("ore", "2", "2")):
                with self.subTest(depth=depth, args=args):
                    from_png = run_module(args[0], name, *args[1:])
                    self.assertEqual(from_png, run_module(args[0], same, *args[1:]))
                    self.assertIn(from_png[0], (FOUND, NOT_FOUND))


class BadMaps(Runs):
    def test_maps_the_library_does_not_read(self):
        # Exit 3 and MapError's text, whose reason is the library's own report on the bytes.
        good = bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2)
        cases = {
            "short": good[:40],
            "no pixel bytes": good[:62],
            "bfSize past the end": bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {2: ("<I", 10 ** 6)}),
            "56-byte header": bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {14: ("<I", 56)}),
            "3 bits": bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {28: ("<H", 3)}),
            "table too long": bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {46: ("<I", 4000)}),
            "bfOffBits past the end": bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {10: ("<I", 4000)}),
            "compressed": bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {30: ("<I", 1)}),
        }
        for what, data in cases.items():
            name = self.write(what.replace(" ", "-") + ".bmp", data)
            problem = _check.describe(data).problem
            with self.assertRaises(gridseek.MapError) as raised:
                gridseek.Map(name)
            for args in (("path", name, "0", "0", "2", "1"), ("ore", name, "1", "0", "--json")):
                with self.subTest(what=what, command=args[0]):
                    self.assertIsNotNone(problem)
                    self.assertEqual(run_module(*args), (MAP_PROBLEM, "", f"gridseek: {raised.exception}\n"))
                    self.assertEqual(str(raised.exception),
                                     f"{name}: the map is not a BMP file the library reads: {problem}")

    def test_notes_are_warnings_and_the_search_runs(self):
        # Each of the library's notes is a warning line; the search runs all the same.
        good = bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2)
        ends_early = bytearray(good[:-2])  # the top row's last two pixels are missing
        struct.pack_into("<I", ends_early, 2, 0)  # bfSize 0: not checked against the length
        cases = {
            "16 bits": (bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {28: ("<H", 16), 46: ("<I", 0)}), NOT_FOUND),
            "top row first": (bmp8(4, 2, [GREY, WHITE], [[1] * 4] * 2, {22: ("<i", -2)}), NOT_FOUND),
            "ends early": (bytes(ends_early), FOUND),
        }
        for what, (data, code) in cases.items():
            name = self.write(what.replace(" ", "-") + ".bmp", data)
            notes = _check.describe(data).notes
            with self.subTest(what=what):
                self.assertTrue(notes)
                got, out, err = run_module("path", name, "0", "1", "3", "1")
                self.assertEqual(got, code, err)
                self.assertEqual(err.splitlines()[:len(notes)], [f"gridseek: warning: {name}: {n}" for n in notes])
                self.assertEqual(out, "0 1\n1 1\n2 1\n3 1\n" if code == FOUND else "")

    def test_files_that_are_no_map(self):
        cases = [
            (os.path.join(self.tmp, "missing.bmp"), "No such file or directory"),
            (self.tmp, "Is a directory"),
            (self.write("notes.txt", b"hello"), "not a map image (neither a BMP nor a PNG file)"),
            (self.write("empty.bmp", b""), "not a map image (neither a BMP nor a PNG file)"),
        ]
        for name, message in cases:
            with self.subTest(name=os.path.basename(name)):
                code, out, err = run_module("ore", name, "0", "0")
                self.assertEqual((code, out), (MAP_PROBLEM, ""))
                self.assertTrue(err.startswith(f"gridseek: {name}: "), err)
                self.assertIn(message, err)

    @needs_pil
    def test_pngs_the_package_does_not_read(self):
        pixels = pixels_from_text(["....", ".#.."])
        whole = png(pixels)
        header, (idat_length,) = whole[8:33], struct.unpack_from(">I", whole, 33)
        idat, iend = whole[33:45 + idat_length], whole[45 + idat_length:]
        scanlines = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)

        def file(*chunks):
            return PNG_SIGNATURE + header + b"".join(chunks)

        def bad_crc(chunk):
            return chunk[:-4] + bytes(4)

        cases = [
            ("cut short in IDAT", whole[:50], "cannot decode the PNG"),
            ("IDAT with a bad CRC", file(bad_crc(idat), iend), "cannot decode the PNG: IDAT: CRC error"),
            ("IHDR with a bad CRC", PNG_SIGNATURE + bad_crc(header) + idat + iend,
             "cannot decode the PNG: IHDR: CRC error"),
            ("no IDAT", file(iend), "cannot decode the PNG"),
            ("too few scanlines", file(png_chunk(b"IDAT", zlib.compress(scanlines[:-3])), iend),
             "cannot decode the PNG: Not enough image data"),
            ("unknown critical chunk", file(png_chunk(b"ABCD", b"x"), idat, iend), "cannot decode the PNG"),
            ("filter type 7", file(png_chunk(b"IDAT", zlib.compress(b"\7" + scanlines[1:])), iend),
             "cannot decode the PNG"),
        ]
        for what, data, message in cases:
            name = self.write("broken.png", data)
            with self.subTest(what=what):
                code, out, err = run_module("ore", name, "0", "0")
                self.assertEqual((code, out), (MAP_PROBLEM, ""))
                self.assertTrue(err.startswith(f"gridseek: {name}: "), err)
                self.assertIn(message, err)

    def test_cells_off_the_map(self):
        maze = map_path("maze.bmp")
        cases = [
            (("path", maze, "-1", "1", "3", "1"), "start (-1, 1) is outside the 41 x 31 map"),
            (("path", maze, "1", "1", "41", "1"), "goal (41, 1) is outside the 41 x 31 map"),
            (("ore", maze, "1", "31"), "start (1, 31) is outside the 41 x 31 map"),
            (("ore", maze, "2147483647", "-2147483648"), "start (2147483647, -2147483648) is outside"),
            (("ore", maze, "2147483648", "0"), "must fit in 32 signed bits"),
        ]
        for args, message in cases:
            with self.subTest(args=args[2:]):
                code, out, err = run_module(*args)
                self.assertEqual((code, out), (MAP_PROBLEM, ""))
                self.assertIn(message, err)


class CommandLine(unittest.TestCase):
    def test_bad_command_lines(self):
        maze = map_path("maze.bmp")
        cases = [(), ("walk", maze), ("path", maze, "1", "1", "2"), ("ore", maze, "1", "2", "3"),
                 ("ore", maze, "1.5", "2"), ("ore", maze, "+-1", "0"), ("ore", maze, "1", "1", "--frobnicate"),
                 ("ore", maze, "1", "1", "--json=yes"), ("ore", maze, "1", "1", "--library"), ("ore",)]
        for args in cases:
            with self.subTest(args=args):
                code, out, err = run_module(*args)
                self.assertEqual((code, out), (USAGE, ""))
                self.assertIn("usage: python -m gridseek", err)

    def test_help_and_version(self):
        code, out, _ = run_module("--help")
        self.assertEqual(code, 0)
        for text in ("path", "ore", "--json", "--library PATH", "exit codes", "examples:"):
            self.assertIn(text, out)
        self.assertEqual(run_module("--version"), (0, f"gridseek {gridseek.__version__}\n", ""))

    def test_library_or_search_library_that_does_not_load(self):
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "missing.so")
            cases = [
                (("--library", missing), {}, f"gridseek: cannot load {missing}"),
                ((), {"GRIDSEEK_SEARCH_LIBRARY": missing}, f"gridseek: cannot load the search library {missing}"),
                (("--library", gridseek.default_library_path()), {"GRIDSEEK_SEARCH_LIBRARY": missing},
                 f"gridseek: cannot load the search library {missing}"),
            ]
            for options, env, message in cases:
                with self.subTest(options=options, env=env):
                    code, out, err = run_module("ore", map_path("maze.bmp"), "1", "1", *options, **env)
                    self.assertEqual((code, out), (LIBRARY_PROBLEM, ""))
                    self.assertTrue(err.startswith(message), err)


if __name__ == "__main__":
    unittest.main()
