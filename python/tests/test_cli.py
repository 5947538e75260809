"""python -m gridseek against the gridseek command-line tool: the same
arguments print the same result and end with the same exit code. Also the
PNG decoding against the tool's: the tool's --draw picture at one pixel a
cell shows the map as the library gets it.

Needs GRIDSEEK_TOOL (the tool's binary); PNG cases need Pillow.
"""

import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

import gridseek
from support import (HAVE_PIL, PNG_SIGNATURE, TOOL, bmp8, map_path, needs_pil, needs_tool, pixels_from_text, png,
                     png_chunk)

if HAVE_PIL:
    from PIL import Image

FOUND, NOT_FOUND, USAGE, INPUT, LIBRARY = 0, 1, 2, 3, 4


def run_tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=120)


def run_module(*args, **env):
    return subprocess.run([sys.executable, "-m", "gridseek", *args], capture_output=True, timeout=120,
                          env=dict(os.environ, **env))


def bmp_rows(bmp):
    width, height = struct.unpack_from("<ii", bmp, 18)
    row_size = (24 * width + 31) // 32 * 4
    return [[(bmp[54 + (height - 1 - y) * row_size + 3 * x + 2], bmp[54 + (height - 1 - y) * row_size + 3 * x + 1],
              bmp[54 + (height - 1 - y) * row_size + 3 * x]) for x in range(width)] for y in range(height)]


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

    def assertSameAsTool(self, *args, stderr=True):
        tool, module = run_tool(*args), run_module(*args)
        self.assertEqual(module.stdout.decode("utf-8", "replace"), tool.stdout.decode("utf-8", "replace"))
        self.assertEqual(module.returncode, tool.returncode, module.stderr.decode("utf-8", "replace"))
        if stderr:
            self.assertEqual(module.stderr, tool.stderr)
        self.assertEqual(module.stdout, tool.stdout)
        return tool


@needs_tool
class SameOutputAsTheTool(Runs):
    def test_searches_on_the_sample_maps(self):
        cases = [
            ("path", map_path("maze.bmp"), "1", "1", "39", "29"),
            ("path", map_path("field.bmp"), "2", "20", "60", "30"),
            ("path", map_path("field.bmp"), "2", "20", "14", "5"),
            ("path", map_path("maze.bmp"), "1", "1", "1", "1"),
            ("path", map_path("maze.bmp"), "-3", "+4", "40000", "-2147483648"),
            ("ore", map_path("cave.bmp"), "6", "16"),
            ("ore", map_path("cave.bmp"), "2147483647", "-2147483648"),
            ("ore", map_path("maze.bmp"), "32767", "-32768"),
        ]
        for args in cases:
            for extra in ((), ("--json",)):
                with self.subTest(args=args + extra):
                    self.assertSameAsTool(*args, *extra)

    def test_found_and_not_found_exit_codes(self):
        field = map_path("field.bmp")
        self.assertEqual(self.assertSameAsTool("path", field, "2", "20", "60", "30").returncode, FOUND)
        self.assertEqual(self.assertSameAsTool("path", field, "2", "20", "14", "5").returncode, NOT_FOUND)
        sealed = self.write("sealed.bmp", bmp8(3, 3, [(128, 128, 128), (255, 255, 255)],
                                               [[0, 0, 0], [0, 1, 0], [0, 0, 0]]))
        self.assertEqual(self.assertSameAsTool("ore", sealed, "1", "1").returncode, NOT_FOUND)

    def test_bmps_with_warnings(self):
        grey, white = (128, 128, 128), (255, 255, 255)
        good = bmp8(4, 2, [grey, white], [[1, 1, 1, 0], [0, 1, 1, 1]])
        cases = {
            "short": good[:40],
            "no pixel bytes": good[:62],
            "bfSize past the end": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {2: ("<I", 10 ** 6)}),
            "56-byte header": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {14: ("<I", 56)}),
            "3 bits": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {28: ("<H", 3)}),
            "table too long": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {46: ("<I", 4000)}),
            "bfOffBits past the end": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {10: ("<I", 4000)}),
            "compressed": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {30: ("<I", 1)}),
            "top row first": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {22: ("<i", -2)}),
            "no pixels": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {18: ("<i", 0)}),
            "16 bits": bmp8(4, 2, [grey, white], [[1] * 4] * 2, {28: ("<H", 16), 46: ("<I", 0)}),
        }
        for what, data in cases.items():
            name = self.write(what.replace(" ", "-") + ".bmp", data)
            for args in (("path", name, "0", "0", "2", "1"), ("ore", name, "1", "0", "--json")):
                with self.subTest(what=what, command=args[0]):
                    self.assertSameAsTool(*args)

    def test_map_names_in_json(self):
        data = bmp8(2, 1, [(255, 255, 255)], [[0, 0]])
        names = ['quote " and \\ backslash.bmp', "tab\tand\x01control.bmp", "карта.bmp"]
        if os.name == "posix":
            names.append(os.fsdecode(b"not UTF-8 \xff\xfe.bmp"))  # the bytes of the name go out as they are
        for name in names:
            path = self.write(name, data)
            with self.subTest(name=name):
                self.assertSameAsTool("path", path, "0", "0", "1", "0", "--json")
                self.assertSameAsTool("ore", path, "0", "0", "--json")

    def test_options_anywhere(self):
        maze = map_path("maze.bmp")
        for args in (("--json", "path", maze, "1", "1", "3", "1"), ("ore", "--json", maze, "1", "1"),
                     ("path", maze, "--", "-1", "-1", "3", "1"), ("ore", maze, "-1", "-2")):
            with self.subTest(args=args):
                self.assertSameAsTool(*args)

    def test_map_file_problems(self):
        not_a_map = self.write("notes.txt", b"hello")
        cases = [("path", "/no/such/map.bmp", "0", "0", "1", "1"), ("ore", self.tmp, "0", "0"),
                 ("ore", not_a_map, "0", "0")]
        for args in cases:
            with self.subTest(args=args):
                self.assertEqual(self.assertSameAsTool(*args).returncode, INPUT)

    def test_bad_command_lines(self):
        maze = map_path("maze.bmp")
        cases = [(), ("walk", maze), ("path", maze, "1", "1", "2"), ("ore", maze, "1", "2", "3"),
                 ("ore", maze, "1.5", "2"), ("ore", maze, "2147483648", "0"), ("ore", maze, "+-1", "0"),
                 ("ore", maze, "1", "1", "--frobnicate"), ("ore", maze, "1", "1", "--json=yes"),
                 ("ore", maze, "1", "1", "--library")]
        for args in cases:
            with self.subTest(args=args):
                tool, module = run_tool(*args), run_module(*args)
                self.assertEqual((module.returncode, module.stdout), (tool.returncode, tool.stdout))
                self.assertEqual(module.returncode, USAGE)
                # The same complaint, before a usage text that names each program.
                self.assertEqual(module.stderr.splitlines()[0], tool.stderr.splitlines()[0])

    def test_library_that_does_not_load(self):
        args = ("ore", map_path("maze.bmp"), "1", "1", "--library", os.path.join(self.tmp, "missing.so"))
        tool, module = run_tool(*args), run_module(*args)
        self.assertEqual((module.returncode, module.stdout), (tool.returncode, tool.stdout))
        self.assertEqual(module.returncode, LIBRARY)

    def test_version_names_the_same_release(self):
        tool, module = run_tool("--version"), run_module("--version")
        self.assertEqual(module.stdout, tool.stdout)
        self.assertEqual(module.stdout.decode(), f"gridseek {gridseek.__version__}\n")

    @needs_pil
    def test_png_maps(self):
        rows = ["..........", ".gggg.###.", ".g..g...#.", ".g..ggg.#.", "......g..."]
        pixels = pixels_from_text(rows)
        alpha = [[(255, 254, 253, 128, 1, 0)[(x + y) % 6] for x in range(10)] for y in range(5)]
        files = {
            "rgb": png(pixels),
            "rgba": png([[px + (a,) for px, a in zip(prow, arow)] for prow, arow in zip(pixels, alpha)]),
            "grey": png([[(px[0],) for px in row] for row in pixels]),
            "interlaced": png(pixels, interlace=True),
            "linear": png(pixels, gamma=1.0),
        }
        for what, data in files.items():
            name = self.write(what + ".png", data)
            for args in (("path", name, "0", "0", "9", "4"), ("ore", name, "2", "2", "--json")):
                with self.subTest(what=what, command=args[0]):
                    self.assertSameAsTool(*args)

    @needs_pil
    def test_broken_pngs(self):
        pixels = pixels_from_text(["....", ".#.."])
        whole = png(pixels)
        header, (idat_length,) = whole[8:33], struct.unpack_from(">I", whole, 33)
        idat, iend = whole[33:45 + idat_length], whole[45 + idat_length:]
        scanlines = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)
        stream = zlib.compress(scanlines)

        def file(*chunks):
            return PNG_SIGNATURE + header + b"".join(chunks)

        def bad_crc(chunk):
            return chunk[:-4] + bytes(4)

        # (what, file, whether the tool's message is libpng's own wording that we repeat)
        cases = [
            ("cut short in IDAT", whole[:50], True),
            ("no IEND", file(idat), True),
            ("IEND with a bad CRC", file(idat, bad_crc(iend)), True),
            ("bytes after IEND", whole + b"junk", True),
            ("ancillary chunk with a bad CRC", file(bad_crc(png_chunk(b"tEXt", b"a\0b")), idat, iend), True),
            ("IDAT with a bad CRC", file(bad_crc(idat), iend), True),
            ("IHDR with a bad CRC", PNG_SIGNATURE + bad_crc(header) + idat + iend, True),
            ("zlib stream cut", file(png_chunk(b"IDAT", stream[:len(stream) // 2]), iend), True),
            ("zlib stream without its check", file(png_chunk(b"IDAT", stream[:-4]), iend), True),
            ("too few scanlines", file(png_chunk(b"IDAT", zlib.compress(scanlines[:-3])), iend), True),
            ("more data than scanlines", file(png_chunk(b"IDAT", zlib.compress(scanlines + bytes(3))), iend), True),
            ("no IDAT", file(iend), True),
            ("unknown critical chunk", file(png_chunk(b"ABCD", b"x"), idat, iend), True),
            ("filter type 7", file(png_chunk(b"IDAT", zlib.compress(b"\7" + scanlines[1:])), iend), False),
            ("too wide", png([[(1,)] * 32768], depth=1), True),
        ]
        for what, data, same_message in cases:
            name = self.write("broken.png", data)
            with self.subTest(what=what):
                self.assertSameAsTool("ore", name, "0", "0", stderr=same_message)

    def test_png_of_16_bit_channels_is_refused(self):
        # The tool reads it; the package refuses it rather than give other colours.
        name = self.write("deep.png", png([[(65535, 65535, 65535)]], depth=16))
        self.assertEqual(run_tool("ore", name, "0", "0").returncode, FOUND)
        module = run_module("ore", name, "0", "0")
        self.assertEqual((module.returncode, module.stdout), (INPUT, b""))
        self.assertIn(b"16 bits per channel are not supported", module.stderr)


@needs_tool
@needs_pil
class PngDecodingAsTheTool(Runs):
    """The map the package makes of a PNG, pixel for pixel against the
    tool's picture of the same file."""

    def tool_picture(self, path, width, height):
        out = os.path.join(self.tmp, "picture.png")
        # Marks far off the map are left out: the picture is the map in a one-cell frame.
        far = "1000000"
        run = run_tool("path", path, far, far, far, far, "--draw", out, "--scale", "1")
        self.assertIn(run.returncode, (FOUND, NOT_FOUND), run.stderr)
        with Image.open(out) as picture:
            rgb = picture.convert("RGB")
            return [[rgb.getpixel((x + 1, y + 1)) for x in range(width)] for y in range(height)]

    def assertDecodesAsTheTool(self, what, data):
        path = self.write("map.png", data)
        mine = bmp_rows(gridseek.to_bmp(path))
        height, width = len(mine), len(mine[0])
        expected = self.tool_picture(path, width, height)
        wrong = [(x, y, mine[y][x], expected[y][x]) for y in range(height) for x in range(width)
                 if mine[y][x] != expected[y][x]]
        self.assertEqual(wrong[:5], [], f"{what}: {len(wrong)} pixels differ (x, y, ours, the tool's)")

    def test_every_colour_under_every_alpha(self):
        # One pixel for each (value, alpha): the whole composition table.
        pixels = [[(v, 255 - v, v // 2, a) for v in range(256)] for a in range(256)]
        self.assertDecodesAsTheTool("RGBA", png(pixels))

    def test_every_kind_of_png(self):
        rnd = random.Random(12)

        def samples(width, height, channels, top):
            return [[tuple(rnd.randrange(top + 1) for _ in range(channels)) for _ in range(width)]
                    for _ in range(height)]

        cases = {}
        for depth in (1, 2, 4, 8):
            top = (1 << depth) - 1
            palette = [(255, 255, 255)] + [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
                                           for _ in range(top)]
            cases[f"grey {depth}"] = png(samples(13, 7, 1, top), depth=depth)
            cases[f"grey {depth}, tRNS"] = png(samples(13, 7, 1, top), depth=depth,
                                               trns=struct.pack(">H", max(1, top // 2)))
            cases[f"grey {depth}, tRNS out of range"] = png(samples(5, 2, 1, top), depth=depth,
                                                            trns=struct.pack(">H", top + 1))
            cases[f"palette {depth}"] = png(samples(13, 7, 1, top), depth=depth, colour_type=3, palette=palette)
            cases[f"palette {depth}, tRNS"] = png(samples(13, 7, 1, top), depth=depth, colour_type=3,
                                                  palette=palette, trns=bytes((254, 0, 128))[:top + 1])
        cases["RGB, tRNS"] = png([[(255, 255, 255), (1, 2, 3), (1, 2, 4), (0, 0, 0)]],
                                 trns=struct.pack(">HHH", 1, 2, 3))
        cases["grey and alpha"] = png(samples(16, 16, 2, 255))
        cases["RGBA"] = png(samples(16, 16, 4, 255))
        cases["RGB, interlaced"] = png(samples(11, 9, 3, 255), interlace=True)
        cases["RGBA, interlaced"] = png(samples(11, 9, 4, 255), interlace=True)
        ramp = [[(v, v, v) for v in range(256)]]
        # Around the edges where opaque pixels begin to be corrected: without alpha at 0.43181 and
        # 0.47848, with alpha at 0.43289 and 0.47848.
        # and where linear light is taken as it stands: 0.95238 to 1.05263.
        for gamma in (1.0, 0.8, 0.6, 0.48, 0.47848, 0.47847, 0.4329, 0.43289, 0.43182, 0.43181, 0.43, 0.3,
                      0.95237, 0.95238, 1.05263, 1.05264, 2.2):
            cases[f"RGB, gAMA {gamma}"] = png(ramp, gamma=gamma)
            cases[f"RGBA, gAMA {gamma}"] = png(samples(32, 32, 4, 255), gamma=gamma)
        cases["sRGB chunk over gAMA 1.0"] = png(ramp, gamma=1.0, srgb=True)
        grey_palette = [(v, v, v) for v in range(256)]
        for gamma in (0.8, 0.4329, 0.43289):
            cases[f"palette, tRNS, gAMA {gamma}"] = png([[(v,) for v in range(256)]], colour_type=3,
                                                        palette=grey_palette, trns=bytes((255, 128, 0)), gamma=gamma)
            cases[f"RGB, tRNS, gAMA {gamma}"] = png(ramp, trns=struct.pack(">HHH", 9, 9, 9), gamma=gamma)
        for what, data in cases.items():
            with self.subTest(what=what):
                self.assertDecodesAsTheTool(what, data)


if __name__ == "__main__":
    unittest.main()
