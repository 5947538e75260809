"""Tests of the gridseek command-line tool: runs the built binary on the
sample maps and on bad input, checking output, pictures and exit codes.

Run: GRIDSEEK_TOOL=build/release/tools/gridseek python3 -m unittest tools/tests/test_cli.py
"""

import json
import os
import random
import re
import struct
import subprocess
import tempfile
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAPS = os.path.join(ROOT, "examples", "maps")
TOOL = os.environ.get("GRIDSEEK_TOOL", os.path.join(ROOT, "build", "release", "tools", "gridseek"))
LIBRARY = os.environ.get("GRIDSEEK_LIBRARY")

# Exit codes.
FOUND, NOT_FOUND, USAGE, INPUT, LIBRARY_PROBLEM = 0, 1, 2, 3, 4

# Colours of the drawing.
START_GREEN = (20, 170, 60)
GOAL_RED = (220, 30, 30)
PATH_LINE = (20, 60, 200)
ORE_MARK = (235, 0, 200)

SIDES = {1: (-1, 1, "lower left"), 2: (0, 1, "below"), 3: (1, 1, "lower right"), 4: (1, 0, "right"),
         5: (1, -1, "upper right"), 6: (0, -1, "above"), 7: (-1, -1, "upper left"), 8: (-1, 0, "left")}

TEXT_COLOURS = {".": (255, 255, 255), "#": (0, 0, 0), "g": (128, 128, 128)}


def map_path(name):
    return os.path.join(MAPS, name)


def run(*args):
    result = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout, result.stderr


def pixels_from_text(rows):
    return [[TEXT_COLOURS[ch] for ch in row] for row in rows]


def bmp24(pixels):
    """A 24-bit BMP of rows of (r, g, b), top row first, from the Python
    package's BMP writer (python/src in this checkout; the package need not
    be installed)."""
    import sys
    source = os.path.join(ROOT, "python", "src")
    if source not in sys.path:
        sys.path.insert(0, source)
    from gridseek._bmp import bmp24_of_pixels
    return bmp24_of_pixels(pixels)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Samples a pixel of each PNG colour type.
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
# The passes of Adam7 interlacing: first column and row, then steps.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_scanline(values, depth):
    """Samples packed at `depth` bits, big-endian, after filter byte 0."""
    if depth == 16:
        return b"\0" + b"".join(struct.pack(">H", v) for v in values)
    if depth == 8:
        return b"\0" + bytes(values)
    per_byte = 8 // depth
    packed = bytearray()
    for i in range(0, len(values), per_byte):
        byte = 0
        for j, v in enumerate(values[i:i + per_byte]):
            byte |= v << (8 - depth * (j + 1))
        packed.append(byte)
    return b"\0" + bytes(packed)


def png_of(samples, colour_type, depth, palette=None, trns=None, chunks=(), interlace=False):
    """A PNG of rows of sample tuples as stored (palette indices for colour
    type 3); `chunks` are (kind, data) pairs put before PLTE."""
    width, height = len(samples[0]), len(samples)
    raw = bytearray()
    for x0, y0, dx, dy in ADAM7 if interlace else [(0, 0, 1, 1)]:
        for y in range(y0, height, dy):
            values = [v for x in range(x0, width, dx) for v in samples[y][x]]
            if values:
                raw += png_scanline(values, depth)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    body = png_chunk(b"IHDR", ihdr)
    for kind, data in chunks:
        body += png_chunk(kind, data)
    if palette is not None:
        body += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        body += png_chunk(b"tRNS", trns)
    return PNG_SIGNATURE + body + png_chunk(b"IDAT", zlib.compress(bytes(raw))) + png_chunk(b"IEND", b"")


def png(pixels, alpha=None):
    """An 8-bit RGB (or RGBA, with alpha[y][x]) PNG."""
    if alpha is None:
        return png_of(pixels, 2, 8)
    return png_of([[p + (alpha[y][x],) for x, p in enumerate(row)] for y, row in enumerate(pixels)], 6, 8)


def onto_black(c, a):
    """The composition of a channel value c under alpha a onto black."""
    return (c * a + 127) // 255


def png_map(samples, colour_type, depth, palette=None, trns=None):
    """The map a PNG must give, pixel by pixel: samples expanded to 8-bit
    RGBA as PNG defines them (16-bit samples keep their high byte, tRNS is
    matched against the stored samples), then composed onto black."""
    def eight(v):
        return v >> 8 if depth == 16 else v * 255 // ((1 << depth) - 1)

    key = struct.unpack(f">{len(trns) // 2}H", trns) if trns is not None and colour_type in (0, 2) else None
    rows = []
    for row in samples:
        out = []
        for s in row:
            if colour_type == 3:
                rgb = palette[s[0]]
                a = trns[s[0]] if trns is not None and s[0] < len(trns) else 255
            elif colour_type in (0, 2):
                rgb = tuple(eight(v) for v in s) * (3 if colour_type == 0 else 1)
                a = 0 if key == tuple(s) else 255
            else:
                rgb = tuple(eight(v) for v in s[:-1]) * (3 if colour_type == 4 else 1)
                a = eight(s[-1])
            out.append(tuple(onto_black(c, a) for c in rgb))
        rows.append(out)
    return rows


def read_bmp24(path):
    """(width, height, rows of (r, g, b)) of a bottom-up 24-bit BMP, as the tool writes them."""
    with open(path, "rb") as f:
        data = f.read()
    magic, size, _, _, offset = struct.unpack("<2sIHHI", data[:14])
    header, width, height, planes, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    assert (magic, size, header, planes, bits, compression) == (b"BM", len(data), 40, 1, 24, 0)
    row_size = (24 * width + 31) // 32 * 4
    rows = []
    for y in range(height):
        line = data[offset + (height - 1 - y) * row_size:][:3 * width]
        rows.append([(line[3 * x + 2], line[3 * x + 1], line[3 * x]) for x in range(width)])
    return width, height, rows


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB PNG, as the tool writes them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        prev = line
    return width, height, rows


class Workspace(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path


class Help(unittest.TestCase):
    def test_help_shows_usage_and_examples(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        for text in ("gridseek path MAP X0 Y0 X1 Y1", "gridseek ore MAP X Y", "--draw OUT.png", "--json",
                     "--library PATH", "Exit codes", "Examples:", "examples/maps/maze.bmp"):
            self.assertIn(text, out)

    def test_version(self):
        code, out, _ = run("--version")
        self.assertEqual(code, 0)
        self.assertRegex(out, r"^gridseek \d+\.\d+\.\d+\n$")


class PathCommand(Workspace):
    def test_maze_path_in_words(self):
        code, out, err = run("path", map_path("maze.bmp"), "1", "1", "39", "29")
        self.assertEqual((code, err), (FOUND, ""))
        first, *lines = out.splitlines()
        m = re.fullmatch(r"path from \(1, 1\) to \(39, 29\): (\d+) cells", first)
        self.assertIsNotNone(m, first)
        cells = [tuple(map(int, c)) for c in re.findall(r"\((-?\d+), (-?\d+)\)", " ".join(lines))]
        self.assertEqual(len(cells), int(m.group(1)))
        self.assertEqual((cells[0], cells[-1]), ((1, 1), (39, 29)))

    def test_json_matches_the_text(self):
        code, out, _ = run("path", map_path("field.bmp"), "2", "20", "60", "30", "--json")
        self.assertEqual(code, FOUND)
        doc = json.loads(out)
        self.assertEqual((doc["command"], doc["found"], doc["map_decodes"]), ("path", True, True))
        self.assertEqual((doc["start"], doc["goal"]), ([2, 20], [60, 30]))
        self.assertEqual(doc["length"], len(doc["cells"]))
        self.assertEqual((doc["cells"][0], doc["cells"][-1]), ([2, 20], [60, 30]))
        self.assertEqual(doc["warnings"], [])
        _, text, _ = run("path", map_path("field.bmp"), "2", "20", "60", "30")
        self.assertIn(f": {doc['length']} cells", text)

    def test_goal_in_a_wall_is_no_path_with_exit_1(self):
        code, out, _ = run("path", map_path("field.bmp"), "2", "20", "14", "5")
        self.assertEqual((code, out), (NOT_FOUND, "no path from (2, 20) to (14, 5)\n"))
        code, out, _ = run("--json", "path", map_path("field.bmp"), "2", "20", "14", "5")
        self.assertEqual(code, NOT_FOUND)
        doc = json.loads(out)
        self.assertEqual((doc["found"], doc["length"], doc["cells"]), (False, 0, []))

    def test_negative_and_signed_coordinates(self):
        code, out, _ = run("path", map_path("field.bmp"), "-1", "0", "0", "0", "--json")
        self.assertEqual(code, FOUND)
        self.assertEqual(json.loads(out)["cells"], [[-1, 0], [0, 0]])
        # Exact 32-bit coordinates, not the low 16 bits of a word.
        code, out, _ = run("path", map_path("field.bmp"), "--json", "--", "40000", "-40000", "40000", "-40000")
        self.assertEqual(code, FOUND)
        self.assertEqual(json.loads(out)["cells"], [[40000, -40000], [40000, -40000]])

    def test_png_map_gives_the_same_path_as_the_bmp(self):
        rows = ["..........", ".######...", "......#...", "..g...#...", "......#..."]
        bmp = self.write("m.bmp", bmp24(pixels_from_text(rows)))
        pngfile = self.write("m.png", png(pixels_from_text(rows)))
        results = []
        for path in (bmp, pngfile):
            code, out, err = run("path", path, "0", "4", "9", "4", "--json")
            self.assertEqual((code, err), (FOUND, ""))
            results.append(json.loads(out)["cells"])
        self.assertEqual(results[0], results[1])

    def test_transparent_png_pixels_are_black(self):
        pixels = pixels_from_text(["...", "...", "..."])
        alpha = [[255, 255, 255], [255, 0, 255], [255, 255, 255]]
        path = self.write("a.png", png(pixels, alpha))
        code, out, _ = run("ore", path, "0", "1", "--json")
        doc = json.loads(out)
        self.assertEqual(code, FOUND)
        # (0, 1) sees outside the map first: lower left is (-1, 2).
        self.assertEqual((doc["cell"], doc["direction"]), ([0, 1], 1))
        code, out, _ = run("path", path, "0", "1", "2", "1", "--json")
        self.assertNotIn([1, 1], json.loads(out)["cells"])


class ExactCoordinates(Workspace):
    """Cells past 32767 come out as they are, in text and JSON: no 16-bit words."""

    def test_wide_maps(self):
        # 70,000 x 3: a white middle row in grey; outside the map reads black.
        wide = self.write("wide.bmp", bmp24([[(128, 128, 128)] * 70000, [(255, 255, 255)] * 70000,
                                             [(128, 128, 128)] * 70000]))
        # 40,000 x 1, all white, as a PNG.
        row = self.write("row.png", png([[(255, 255, 255)] * 40000]))
        cases = [  # (arguments, JSON fields expected, a line the text holds)
            (["path", wide, "40000", "1", "69990", "1"],
             {"start": [40000, 1], "goal": [69990, 1], "length": 29991},
             "(40000, 1) (40001, 1)"),
            (["path", row, "39990", "0", "39999", "0"],
             {"found": True, "length": 10, "cells": [[x, 0] for x in range(39990, 40000)]},
             "path from (39990, 0) to (39999, 0): 10 cells"),
            (["ore", wide, "50000", "1"],
             {"cell": [69999, 1], "direction": 3, "ore": [70000, 2]},
             "ore next to cell (69999, 1): direction 3 (lower right), black pixel at (70000, 2)"),
            (["tree", wide, "50000", "1"],
             {"reached": 70000, "farthest_depth": 50000, "farthest": [0, 1], "farthest_count": 1},
             "path search tree from (50000, 1): 70000 cells reached; the farthest, 50000 steps away: (0, 1)"),
            (["path", wide, "-40000", "1", "-40000", "1"],
             {"cells": [[-40000, 1], [-40000, 1]]},
             "(-40000, 1) (-40000, 1)"),
            (["path", wide, "-2147483648", "1", "-2147483648", "1"],
             {"cells": [[-2147483648, 1], [-2147483648, 1]]},
             "(-2147483648, 1) (-2147483648, 1)"),
        ]
        for args, fields, line in cases:
            with self.subTest(args=args[0:1] + args[2:]):
                code, out, err = run(*args, "--json")
                self.assertEqual(code, FOUND, err)
                doc = json.loads(out)
                self.assertEqual({k: doc[k] for k in fields}, fields)
                if "cells" in doc:
                    self.assertEqual(len(doc["cells"]), doc["length"])
                    self.assertEqual((doc["cells"][0], doc["cells"][-1]), (doc["start"], doc["goal"]))
                code, out, _ = run(*args)
                self.assertEqual(code, FOUND)
                self.assertIn(line, out)


class PngMaps(Workspace):
    """The map the tool hands the library for a PNG, read from its picture at
    one pixel a cell, where the map lies at (1, 1) inside a frame."""

    def map_of(self, data):
        """(rows of the map as (r, g, b), standard error) of a PNG's bytes."""
        width, height = struct.unpack(">II", data[16:24])
        path = self.write("map.png", data)
        out = os.path.join(self.dir, "picture.bmp")
        far = "1000000"  # start and goal far off the map: no mark covers it
        code, _, err = run("path", path, far, far, far, far, "--draw", out, "--scale", "1")
        self.assertEqual(code, FOUND, err)
        _, _, rows = read_bmp24(out)
        return [row[1:width + 1] for row in rows[1:height + 1]], err

    def assertMapIs(self, data, expected):
        got, err = self.map_of(data)
        wrong = [(x, y, got[y][x], want) for y, row in enumerate(expected) for x, want in enumerate(row)
                 if got[y][x] != want]
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels differ (x, y, the tool's, expected)")
        return err

    def test_every_colour_value_under_every_alpha(self):
        # One pixel for each value v and alpha a, in all three channels.
        samples = [[(v, 255 - v, v // 3, a) for v in range(256)] for a in range(256)]
        got, _ = self.map_of(png_of(samples, 6, 8))
        wrong = [(v, a, got[a][v]) for a in range(256) for v in range(256)
                 if got[a][v] != (onto_black(v, a), onto_black(255 - v, a), onto_black(v // 3, a))]
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels differ from round(c * a / 255)")
        # The formula is round(c * a / 255): spot checks worked out by hand.
        for (v, a), want in {(255, 255): 255, (255, 254): 254, (1, 128): 1, (1, 127): 0, (200, 0): 0,
                             (100, 51): 20, (3, 85): 1, (128, 128): 64}.items():
            with self.subTest(value=v, alpha=a):
                self.assertEqual(got[a][v][0], want)
        # Opaque pixels keep their colour; white stays white (passable) at alpha 255 only.
        self.assertEqual([got[255][v][0] for v in range(256)], list(range(256)))
        self.assertEqual([a for a in range(256) if got[a][255][0] == 255], [255])

    def test_every_kind_of_png(self):
        rnd = random.Random(18)

        def samples(width, height, channels, top, keys=()):
            rows = [[tuple(rnd.randint(0, top) for _ in range(channels)) for _ in range(width)] for _ in range(height)]
            for i, key in enumerate(keys):  # pixels that must be there, e.g. a tRNS colour
                rows[i % height][(3 * i) % width] = key
            return rows

        cases = []  # (name, samples, colour type, depth, palette, tRNS, chunks, interlaced)
        for depth in (1, 2, 4, 8, 16):
            top = (1 << depth) - 1
            cases.append((f"grey {depth}", samples(13, 7, 1, top), 0, depth, None, None, (), False))
            key = (top // 2 or 1,)
            cases.append((f"grey {depth}, tRNS", samples(13, 7, 1, top, [key] * 3), 0, depth, None,
                          struct.pack(">H", *key), (), False))
        # tRNS matches the stored 16-bit sample: the same high byte with another low byte stays opaque.
        cases.append(("grey 16, tRNS on the low byte", [[(0x1234,), (0x12FF,), (0x1200,)]], 0, 16, None,
                      struct.pack(">H", 0x1234), (), False))
        cases.append(("RGB 16, tRNS on the low byte", [[(0xFFFF, 0x8001, 0), (0xFFFF, 0x8000, 0), (0xFF00, 0x8001, 0)]],
                      2, 16, None, struct.pack(">HHH", 0xFFFF, 0x8001, 0), (), False))
        for depth in (8, 16):
            top = (1 << depth) - 1
            cases.append((f"grey+alpha {depth}", samples(11, 6, 2, top, [(top, 0), (top, top)]), 4, depth, None,
                          None, (), False))
            cases.append((f"RGB {depth}", samples(11, 6, 3, top, [(top, top, top)]), 2, depth, None, None, (), False))
            key = (top, top // 3, 7)
            cases.append((f"RGB {depth}, tRNS", samples(11, 6, 3, top, [key] * 3), 2, depth, None,
                          struct.pack(">HHH", *key), (), False))
            cases.append((f"RGBA {depth}", samples(11, 6, 4, top, [(top, top, top, top), (top, top, top, 0)]), 6,
                          depth, None, None, (), False))
        for depth in (1, 2, 4, 8):
            entries = min(1 << depth, 20)
            palette = [(255, 255, 255), (0, 0, 0)] + [tuple(rnd.randrange(256) for _ in range(3))
                                                       for _ in range(entries - 2)]
            indices = samples(9, 5, 1, entries - 1)
            cases.append((f"palette {depth}", indices, 3, depth, palette, None, (), False))
            # tRNS shorter than the palette: the entries after it are opaque.
            alphas = bytes([0, 255] + [rnd.randrange(256) for _ in range(max(0, entries // 2 - 2))])
            cases.append((f"palette {depth}, tRNS", indices, 3, depth, palette, alphas, (), False))
        # Colour-space chunks change nothing: samples are taken as stored.
        colour_space = ((b"gAMA", struct.pack(">I", 100000)), (b"cHRM", struct.pack(">8I", *[31270, 32900] * 4)),
                        (b"sRGB", b"\0"), (b"iCCP", b"profile\0\0" + zlib.compress(b"not an ICC profile")))
        for kind, data in colour_space:
            name = kind.decode()
            cases.append((f"RGB 8, {name}", samples(16, 16, 3, 255), 2, 8, None, None, ((kind, data),), False))
        cases.append(("RGBA 8, gAMA 1.0", samples(16, 16, 4, 255), 6, 8, None, None, colour_space[:1], False))
        cases.append(("grey+alpha 16, gAMA 0.2", samples(9, 4, 2, 65535), 4, 16, None, None,
                      ((b"gAMA", struct.pack(">I", 20000)),), False))
        # Interlaced files, down to pictures that leave passes empty.
        cases.append(("RGBA 8, interlaced", samples(13, 7, 4, 255), 6, 8, None, None, (), True))
        cases.append(("grey 2, tRNS, interlaced", samples(13, 7, 1, 3, [(1,)] * 3), 0, 2, None, struct.pack(">H", 1),
                      (), True))
        cases.append(("palette 4, interlaced", samples(9, 9, 1, 5), 3, 4, [(255, 255, 255), (1, 2, 3), (0, 0, 0),
                                                                            (9, 9, 9), (4, 5, 6), (7, 8, 9)],
                      b"\x80\x00", (), True))
        cases.append(("RGB 16, interlaced, 1 x 1", [[(0xABCD, 0x1234, 0xFF00)]], 2, 16, None, None, (), True))
        cases.append(("grey 8, interlaced, 3 x 2", samples(3, 2, 1, 255), 0, 8, None, None, (), True))
        for name, rows, colour_type, depth, palette, trns, chunks, interlace in cases:
            with self.subTest(kind=name):
                data = png_of(rows, colour_type, depth, palette, trns, chunks, interlace)
                err = self.assertMapIs(data, png_map(rows, colour_type, depth, palette, trns))
                self.assertNotIn("PNG", err)

    def test_decoder_warnings_are_passed_on(self):
        cases = [
            # A tRNS grey level no 2-bit sample can have: nothing is transparent.
            ("tRNS out of range", [[(0,), (3,)]], 0, 2, None, struct.pack(">H", 4), (),
             "the PNG decoder warns: tRNS chunk has out-of-range samples"),
        ]
        for name, rows, colour_type, depth, palette, trns, chunks, warning in cases:
            with self.subTest(name=name):
                err = self.assertMapIs(png_of(rows, colour_type, depth, palette, trns, chunks),
                                       png_map(rows, colour_type, depth, palette, trns))
                self.assertIn(warning, err)
        # An ancillary chunk with a wrong checksum is skipped with a warning.
        data = bytearray(png_of([[(10, 20, 30)]], 2, 8, chunks=((b"tEXt", b"Comment\0hello"),)))
        at = data.index(b"tEXt") + 4 + len(b"Comment\0hello")
        data[at] ^= 0xFF
        err = self.assertMapIs(bytes(data), [[(10, 20, 30)]])
        self.assertIn("the PNG decoder warns: tEXt: CRC error", err)


class OreCommand(Workspace):
    def test_cave_ore_in_words_and_json_agree(self):
        code, out, _ = run("ore", map_path("cave.bmp"), "6", "16")
        self.assertEqual(code, FOUND)
        m = re.fullmatch(r"ore next to cell \((\d+), (\d+)\): direction (\d) \(([a-z ]+)\), "
                         r"black pixel at \((\d+), (\d+)\)\n", out)
        self.assertIsNotNone(m, out)
        x, y, d, side, ox, oy = m.groups()
        dx, dy, expected_side = SIDES[int(d)]
        self.assertEqual(side, expected_side)
        self.assertEqual((int(ox), int(oy)), (int(x) + dx, int(y) + dy))
        code, out, _ = run("ore", map_path("cave.bmp"), "6", "16", "--json")
        doc = json.loads(out)
        self.assertEqual((doc["cell"], doc["direction"], doc["side"], doc["ore"]),
                         ([int(x), int(y)], int(d), side, [int(ox), int(oy)]))

    def test_every_direction_is_named(self):
        for code_, (dx, dy, side) in SIDES.items():
            rows = [list("ggggg") for _ in range(5)]
            rows[2][2] = "."
            rows[2 + dy][2 + dx] = "#"
            path = self.write(f"d{code_}.bmp", bmp24(pixels_from_text(["".join(r) for r in rows])))
            with self.subTest(side=side):
                code, out, _ = run("ore", path, "2", "2")
                self.assertEqual(code, FOUND)
                self.assertIn(f"direction {code_} ({side})", out)

    def test_enclosed_flood_is_no_ore_with_exit_1(self):
        path = self.write("closed.bmp", bmp24(pixels_from_text(["ggggg", "g...g", "ggggg"])))
        code, out, _ = run("ore", path, "2", "1")
        self.assertEqual((code, out), (NOT_FOUND, "no ore reachable from (2, 1)\n"))
        code, out, _ = run("ore", path, "2", "1", "--json")
        self.assertEqual(code, NOT_FOUND)
        self.assertFalse(json.loads(out)["found"])


class Drawing(Workspace):
    def centre(self, rows, scale, cell):
        # The picture has a frame of one cell around the map.
        x, y = cell
        return rows[(y + 1) * scale + scale // 2][(x + 1) * scale + scale // 2]

    def test_path_picture_is_scaled_with_start_goal_and_path_marked(self):
        out_png = os.path.join(self.dir, "maze.png")
        code, out, _ = run("path", map_path("maze.bmp"), "1", "1", "39", "29", "--draw", out_png, "--scale", "8",
                           "--json")
        self.assertEqual(code, FOUND)
        cells = [tuple(c) for c in json.loads(out)["cells"]]
        width, height, rows = read_png(out_png)
        self.assertEqual((width, height), ((41 + 2) * 8, (31 + 2) * 8))
        self.assertEqual(self.centre(rows, 8, (1, 1)), START_GREEN)
        self.assertEqual(self.centre(rows, 8, (39, 29)), GOAL_RED)
        middle = cells[len(cells) // 2]
        self.assertEqual(self.centre(rows, 8, middle), PATH_LINE)
        # A wall cell far from the path keeps its colour: nearest-neighbour scaling, no smoothing.
        self.assertEqual(self.centre(rows, 8, (0, 15)), (0, 0, 0))

    def test_picture_named_bmp_is_a_bmp_with_the_same_pixels(self):
        pictures = {}
        for name in ("cave.png", "cave.bmp", "cave.BMP"):
            out = os.path.join(self.dir, name)
            code, _, _ = run("ore", map_path("cave.bmp"), "6", "16", "--draw", out, "--scale", "3")
            self.assertEqual(code, FOUND)
            pictures[name] = (read_png if name.endswith(".png") else read_bmp24)(out)
        self.assertEqual(pictures["cave.bmp"], pictures["cave.png"])
        self.assertEqual(pictures["cave.BMP"], pictures["cave.png"])

    def test_automatic_scale_fits_about_1024_pixels(self):
        out_png = os.path.join(self.dir, "field.png")
        code, _, _ = run("path", map_path("field.bmp"), "2", "20", "60", "30", "--draw=" + out_png)
        self.assertEqual(code, FOUND)
        width, height, _ = read_png(out_png)
        self.assertEqual((width, height), (66 * 15, 42 * 15))

    def test_no_path_still_draws_start_and_goal(self):
        out_png = os.path.join(self.dir, "none.png")
        code, _, _ = run("path", map_path("field.bmp"), "2", "20", "14", "5", "--draw", out_png, "--scale", "6")
        self.assertEqual(code, NOT_FOUND)
        _, _, rows = read_png(out_png)
        self.assertEqual(self.centre(rows, 6, (2, 20)), START_GREEN)
        self.assertEqual(self.centre(rows, 6, (14, 5)), GOAL_RED)

    def test_ore_picture_marks_the_cell_the_pixel_and_an_arrow(self):
        out_png = os.path.join(self.dir, "cave.png")
        code, out, _ = run("ore", map_path("cave.bmp"), "6", "16", "--json", "--draw", out_png, "--scale", "10")
        self.assertEqual(code, FOUND)
        doc = json.loads(out)
        _, _, rows = read_png(out_png)
        self.assertEqual(self.centre(rows, 10, (6, 16)), START_GREEN)
        cx, cy = doc["cell"]
        ox, oy = doc["ore"]
        self.assertEqual(self.centre(rows, 10, (cx, cy)), ORE_MARK)  # the arrow starts here
        # The black pixel: outlined, still black inside.
        self.assertEqual(rows[(oy + 1) * 10 - 1][(ox + 1) * 10 + 1], ORE_MARK)
        self.assertEqual(rows[(oy + 1) * 10 + 2][(ox + 2) * 10 - 3], (0, 0, 0))

    def test_ore_outside_the_map_is_drawn_in_the_frame(self):
        path = self.write("edge.bmp", bmp24(pixels_from_text(["...", "..."])))
        out_png = os.path.join(self.dir, "edge.png")
        code, out, _ = run("ore", path, "0", "0", "--json", "--draw", out_png, "--scale", "4")
        self.assertEqual(code, FOUND)
        self.assertEqual(json.loads(out)["ore"], [-1, 1])
        width, height, _ = read_png(out_png)
        self.assertEqual((width, height), (5 * 4, 4 * 4))

    def test_far_away_start_is_clipped_with_a_warning(self):
        out_png = os.path.join(self.dir, "far.png")
        code, _, err = run("path", map_path("maze.bmp"), "1000", "1000", "1", "1", "--draw", out_png, "--scale", "2")
        self.assertEqual(code, NOT_FOUND)
        self.assertIn("not drawn", err)
        self.assertTrue(os.path.getsize(out_png) > 0)

    def test_missing_output_directory_is_an_error(self):
        code, _, err = run("path", map_path("maze.bmp"), "1", "1", "3", "1", "--draw",
                           os.path.join(self.dir, "no", "such", "dir", "x.png"))
        self.assertEqual(code, INPUT)
        self.assertIn("cannot write", err)


class BadInput(Workspace):
    def assert_fails(self, args, code, message):
        got, out, err = run(*args)
        self.assertEqual(got, code, (out, err))
        self.assertIn(message, err)
        self.assertNotIn("Segmentation", err)

    def test_missing_file(self):
        self.assert_fails(["path", os.path.join(self.dir, "nope.bmp"), "0", "0", "1", "1"], INPUT, "no such file")

    def test_directory(self):
        self.assert_fails(["ore", self.dir, "0", "0"], INPUT, "is a directory")

    def test_non_image_file(self):
        for name, data in (("notes.bmp", b"hello, world\n"), ("empty.png", b""), ("one.bmp", b"B")):
            with self.subTest(name=name):
                self.assert_fails(["path", self.write(name, data), "0", "0", "1", "1"], INPUT, "not a map image")

    def test_undecodable_png(self):
        pixels = [[(x * 7 % 256, y * 5 % 256, (x ^ y) % 256) for x in range(64)] for y in range(64)]
        good = png_of(pixels, 2, 8)
        idat = good.index(b"IDAT")
        idat_length = struct.unpack(">I", good[idat - 4:idat])[0]
        idat_crc = idat + 4 + idat_length

        def with_idat(data):
            return good[:idat - 4] + png_chunk(b"IDAT", data) + good[idat_crc + 4:]

        raw = b"".join(png_scanline([v for p in row for v in p], 8) for row in pixels)
        bad_crc = bytearray(good)
        bad_crc[idat_crc] ^= 0xFF
        wide = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1000001, 1, 1, 0, 0, 0, 0))
        tall = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1000001, 1, 0, 0, 0, 0))
        cases = {
            "garbage.png": (b"\x89PNG\r\n\x1a\n" + b"\x00" * 40, "cannot decode the PNG"),
            "truncated.png": (png(pixels_from_text(["...", "..."]))[:40], "cannot decode the PNG"),
            "cut in the pixels.png": (good[:idat + 4 + idat_length // 2], "cannot decode the PNG: the file ends early"),
            "no IEND.png": (good[:-12], "cannot decode the PNG: the file ends early"),
            "IDAT checksum.png": (bytes(bad_crc), "cannot decode the PNG: IDAT: CRC error"),
            "not zlib.png": (with_idat(b"\x78\x9c" + bytes(range(200))), "cannot decode the PNG"),
            "short of pixels.png": (with_idat(zlib.compress(raw[:len(raw) // 2])),
                                    "cannot decode the PNG: Not enough image data"),
            "no palette.png": (png_of([[(0,), (1,)]], 3, 8), "cannot decode the PNG"),
            "index beyond the palette.png": (png_of([[(0,), (3,)]], 3, 2, palette=[(0, 0, 0), (255, 255, 255)]),
                                             "cannot decode the PNG: pixel (1, 0) has palette index 3, beyond the 2 "
                                             "entries"),
            "index beyond the palette, interlaced.png": (
                png_of([[(1,)] * 3, [(1,), (0,), (2,)]], 3, 8, palette=[(0, 0, 0), (255, 255, 255)], interlace=True),
                "cannot decode the PNG: pixel (2, 1) has palette index 2, beyond the 2 entries"),
            "bit depth 3.png": (PNG_SIGNATURE + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 3, 0, 0, 0, 0)) +
                                png_of([[(0,)]], 0, 8)[33:], "cannot decode the PNG"),
            "tRNS of the wrong length.png": (png_of([[(1, 2, 3)]], 2, 8, trns=b"\0\1"), "cannot decode the PNG"),
            "wide.png": (PNG_SIGNATURE + wide + good[idat - 4:],
                         "the PNG is 1000001 x 1 pixels; at most 1000000 on a side"),
            "tall.png": (PNG_SIGNATURE + tall + good[idat - 4:],
                         "the PNG is 1 x 1000001 pixels; at most 1000000 on a side"),
        }
        for name, (data, message) in cases.items():
            with self.subTest(name=name):
                self.assert_fails(["ore", self.write(name, data), "0", "0"], INPUT, message)

    def test_non_integer_coordinates(self):
        for bad in ("1.5", "abc", "", "0x10", "99999999999", "2147483648", "1e3", " 1", "+-1"):
            with self.subTest(coordinate=bad):
                self.assert_fails(["path", map_path("maze.bmp"), "1", bad, "3", "1"], USAGE, "must be an integer")

    def test_extreme_integers_are_accepted(self):
        code, _, _ = run("path", map_path("maze.bmp"), "-2147483648", "2147483647", "+5", "-0")
        self.assertEqual(code, NOT_FOUND)

    def test_command_line_mistakes(self):
        cases = [
            ([], "no command given"),
            (["walk", map_path("maze.bmp"), "1", "1"], "unknown command 'walk'"),
            (["path", map_path("maze.bmp"), "1", "1", "3"], "path takes MAP X0 Y0 X1 Y1"),
            (["ore", map_path("maze.bmp"), "1"], "ore takes MAP X Y"),
            (["ore", map_path("maze.bmp"), "1", "1", "--frobnicate"], "unknown option --frobnicate"),
            (["ore", map_path("maze.bmp"), "1", "1", "--draw"], "--draw needs a value"),
            (["ore", map_path("maze.bmp"), "1", "1", "--scale", "0"], "--scale must be an integer from 1 to 64"),
            (["ore", map_path("maze.bmp"), "1", "1", "--json=yes"], "--json takes no value"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assert_fails(args, USAGE, message)

    def test_bmp_the_library_cannot_decode_is_passed_on_with_a_warning(self):
        path = self.write("broken.bmp", b"BM" + b"\x00" * 20)
        code, out, err = run("ore", path, "3", "4")
        # Every cell of an undecodable map reads black: the start's first neighbour is ore.
        self.assertEqual(code, FOUND)
        self.assertIn("direction 1 (lower left)", out)
        self.assertIn("warning: the map is not a BMP file the library reads: it is only 22 bytes long", err)
        self.assertIn("; it is passed on anyway, and every cell reads as black", err)
        code, out, _ = run("path", path, "3", "4", "5", "4", "--json")
        self.assertEqual(code, NOT_FOUND)
        doc = json.loads(out)
        self.assertFalse(doc["map_decodes"])
        self.assertTrue(any("not a BMP file the library reads" in w for w in doc["warnings"]))

    def test_undecodable_bmp_reasons(self):
        # Each header check the library makes, in the library's own words.
        good = bmp24(pixels_from_text(["...", "..."]))
        cases = [
            ("rle.bmp", {30: ("<I", 1)}, "it is compressed (biCompression 1; only 0 is supported)"),
            ("v5.bmp", {14: ("<I", 124)}, "its info header is 124 bytes (only 40 and 12 are supported)"),
            ("b2.bmp", {28: ("<H", 2)}, "it has 2 bits per pixel (supported: 1, 4, 8, 16, 24, 32)"),
            ("size.bmp", {2: ("<I", len(good) + 1)},
             f"it is cut off: its header says {len(good) + 1} bytes (bfSize), but only {len(good)} are there"),
            ("table.bmp", {46: ("<I", 1000)}, "its colour table (1000 entries) does not fit in the file"),
            ("offset.bmp", {10: ("<I", len(good))}, f"its bfOffBits ({len(good)}) leaves no pixel bytes"),
        ]
        for name, fields, reason in cases:
            data = bytearray(good)
            for at, (fmt, value) in fields.items():
                struct.pack_into(fmt, data, at, value)
            with self.subTest(name=name):
                code, _, err = run("path", self.write(name, bytes(data)), "0", "0", "2", "1")
                self.assertEqual(code, NOT_FOUND)
                self.assertEqual(err, f"gridseek: warning: the map is not a BMP file the library reads: {reason}; "
                                      "it is passed on anyway, and every cell reads as black\n")

    def test_draw_of_an_undecodable_bmp_shows_it_black(self):
        path = self.write("broken.bmp", b"BM" + b"\x00" * 20)
        out_png = os.path.join(self.dir, "b.png")
        code, _, _ = run("ore", path, "1", "1", "--draw", out_png, "--scale", "4")
        self.assertEqual(code, FOUND)
        self.assertTrue(os.path.exists(out_png))

    def test_notes_on_maps_that_decode(self):
        # The library's notes, one warning each, in its own words; the search runs.
        good = bmp24(pixels_from_text(["...", "..."]))
        cut = bytearray(good[:-5])
        struct.pack_into("<I", cut, 2, 0)  # bfSize 0: the length is not checked against it
        cases = [
            ("top-down.bmp", {22: ("<i", -2)}, good,
             ["the map is stored top row first (negative height): the library reads every cell as black"]),
            ("no-pixels.bmp", {18: ("<i", 0)}, good, ["the map has no pixels: every cell reads as black"]),
            ("cut.bmp", {}, cut, ["the file ends before its last pixel: the cells it does not hold read as black"]),
            ("good.bmp", {}, good, []),
        ]
        for name, fields, base, notes in cases:
            data = bytearray(base)
            for at, (fmt, value) in fields.items():
                struct.pack_into(fmt, data, at, value)
            with self.subTest(name=name):
                code, out, err = run("path", self.write(name, bytes(data)), "0", "1", "2", "1", "--json")
                self.assertEqual(err, "".join(f"gridseek: warning: {note}\n" for note in notes))
                doc = json.loads(out)
                self.assertTrue(doc["map_decodes"])
                self.assertEqual(doc["warnings"], notes)
                # The bottom row is whole in every map that has one the library reads.
                self.assertEqual(code, NOT_FOUND if notes and name != "cut.bmp" else FOUND)

    def test_16_bit_and_top_down_maps_warn_that_nothing_is_white(self):
        good = bmp24(pixels_from_text(["...", "..."]))
        topdown = bytearray(good)
        topdown[22:26] = struct.pack("<i", -2)
        code, _, err = run("path", self.write("td.bmp", bytes(topdown)), "0", "0", "2", "0")
        self.assertEqual(code, NOT_FOUND)
        self.assertIn("negative height", err)
        # 16 bits: 5 bits a channel, so 0x7FFF reads as 248 in each and is not white.
        sixteen = (struct.pack("<2sIHHI", b"BM", 58, 0, 0, 54) +
                   struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 16, 0, 4, 0, 0, 0, 0) + struct.pack("<HH", 0x7FFF, 0x7FFF))
        code, _, err = run("path", self.write("16.bmp", sixteen), "0", "0", "1", "0")
        self.assertEqual(code, NOT_FOUND)
        self.assertIn("16 bits per pixel", err)

    def test_library_that_does_not_load(self):
        self.assert_fails(["--library", os.path.join(self.dir, "libnothing.so"), "ore", map_path("maze.bmp"), "1",
                           "1"], LIBRARY_PROBLEM, "cannot load")

    def test_library_without_the_exports(self):
        libc = None
        with open("/proc/self/maps") as maps:
            for line in maps:
                if re.search(r"/libc[.-][^/]*\.so", line) or line.rstrip().endswith("libc.so.6"):
                    libc = line.split()[-1]
                    break
        if libc is None:
            self.skipTest("no libc path in /proc/self/maps")
        self.assert_fails(["ore", map_path("maze.bmp"), "1", "1", "--library", libc], LIBRARY_PROBLEM,
                          "is not a gridseek library")


@unittest.skipUnless(LIBRARY, "GRIDSEEK_LIBRARY names the build to compare with")
class LibraryChoice(unittest.TestCase):
    def test_library_option_gives_the_same_result_as_the_default(self):
        default = run("path", map_path("maze.bmp"), "1", "1", "39", "29", "--json")
        chosen = run("path", map_path("maze.bmp"), "1", "1", "39", "29", "--json", "--library", LIBRARY)
        self.assertEqual(default, chosen)


if __name__ == "__main__":
    unittest.main()
