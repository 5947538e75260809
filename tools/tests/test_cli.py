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
LIBRARY = os.environ.get("GRIDSEEK_LIBRARY")  # the search library the tool loads
TWO_EXPORT_LIBRARY = os.environ.get("GRIDSEEK_TWO_EXPORT_LIBRARY")  # libgridseek, which the tool does not load

# Exit codes.
FOUND, NOT_FOUND, USAGE, INPUT, LIBRARY_PROBLEM = 0, 1, 2, 3, 4

# Colours of the drawing.
START_GREEN = (20, 170, 60)
GOAL_RED = (220, 30, 30)
PATH_LINE = (20, 60, 200)
ORE_MARK = (235, 0, 200)
WAYPOINT = (255, 120, 0)
# The heat map: the ends of its ramp, walls and floor the flood does not reach.
RAMP_NEAR, RAMP_FAR = (68, 1, 84), (253, 231, 37)
HEAT_WALL, HEAT_UNREACHED, HEAT_UNREACHED_HATCH = (40, 40, 46), (214, 214, 218), (196, 196, 202)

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
        for text in ("gridseek path MAP X0 Y0 X1 Y1", "gridseek ore MAP X Y", "gridseek tree MAP X Y", "--draw OUT.png",
                     "--show-map OUT.png", "--json", "--nearest", "--waypoints", "--ore", "--tolerance N",
                     "--clearance R", "--floor-colour RRGGBB[:TOL]", "--ore-colour RRGGBB[:TOL]", "--library PATH",
                     "Exit codes", "Examples:", "examples/maps/maze.bmp"):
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


# The three kinds of cell of a map as read, as --show-map draws them.
FLOOR, WALL, ORE = (255, 255, 255), (128, 128, 128), (0, 0, 0)
NEIGHBOURS = [(-1, 1), (0, 1), (1, 1), (1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0)]
FAR = "1000000"  # a start far off the map: no mark covers it, and the map lies at (1, 1) in its picture


def read_kind(colour, keys=(), tolerance=0):
    """A pixel's kind: the first key (colour, tolerance, kind) within its
    tolerance in every channel, else floor within `tolerance` of white, ore
    within it of black, wall otherwise."""
    for key, key_tolerance, kind in keys:
        if all(abs(c - k) <= key_tolerance for c, k in zip(colour, key)):
            return kind
    if all(255 - c <= tolerance for c in colour):
        return FLOOR
    return ORE if all(c <= tolerance for c in colour) else WALL


def read_map(pixels, keys=(), tolerance=0, clearance=0):
    """The map as read: each cell's kind, then for an agent of radius r, ore
    where its square holds ore, else wall where it holds wall or reaches past
    the edge, else floor."""
    kinds = [[read_kind(c, keys, tolerance) for c in row] for row in pixels]
    height, width = len(kinds), len(kinds[0])
    r = clearance
    out = []
    for y in range(height):
        row = []
        for x in range(width):
            square = [kinds[v][u] for v in range(y - r, y + r + 1) for u in range(x - r, x + r + 1)
                      if 0 <= u < width and 0 <= v < height]
            if ORE in square:
                row.append(ORE)
            elif WALL in square or x < r or y < r or x + r >= width or y + r >= height:
                row.append(WALL)
            else:
                row.append(FLOOR)
        out.append(row)
    return out


def flood(kinds, start):
    """Breadth-first depths over floor from `start` (expanded whatever it
    is), eight-way: {cell: steps}."""
    height, width = len(kinds), len(kinds[0])
    depth = {start: 0}
    frontier = [start]
    while frontier:
        following = []
        for x, y in frontier:
            for dx, dy in NEIGHBOURS:
                c = (x + dx, y + dy)
                if c not in depth and 0 <= c[0] < width and 0 <= c[1] < height and kinds[c[1]][c[0]] == FLOOR:
                    depth[c] = depth[(x, y)] + 1
                    following.append(c)
        frontier = following
    return depth


def straight_walk(a, b):
    """The cells a straight walk from a to b steps to: along the longer axis
    (x when as long) one cell a step, across it the cell nearest the exact
    line, of two as near the one farther from a."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    n = max(abs(dx), abs(dy))
    sx, sy = (dx > 0) - (dx < 0), (dy > 0) - (dy < 0)
    cells = []
    for i in range(1, n + 1):
        if abs(dx) >= abs(dy):
            cells.append((ax + sx * i, ay + sy * ((2 * abs(dy) * i + n) // (2 * n))))
        else:
            cells.append((ax + sx * ((2 * abs(dx) * i + n) // (2 * n)), ay + sy * i))
    return cells


def random_picture(rnd, width, height):
    """A small noisy picture: near-white floor, grey walls, near-black ore,
    a light-blue carpet and a few colours anywhere."""
    def near(base, spread):
        return tuple(min(255, max(0, c + rnd.randint(-spread, spread))) for c in base)

    choices = [((250, 250, 250), 8)] * 6 + [((128, 128, 128), 30)] * 2 + [((8, 8, 8), 10), ((150, 190, 230), 12)]
    rows = []
    for _ in range(height):
        row = []
        for _ in range(width):
            base, spread = rnd.choice(choices)
            row.append(near(base, spread) if rnd.random() < 0.9 else tuple(rnd.randrange(256) for _ in range(3)))
        rows.append(row)
    return rows


def option_args(keys, tolerance, clearance):
    args = ["--tolerance", str(tolerance), "--clearance", str(clearance)]
    for colour, key_tolerance, kind in keys:
        args += ["--floor-colour" if kind == FLOOR else "--ore-colour", "%02X%02X%02X:%d" % (*colour, key_tolerance)]
    return args


class ReadingOptions(Workspace):
    """--tolerance, --clearance, --floor-colour and --ore-colour, against the
    rules worked out here on random small pictures (--show-map draws the map
    as read)."""

    def shown_map(self, path, width, height, args):
        out = os.path.join(self.dir, "read.png")
        code, _, err = run("ore", path, FAR, FAR, "--show-map", out, "--scale", "1", *args)
        self.assertEqual(code, FOUND, err)
        _, _, rows = read_png(out)
        return [row[1:width + 1] for row in rows[1:height + 1]]

    def test_show_map_is_the_reading_on_random_pictures(self):
        rnd = random.Random(25)
        for case in range(30):
            width, height = rnd.randint(1, 14), rnd.randint(1, 10)
            pixels = random_picture(rnd, width, height)
            keys = [(tuple(rnd.randrange(256) for _ in range(3)) if rnd.random() < 0.3 else (150, 190, 230),
                     rnd.choice([0, 10, 40]), rnd.choice([FLOOR, ORE])) for _ in range(rnd.choice([0, 0, 1, 2]))]
            tolerance, clearance = rnd.choice([0, 4, 12, 127]), rnd.choice([0, 0, 1, 2])
            path = self.write(f"r{case}.bmp", bmp24(pixels))
            with self.subTest(case=case, keys=keys, tolerance=tolerance, clearance=clearance):
                self.assertEqual(self.shown_map(path, width, height, option_args(keys, tolerance, clearance)),
                                 read_map(pixels, keys, tolerance, clearance))

    def test_without_options_the_map_reads_by_the_exact_rule(self):
        pixels = [[(255, 255, 255), (254, 255, 255), (0, 0, 0), (1, 0, 0), (128, 128, 128)]]
        self.assertEqual(self.shown_map(self.write("m.bmp", bmp24(pixels)), 5, 1, []),
                         [[FLOOR, WALL, ORE, WALL, WALL]])

    def test_the_first_key_that_matches_wins(self):
        pixels = [[(100, 100, 100), (110, 100, 100), (255, 255, 255)]]
        path = self.write("m.bmp", bmp24(pixels))
        cases = [  # (arguments, reading)
            (["--floor-colour", "646464:10", "--ore-colour", "646464:10"], [FLOOR, FLOOR, FLOOR]),
            (["--ore-colour", "#646464", "--floor-colour", "646464:10"], [ORE, FLOOR, FLOOR]),
            (["--ore-colour", "FFFFFF", "--floor-colour", "6e6464"], [WALL, FLOOR, ORE]),
            (["--floor-color", "646464:9"], [FLOOR, WALL, FLOOR]),
        ]
        for args, reading in cases:
            with self.subTest(args=args):
                self.assertEqual(self.shown_map(path, 3, 1, args), [reading])

    def test_a_noisy_copy_needs_a_tolerance_to_give_the_clean_path(self):
        rnd = random.Random(90)
        rows = ["..........", ".######...", "......#...", "..g...#...", "......#..#"]
        clean = pixels_from_text(rows)
        noisy = [[tuple(c - rnd.randint(0, 6) if c == 255 else c + rnd.randint(0, 6) for c in p) for p in row]
                 for row in clean]
        clean_path = self.write("clean.bmp", bmp24(clean))
        noisy_path = self.write("noisy.png", png(noisy))
        question = ("path", "0", "4", "9", "3", "--json")
        code, out, _ = run(question[0], clean_path, *question[1:])
        self.assertEqual(code, FOUND)
        expected = json.loads(out)["cells"]
        code, out, err = run(question[0], noisy_path, *question[1:])
        self.assertEqual((code, json.loads(out)["cells"]), (NOT_FOUND, []))
        self.assertIn("the start (0, 4) is not floor: its pixel reads #", err)
        code, out, err = run(question[0], noisy_path, *question[1:], "--tolerance", "6")
        self.assertEqual((code, err), (FOUND, ""))
        doc = json.loads(out)
        self.assertEqual(doc["cells"], expected)
        self.assertEqual(doc["reading"], {"tolerance": 6, "clearance": 0, "keys": []})

    def test_clearance_closes_narrow_gaps(self):
        # A wall across the middle with a gap 3 cells wide.
        rows = ["." * 15] * 5 + ["######...######"] + ["." * 15] * 5
        path = self.write("gap.bmp", bmp24(pixels_from_text(rows)))
        for clearance, found in ((0, True), (1, True), (2, False)):
            with self.subTest(clearance=clearance):
                code, out, err = run("path", path, "7", "2", "7", "8", "--clearance", str(clearance), "--json")
                self.assertEqual((code, json.loads(out)["found"]), (FOUND if found else NOT_FOUND, found))
                self.assertEqual(err, "")

    def test_ore_and_tree_use_the_reading(self):
        # A carpet down the middle: a floor key lets the floods across it, an
        # ore key makes it what the ore search finds first.
        pixels = pixels_from_text(["....."] * 3)
        for y in range(3):
            pixels[y][2] = (150, 190, 230)
        pixels[1][4] = (0, 0, 0)
        path = self.write("carpet.bmp", bmp24(pixels))
        cases = [  # (arguments, JSON fields)
            (["ore", path, "1", "1"], {"cell": [0, 2], "direction": 1}),
            (["ore", path, "1", "1", "--ore-colour", "96BEE6"], {"cell": [1, 1], "direction": 3}),
            (["tree", path, "0", "1"], {"reached": 6, "farthest_depth": 1}),
            (["tree", path, "0", "1", "--floor-colour", "96BEE6:3"], {"reached": 14, "farthest_depth": 4}),
            (["tree", path, "0", "1", "--floor-colour", "96BEE6", "--ore"], {"reached": 14, "farthest_depth": 4}),
            (["tree", path, "0", "1", "--ore-colour", "96BEE6"], {"reached": 6, "farthest_depth": 1}),
        ]
        for args, fields in cases:
            with self.subTest(args=args[2:]):
                code, out, _ = run(*args, "--json")
                self.assertEqual(code, FOUND)
                doc = json.loads(out)
                self.assertEqual({k: doc[k] for k in fields}, fields)

    def test_bad_option_values(self):
        maze = map_path("maze.bmp")
        cases = [  # (option, value, message)
            ("--tolerance", "128", "--tolerance must be an integer from 0 to 127, not '128'"),
            ("--tolerance", "-1", "--tolerance must be an integer from 0 to 127"),
            ("--clearance", "65536", "--clearance must be an integer from 0 to 65535, not '65536'"),
            ("--clearance", "x", "--clearance must be an integer"),
            ("--floor-colour", "FFFFF", "--floor-colour takes a colour RRGGBB"),
            ("--floor-colour", "FFFFFFF", "--floor-colour takes a colour RRGGBB"),
            ("--floor-colour", "GGFFFF", "--floor-colour takes a colour RRGGBB"),
            ("--ore-colour", "000000:256", "--ore-colour takes a colour RRGGBB"),
            ("--ore-colour", "000000:", "--ore-colour takes a colour RRGGBB"),
            ("--ore-colour", "000000:-1", "--ore-colour takes a colour RRGGBB"),
        ]
        for option, value, message in cases:
            with self.subTest(option=option, value=value):
                code, out, err = run("path", maze, "1", "1", "3", "1", option, value)
                self.assertEqual((code, out), (USAGE, ""))
                self.assertIn(message, err)


class StartAndGoalWarnings(Workspace):
    """A start or goal that is not floor is named, with its colour and why,
    whatever the options; the search still runs."""

    ROWS = ["........", ".gg.....", "........", ".....#..", "........"]

    def test_warnings(self):
        path = self.write("w.bmp", bmp24(pixels_from_text(self.ROWS)))
        near = [row[:] for row in pixels_from_text(self.ROWS)]
        near[2][6] = (250, 252, 254)
        near_path = self.write("near.bmp", bmp24(near))
        exact = "(floor is exactly white, #FFFFFF)"
        cases = [  # (arguments, exit code, the warnings)
            (["path", path, "0", "0", "7", "4"], FOUND, []),
            (["path", path, "1", "1", "7", "4"], FOUND,
             [f"the start (1, 1) is not floor: its pixel reads #808080, which is wall {exact}; the search starts "
              "there all the same and steps only onto floor"]),
            (["path", path, "0", "0", "2", "1"], NOT_FOUND,
             [f"the goal (2, 1) is not floor: its pixel reads #808080, which is wall {exact}; no path can end there"]),
            (["path", path, "0", "0", "5", "3"], NOT_FOUND,
             ["the goal (5, 3) is not floor: its pixel reads #000000, which is ore (ore is exactly black, #000000); "
              "no path can end there"]),
            (["path", path, "0", "0", "8", "2"], NOT_FOUND,
             ["the goal (8, 2) is not floor: it lies outside the map (8 x 5), where every position reads black "
              "(#000000), as ore; no path can end there"]),
            (["path", path, "1", "1", "1", "1"], FOUND,  # the goal is the start: one warning
             [f"the start (1, 1) is not floor: its pixel reads #808080, which is wall {exact}; the search starts "
              "there all the same and steps only onto floor"]),
            (["path", near_path, "0", "0", "6", "2"], NOT_FOUND,
             [f"the goal (6, 2) is not floor: its pixel reads #FAFCFE, which is wall {exact}; no path can end there"]),
            (["path", near_path, "0", "0", "6", "2", "--tolerance", "4"], NOT_FOUND,
             ["the goal (6, 2) is not floor: its pixel reads #FAFCFE, which is wall (floor is within 4 of white); "
              "no path can end there"]),
            (["path", near_path, "0", "0", "6", "2", "--tolerance", "5"], FOUND, []),
            (["path", near_path, "0", "0", "6", "2", "--floor-colour", "FAFCFE:0", "--tolerance", "1"], FOUND, []),
            (["path", near_path, "0", "0", "6", "2", "--ore-colour", "FAFAFA:4"], NOT_FOUND,
             ["the goal (6, 2) is not floor: its pixel reads #FAFCFE, which is ore (ore is #FAFAFA within 4 or "
              "exactly black, #000000); no path can end there"]),
            (["path", path, "5", "1", "7", "0", "--clearance", "1"], NOT_FOUND,
             ["the goal (7, 0) is not floor for an agent of clearance 1: its pixel reads #FFFFFF, floor, but the "
              "3 x 3 square around it holds wall or reaches past the map's edge; no path can end there"]),
            (["path", path, "5", "1", "6", "2", "--clearance", "1"], NOT_FOUND,
             ["the goal (6, 2) is not floor for an agent of clearance 1: its pixel reads #FFFFFF, floor, but the "
              "3 x 3 square around it holds ore; no path can end there"]),
            (["path", path, "2", "2", "1", "3", "--clearance", "1"], FOUND,
             ["the start (2, 2) is not floor for an agent of clearance 1: its pixel reads #FFFFFF, floor, but the "
              "3 x 3 square around it holds wall or reaches past the map's edge; the search starts there all the "
              "same and steps only onto floor"]),
            (["ore", path, "2", "1"], FOUND,
             [f"the start (2, 1) is not floor: its pixel reads #808080, which is wall {exact}; the search starts "
              "there all the same and steps only onto floor"]),
            (["tree", path, "-1", "0", "--ore"], FOUND,
             ["the start (-1, 0) is not floor: it lies outside the map (8 x 5), where every position reads black "
              "(#000000), as ore; the search starts there all the same and steps only onto floor"]),
        ]
        for args, code, warnings in cases:
            with self.subTest(args=args[0:1] + args[2:]):
                got, out, err = run(*args)
                self.assertEqual(got, code, err)
                self.assertEqual(err, "".join(f"gridseek: warning: {w}\n" for w in warnings))
                got, out, _ = run(*args, "--json")
                self.assertEqual(json.loads(out)["warnings"], warnings)

    def test_no_path_says_why(self):
        # The goal in a wall, as the text says it: "no path" on standard output, the reason on standard error.
        code, out, err = run("path", map_path("field.bmp"), "2", "20", "14", "5")
        self.assertEqual((code, out), (NOT_FOUND, "no path from (2, 20) to (14, 5)\n"))
        self.assertIn("the goal (14, 5) is not floor: its pixel reads #283CA0, which is wall", err)


class NearestCell(Workspace):
    """--nearest: the path to the reached cell nearest an unreachable goal."""

    def test_nearest_against_a_flood_on_random_maps(self):
        rnd = random.Random(3)
        for case in range(25):
            width, height = rnd.randint(3, 12), rnd.randint(3, 9)
            rows = ["".join(rnd.choice("....g#") for _ in range(width)) for _ in range(height)]
            kinds = [[TEXT_COLOURS[c] for c in row] for row in rows]
            path = self.write(f"n{case}.bmp", bmp24(pixels_from_text(rows)))
            start = (rnd.randrange(width), rnd.randrange(height))
            goal = (rnd.randrange(-2, width + 2), rnd.randrange(-2, height + 2))
            depth = flood(kinds, start)
            with self.subTest(case=case, rows=rows, start=start, goal=goal):
                code, out, _ = run("path", path, *map(str, start + goal), "--nearest", "--json")
                doc = json.loads(out)
                cells = [tuple(c) for c in doc["cells"]]
                if goal in depth and goal != start or goal == start:
                    self.assertEqual((code, doc["found"], doc["nearest"]), (FOUND, True, None))
                    continue
                distance = lambda c: max(abs(c[0] - goal[0]), abs(c[1] - goal[1]))
                least = min(distance(c) for c in depth)
                fewest = min(depth[c] for c in depth if distance(c) == least)
                self.assertEqual((code, doc["found"]), (NOT_FOUND, False))
                self.assertEqual((list(cells[-1]), doc["nearest_distance"]), (doc["nearest"], least))
                self.assertEqual((distance(cells[-1]), depth.get(cells[-1])), (least, fewest))
                self.assertEqual(cells[0], start)
                self.assertEqual(len(cells), max(2, fewest + 1))  # the start twice when it is the nearest
                self.assertTrue(all(abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1 and b in depth
                                    for a, b in zip(cells, cells[1:])))

    def test_nearest_in_words_and_without_the_option(self):
        path = self.write("walled.bmp", bmp24(pixels_from_text(["....g...", "....g...", "....g..."])))
        code, out, _ = run("path", path, "0", "1", "7", "1", "--nearest")
        self.assertEqual(code, NOT_FOUND)
        self.assertEqual(out, "no path from (0, 1) to (7, 1)\n"
                              "nearest reachable cell to the goal: (3, 1), 4 cells from it; path to it: 4 cells\n"
                              "  (0, 1) (1, 1) (2, 1) (3, 1)\n")
        code, out, _ = run("path", path, "0", "1", "7", "1")
        self.assertEqual((code, out), (NOT_FOUND, "no path from (0, 1) to (7, 1)\n"))
        code, out, _ = run("path", path, "0", "1", "7", "1", "--json")
        self.assertNotIn("nearest", json.loads(out))

    def test_nearest_is_drawn(self):
        path = self.write("walled.bmp", bmp24(pixels_from_text(["....g...", "....g...", "....g..."])))
        out_png = os.path.join(self.dir, "n.png")
        code, _, _ = run("path", path, "0", "1", "7", "1", "--nearest", "--draw", out_png, "--scale", "10")
        self.assertEqual(code, NOT_FOUND)
        _, _, rows = read_png(out_png)
        centre = lambda c: rows[(c[1] + 1) * 10 + 5][(c[0] + 1) * 10 + 5]
        self.assertEqual((centre((0, 1)), centre((7, 1)), centre((1, 1))), (START_GREEN, GOAL_RED, PATH_LINE))
        # The nearest cell is ringed in the goal's red, its path line still in its middle.
        self.assertEqual(centre((3, 1)), PATH_LINE)
        self.assertIn(GOAL_RED, rows[2 * 10 + 5][(3 + 1) * 10:(3 + 2) * 10 + 8])


class WaypointsOption(Workspace):
    def test_waypoints_walk_straight_over_floor(self):
        cases = [  # (map, start, goal, options)
            (map_path("field.bmp"), (2, 20), (60, 30), []),
            (map_path("maze.bmp"), (1, 1), (39, 29), []),
            (map_path("cave.bmp"), (2, 2), (20, 28), ["--tolerance", "30"]),
            (map_path("field.bmp"), (2, 20), (60, 30), ["--clearance", "2", "--tolerance", "8"]),
            (map_path("field.bmp"), (2, 20), (60, 30), ["--clearance", "2", "--nearest"]),
        ]
        for name, start, goal, options in cases:
            with self.subTest(map=os.path.basename(name), options=options):
                code, out, _ = run("path", name, *map(str, start + goal), "--waypoints", "--json", *options)
                doc = json.loads(out)
                self.assertEqual(code, FOUND if doc["found"] else NOT_FOUND)
                cells = [tuple(c) for c in doc["cells"]]
                waypoints = [tuple(c) for c in doc["waypoints"]]
                self.assertEqual((waypoints[0], waypoints[-1]), (cells[0], cells[-1]))
                at = [cells.index(w) for w in waypoints]
                self.assertEqual(at, sorted(set(at)))
                self.assertLess(len(waypoints), len(cells))
                with open(name, "rb") as f:
                    kinds = self.reading_of(name, f.read(), options)
                for a, b in zip(waypoints, waypoints[1:]):
                    self.assertTrue(all(kinds[y][x] == FLOOR for x, y in straight_walk(a, b)), (a, b))

    def reading_of(self, name, data, options):
        width, height = struct.unpack("<ii", data[18:26])
        out = os.path.join(self.dir, "read.png")
        code, _, err = run("ore", name, FAR, FAR, "--show-map", out, "--scale", "1",
                           *[o for o in options if o != "--nearest"])
        self.assertEqual(code, FOUND, err)
        _, _, rows = read_png(out)
        return [row[1:width + 1] for row in rows[1:height + 1]]

    def test_waypoints_in_words_and_drawn(self):
        out_png = os.path.join(self.dir, "w.png")
        code, out, _ = run("path", map_path("field.bmp"), "2", "20", "60", "30", "--waypoints", "--draw", out_png,
                           "--scale", "10")
        self.assertEqual(code, FOUND)
        lines = out.splitlines()
        at = lines.index("waypoints: 9")
        waypoints = [tuple(map(int, c)) for c in re.findall(r"\((-?\d+), (-?\d+)\)", " ".join(lines[at + 1:]))]
        self.assertEqual(len(waypoints), 9)
        _, _, rows = read_png(out_png)
        centre = lambda c: rows[(c[1] + 1) * 10 + 5][(c[0] + 1) * 10 + 5]
        self.assertEqual(centre(waypoints[0]), START_GREEN)
        self.assertEqual(centre(waypoints[-1]), GOAL_RED)
        for w in waypoints[1:-1]:
            self.assertEqual(centre(w), WAYPOINT)

    def test_a_path_not_found_has_no_waypoints(self):
        code, out, _ = run("path", map_path("field.bmp"), "2", "20", "14", "5", "--waypoints", "--json")
        self.assertEqual(code, NOT_FOUND)
        self.assertEqual(json.loads(out)["waypoints"], [])


class TreeCommand(Workspace):
    def test_summary_against_a_flood(self):
        rnd = random.Random(11)
        for case in range(20):
            width, height = rnd.randint(1, 12), rnd.randint(1, 9)
            rows = ["".join(rnd.choice(".....g#") for _ in range(width)) for _ in range(height)]
            kinds = [[TEXT_COLOURS[c] for c in row] for row in rows]
            path = self.write(f"t{case}.bmp", bmp24(pixels_from_text(rows)))
            start = (rnd.randrange(width), rnd.randrange(height))
            depth = flood(kinds, start)
            deepest = max(depth.values())
            farthest = sorted((y, x) for (x, y), d in depth.items() if d == deepest)
            expected = {"found": True, "reached": len(depth), "farthest_depth": deepest,
                        "farthest": [farthest[0][1], farthest[0][0]], "farthest_count": len(farthest)}
            for flood_kind in ("path", "ore"):
                with self.subTest(case=case, rows=rows, start=start, flood=flood_kind):
                    args = ["tree", path, *map(str, start), "--json"] + (["--ore"] if flood_kind == "ore" else [])
                    code, out, _ = run(*args)
                    doc = json.loads(out)
                    self.assertEqual(code, FOUND)
                    self.assertEqual(doc["flood"], flood_kind)
                    self.assertEqual({k: doc[k] for k in expected}, expected)

    def test_in_words(self):
        cases = [
            (["tree", map_path("maze.bmp"), "1", "1"],
             "path search tree from (1, 1): 599 cells reached; the farthest, 231 steps away: (27, 17)\n", FOUND),
            (["tree", map_path("cave.bmp"), "6", "16", "--ore"],
             "ore flood from (6, 16): 786 cells reached; the farthest, 46 steps away: (45, 2) and 10 more\n", FOUND),
            (["tree", map_path("maze.bmp"), "-5", "-5"],
             "path search tree from (-5, -5): no cell of the map reached\n", NOT_FOUND),
        ]
        for args, text, status in cases:
            with self.subTest(args=args[2:]):
                code, out, _ = run(*args)
                self.assertEqual((code, out), (status, text))
        code, out, _ = run("tree", map_path("maze.bmp"), "-5", "-5", "--json")
        doc = json.loads(out)
        self.assertEqual((doc["found"], doc["reached"], doc["farthest"], doc["farthest_depth"]), (False, 0, None, None))

    def test_heat_map(self):
        out_png = os.path.join(self.dir, "depth.png")
        code, out, _ = run("tree", map_path("cave.bmp"), "6", "16", "--json", "--draw", out_png, "--scale", "10")
        self.assertEqual(code, FOUND)
        doc = json.loads(out)
        width, height, rows = read_png(out_png)
        self.assertEqual(width, (48 + 2) * 10)
        self.assertGreater(height, (32 + 2) * 10)  # the key below the map
        centre = lambda c: rows[(c[1] + 1) * 10 + 5][(c[0] + 1) * 10 + 5]
        self.assertEqual(centre(doc["farthest"]), RAMP_FAR)
        self.assertEqual(centre((6, 16)), (255, 255, 255))  # the start's marker
        self.assertEqual(centre((0, 0)), HEAT_WALL)
        self.assertEqual(centre((39, 14)), (0, 0, 0))  # ore
        # The cells the flood does not reach, hatched in light grey.
        self.assertTrue(set(rows[(28 + 1) * 10 + y][(42 + 1) * 10 + x] for x in range(10) for y in range(10))
                        <= {HEAT_UNREACHED, HEAT_UNREACHED_HATCH})
        # A depth between: a colour of the ramp, neither end.
        cell = doc["farthest"]
        self.assertNotIn(centre((cell[0] - 10, cell[1])), (RAMP_NEAR, RAMP_FAR, HEAT_WALL))
        # The key, below the map, runs from the near end of the ramp to the far end.
        background = rows[-1][0]
        ends = [(row[0], row[-1]) for row in ([c for c in row if c != background] for row in rows[(32 + 2) * 10:])
                if row]
        self.assertIn((RAMP_NEAR, RAMP_FAR), ends)

    def test_ore_heat_map_and_reading(self):
        out_png = os.path.join(self.dir, "depth.bmp")
        code, _, err = run("tree", map_path("cave.bmp"), "6", "16", "--ore", "--clearance", "1", "--draw", out_png)
        self.assertEqual((code, err), (FOUND, ""))
        self.assertEqual(read_bmp24(out_png)[0], (48 + 2) * 20)


class PictureNames(Workspace):
    """A picture is written in the format its name says, PNG or BMP; any other name is refused before anything
    is searched or written."""

    def test_names(self):
        maze = map_path("maze.bmp")
        cases = [  # (option, file name, written as: "png", "bmp" or None)
            ("--draw", "route.jpg", None), ("--draw", "route.jpeg", None), ("--draw", "route.gif", None),
            ("--draw", "route", None), ("--draw", "route.png.txt", None), ("--show-map", "map.webp", None),
            ("--show-map", "map", None), ("-o", "route.JPG", None),
            ("--draw", "route.png", "png"), ("--draw", "route.PNG", "png"), ("--draw", "route.Bmp", "bmp"),
            ("--show-map", "map.bmp", "bmp"), ("--show-map", "map.png", "png"),
        ]
        for option, name, kind in cases:
            with self.subTest(option=option, name=name):
                out = os.path.join(self.dir, name)
                code, stdout, err = run("path", maze, "1", "1", "39", "29", option, out)
                if kind is None:
                    self.assertEqual((code, stdout), (USAGE, ""))
                    self.assertIn(f"gridseek: {option} {out}: pictures are written as PNG or BMP files; give the "
                                  "picture a name ending in .png or .bmp", err)
                    self.assertFalse(os.path.exists(out))
                else:
                    self.assertEqual(code, FOUND)
                    with open(out, "rb") as f:
                        self.assertEqual(f.read(2), b"\x89P" if kind == "png" else b"BM")
                    os.remove(out)

    def test_show_map_lines_up_with_the_drawing(self):
        draw, shown = os.path.join(self.dir, "d.png"), os.path.join(self.dir, "s.png")
        code, _, _ = run("path", map_path("maze.bmp"), "1", "1", "39", "29", "--draw", draw, "--show-map", shown,
                         "--scale", "6")
        self.assertEqual(code, FOUND)
        drawn, read = read_png(draw), read_png(shown)
        self.assertEqual(drawn[:2], read[:2])
        # The maze's walls are black: ore by the exact rule.
        self.assertEqual(read[2][(0 + 1) * 6 + 3][(15 + 1) * 6 + 3], ORE)
        self.assertEqual(read[2][(1 + 1) * 6 + 3][(3 + 1) * 6 + 3], FLOOR)


@unittest.skipUnless(TWO_EXPORT_LIBRARY and os.path.exists(TWO_EXPORT_LIBRARY),
                     "GRIDSEEK_TWO_EXPORT_LIBRARY names the two-export library, built")
class TwoExportLibrary(unittest.TestCase):
    def test_is_named_as_such(self):
        code, out, err = run("ore", map_path("maze.bmp"), "1", "1", "--library", TWO_EXPORT_LIBRARY)
        self.assertEqual((code, out), (LIBRARY_PROBLEM, ""))
        self.assertIn(f"{TWO_EXPORT_LIBRARY} is the gridseek library of the two exports; the tool needs the search "
                      "library", err)


@unittest.skipUnless(LIBRARY, "GRIDSEEK_LIBRARY names the build to compare with")
class LibraryChoice(unittest.TestCase):
    def test_library_option_gives_the_same_result_as_the_default(self):
        default = run("path", map_path("maze.bmp"), "1", "1", "39", "29", "--json")
        chosen = run("path", map_path("maze.bmp"), "1", "1", "39", "29", "--json", "--library", LIBRARY)
        self.assertEqual(default, chosen)


if __name__ == "__main__":
    unittest.main()
