"""The package's PNG decoding against the gridseek command-line tool's: the
tool's --draw picture at one pixel a cell shows the map as the library gets
it, and the package's map of the same file must match it pixel for pixel:
samples taken as stored, 16-bit ones cut to their high byte, alpha composed
onto black as round(c * a / 255), colour chunks (gAMA, sRGB) ignored.

Needs GRIDSEEK_TOOL (the tool's binary) and Pillow.
"""

import os
import random
import re
import struct
import subprocess
import unittest

import gridseek
from support import HAVE_PIL, TOOL, Runs, bmp24_rows, needs_pil, needs_tool, odd_pngs, png

if HAVE_PIL:
    from PIL import Image

FOUND, NOT_FOUND = 0, 1


def run_tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=120)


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
        _, _, mine = bmp24_rows(gridseek.to_bmp(path))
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
            cases[f"grey {depth}, tRNS with high bits set"] = png(samples(5, 2, 1, top), depth=depth,
                                                                  trns=struct.pack(">H", (0xFFFF ^ top) | 1))
            cases[f"palette {depth}"] = png(samples(13, 7, 1, top), depth=depth, colour_type=3, palette=palette)
            cases[f"palette {depth}, tRNS"] = png(samples(13, 7, 1, top), depth=depth, colour_type=3,
                                                  palette=palette, trns=bytes((254, 0, 128))[:top + 1])
        cases["RGB, tRNS"] = png([[(255, 255, 255), (1, 2, 3), (1, 2, 4), (0, 0, 0)]],
                                 trns=struct.pack(">HHH", 1, 2, 3))
        cases["grey and alpha"] = png(samples(16, 16, 2, 255))
        cases["RGBA"] = png(samples(16, 16, 4, 255))
        cases["RGB, interlaced"] = png(samples(11, 9, 3, 255), interlace=True)
        cases["RGBA, interlaced"] = png(samples(11, 9, 4, 255), interlace=True)
        for depth, top in ((8, 255), (16, 65535)):
            grey, rgb = samples(13, 7, 1, top), samples(13, 7, 3, top)
            cases[f"{depth}-bit grey"] = png(grey, depth=depth)
            cases[f"{depth}-bit grey, tRNS"] = png(grey, depth=depth, trns=struct.pack(">H", grey[2][3][0]))
            cases[f"{depth}-bit grey and alpha"] = png(samples(13, 7, 2, top), depth=depth)
            cases[f"{depth}-bit RGB"] = png(rgb, depth=depth)
            cases[f"{depth}-bit RGB, tRNS"] = png(rgb, depth=depth, trns=struct.pack(">HHH", *rgb[4][5]))
            cases[f"{depth}-bit RGBA"] = png(samples(13, 7, 4, top), depth=depth)
        cases["grey 8, tRNS beyond 8 bits"] = png([[(44,), (0,), (255,)]], trns=struct.pack(">H", 300))
        cases["RGB 8, tRNS beyond 8 bits"] = png([[(44, 0, 0), (0, 0, 0)]], trns=struct.pack(">HHH", 300, 0, 0))
        # 16-bit keys match whole samples: neighbours of the key in the low byte stay opaque.
        near = [[(0x1234, 0x5678, 0x9ABC), (0x1235, 0x5678, 0x9ABC), (0x1234, 0x5679, 0x9ABC),
                 (0x1234, 0x5678, 0x9ABD), (0x12FF, 0x5600, 0x9A00)]]
        cases["16-bit RGB, tRNS, near misses"] = png(near, depth=16, trns=struct.pack(">HHH", 0x1234, 0x5678, 0x9ABC))
        cases["16-bit grey, tRNS, near misses"] = png([[(0x1234,), (0x1235,), (0x1334,), (0x12FF,)]], depth=16,
                                                  trns=struct.pack(">H", 0x1234))
        cases["16-bit RGBA, interlaced"] = png(samples(11, 9, 4, 65535), depth=16, interlace=True)
        cases["16-bit RGB, tRNS, interlaced"] = png(near * 3, depth=16, trns=struct.pack(">HHH", 0x1234, 0x5678, 0x9ABC),
                                                interlace=True)
        ramp = [[(v, v, v) for v in range(256)]]
        # Colour chunks change nothing, whatever their values.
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


    def test_odd_files_are_refused_or_read_as_the_tool_does(self):
        for what, data, complaint in odd_pngs():
            with self.subTest(what=what):
                path = self.write("odd.png", data)
                if complaint is None:
                    self.assertDecodesAsTheTool(what, data)
                    continue
                run = run_tool("ore", path, "0", "0")
                self.assertEqual(run.returncode, 3, run.stderr)
                self.assertIn(f"cannot decode the PNG: {complaint}", run.stderr.decode())
                with self.assertRaisesRegex(ValueError, re.escape(f"cannot decode the PNG: {complaint}")):
                    gridseek.to_bmp(path)


if __name__ == "__main__":
    unittest.main()
