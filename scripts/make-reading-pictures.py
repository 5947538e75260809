#!/usr/bin/env python3
"""Draws the pictures of "Reading real pictures" in docs/map-format.md.

A small picture as a screenshot or a JPEG gives it (near-white floor, grey
walls with a narrow and a wide gap, a near-black ore blob, a light-blue
carpet and two grey specks) is read by the library's own code, through
bench/picture_demo.cpp (the gridseek_picture_demo target), and each result
is drawn 16 pixels a cell with Pillow (Debian: python3-pil):

  docs/reading-picture.png    the picture as it is
  docs/reading-exact.png      read by the exact rule (tolerance 0, no key)
  docs/reading-tolerance.png  tolerance 24 and a floor key for the carpet
  docs/reading-clearance.png  the same for an agent of radius 2, with the
                              squares of two cells drawn around them and
                              the world past the picture's edge hatched
  docs/reading-waypoints.png  a searched path on that reading and its
                              waypoints, joined by the straight walks

The picture comes from a fixed seed: running the script again gives the
same files.

Usage: python3 scripts/make-reading-pictures.py PATH/TO/gridseek_picture_demo [OUTPUT_DIR]
       (the demo is built by: cmake --build BUILD --target gridseek_picture_demo;
        OUTPUT_DIR defaults to docs/)
"""

import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 32, 18
CELL = 16
TOLERANCE = 24
CARPET = (150, 190, 230)
KEY = ["--key", "%02X%02X%02X" % CARPET, "16", "floor"]
CLEARANCE = 2
START, GOAL = (4, 4), (28, 14)
# Cells whose agent's square the clearance picture outlines: one that fits,
# one whose square reaches past the picture's edge.
SQUARES = [(4, 4), (30, 8)]


def picture():
    rng = random.Random(25)
    pixels = {}

    def noisy(rgb, spread):
        return tuple(max(0, min(255, c + rng.randint(-spread, spread))) for c in rgb)

    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels[x, y] = tuple(255 - rng.randint(0, 20) for _ in range(3))
    for y in range(HEIGHT):  # wall A: a 3-cell gap above, a 6-cell gap below
        if not (3 <= y <= 5 or 11 <= y <= 16):
            for x in (10, 11):
                pixels[x, y] = noisy((128, 128, 128), 12)
    for y in range(0, 11):  # wall B, open below
        for x in (20, 21):
            pixels[x, y] = noisy((110, 110, 110), 12)
    for y in range(2, 9):  # the carpet
        for x in range(14, 18):
            pixels[x, y] = noisy(CARPET, 8)
    for x, y in ((26, 3), (27, 3), (26, 4), (27, 4)):  # ore
        pixels[x, y] = tuple(rng.randint(0, 20) for _ in range(3))
    for x, y in ((7, 9), (25, 10)):  # specks
        pixels[x, y] = noisy((150, 150, 150), 10)
    image = Image.new("RGB", (WIDTH, HEIGHT))
    for (x, y), rgb in pixels.items():
        image.putpixel((x, y), rgb)
    return image


def enlarge(image):
    big = image.resize((image.width * CELL, image.height * CELL), Image.NEAREST)
    draw = ImageDraw.Draw(big)
    for x in range(image.width + 1):
        draw.line([(x * CELL, 0), (x * CELL, big.height)], fill=(190, 190, 190))
    for y in range(image.height + 1):
        draw.line([(0, y * CELL), (big.width, y * CELL)], fill=(190, 190, 190))
    return big


def centre(cell, margin=0):
    return ((cell[0] + margin) * CELL + CELL // 2, (cell[1] + margin) * CELL + CELL // 2)


def with_margin(big, cells):
    """The enlarged picture inside a hatched margin `cells` wide: past the edge."""
    side = cells * CELL
    framed = Image.new("RGB", (big.width + 2 * side, big.height + 2 * side), (250, 236, 214))
    draw = ImageDraw.Draw(framed)
    for d in range(-framed.height, framed.width, 8):
        draw.line([(d, 0), (d + framed.height, framed.height)], fill=(225, 200, 170))
    framed.paste(big, (side, side))
    return framed


def read(demo, source, work, name, tolerance, clearance, keys):
    out = os.path.join(work, name + ".bmp")
    subprocess.run([demo, "read", source, out, str(tolerance), str(clearance)] + keys, check=True)
    return Image.open(out).convert("RGB")


def cells_of(line):
    return [tuple(int(v) for v in pair.split(",")) for pair in line.split()[1:]]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    demo = os.path.abspath(sys.argv[1])
    out_dir = sys.argv[2] if len(sys.argv) == 3 else os.path.join(ROOT, "docs")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "picture.bmp")
        original = picture()
        original.save(source)
        enlarge(original).save(os.path.join(out_dir, "reading-picture.png"))

        exact = read(demo, source, work, "exact", 0, 0, [])
        enlarge(exact).save(os.path.join(out_dir, "reading-exact.png"))
        tolerant = read(demo, source, work, "tolerance", TOLERANCE, 0, KEY)
        enlarge(tolerant).save(os.path.join(out_dir, "reading-tolerance.png"))

        wide = read(demo, source, work, "clearance", TOLERANCE, CLEARANCE, KEY)
        squares = with_margin(enlarge(wide), CLEARANCE)
        draw = ImageDraw.Draw(squares)
        for cell, colour in zip(SQUARES, ((0, 150, 0), (230, 120, 0))):
            left, top = cell[0] * CELL, cell[1] * CELL  # the margin is CLEARANCE cells wide
            side = (2 * CLEARANCE + 1) * CELL
            draw.rectangle([left, top, left + side, top + side], outline=colour, width=3)
            x, y = centre(cell, CLEARANCE)
            draw.ellipse([x - 4, y - 4, x + 4, y + 4], fill=colour)
        squares.save(os.path.join(out_dir, "reading-clearance.png"))

        read_map = os.path.join(work, "clearance.bmp")
        lines = subprocess.run([demo, "waypoints", read_map, *map(str, START + GOAL)], check=True,
                               capture_output=True, text=True).stdout.splitlines()
        path, waypoints = cells_of(lines[0]), cells_of(lines[1])
        if not path:
            sys.exit("no path from %s to %s on the reading" % (START, GOAL))
        walked = enlarge(wide)
        draw = ImageDraw.Draw(walked)
        for cell in path:
            x, y = centre(cell)
            draw.ellipse([x - 2, y - 2, x + 2, y + 2], fill=(40, 90, 220))
        draw.line([centre(c) for c in waypoints], fill=(220, 30, 30), width=3)
        for cell in waypoints:
            x, y = centre(cell)
            draw.ellipse([x - 5, y - 5, x + 5, y + 5], outline=(220, 30, 30), width=3)
        walked.save(os.path.join(out_dir, "reading-waypoints.png"))
        print("path of %d cells, %d waypoints: %s" % (len(path), len(waypoints), " ".join("%d,%d" % c for c in waypoints)))


if __name__ == "__main__":
    main()
