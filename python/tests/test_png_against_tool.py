"""The package's PNG decoding against the gridseek command-line tool's: the
tool's --draw picture at one pixel a cell shows the map as the library gets
it, and the package's map of the same file must match it pixel for pixel.

Needs GRIDSEEK_TOOL (the tool's binary) and Pillow.
"""

import os
import random
import struct
import subprocess
import unittest

import gridseek
from support import HAVE_PIL, TOOL, Runs, needs_pil, needs_tool, png

if HAVE_PIL:
    from PIL import Image

FOUND, NOT_FOUND = 0, 1


def run_tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=120)


def bmp_rows(bmp):
    width, height = struct.unpack_from("<ii", bmp, 18)
    row_size = (24 * width + 31) // 32 * 4
    return [[(bmp[54 + (height - 1 - y) * row_size + 3 * x + 2], bmp[54 + (height - 1 - y) * row_size + 3 * x + 1],
              bmp[54 + (height - 1 - y) * row_size + 3 * x]) for x in range(width)] for y in range(height)]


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
