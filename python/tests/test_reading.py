"""Pictures read as maps with options (colour keys, tolerance, clearance)
and waypoints, through gridseek.Map: each against a small brute-force
model on random small maps, the options' errors in a table, and a maze
saved as JPEG, which needs a tolerance to be walked as its BMP is."""

import io
import random
import unittest

import gridseek
from support import HAVE_PIL, bmp24, bmp24_rows, needs_pil, read_map

if HAVE_PIL:
    from PIL import Image

FLOOR, ORE, WALL = (255, 255, 255), (0, 0, 0), (128, 128, 128)


def classified(colour, tolerance, keys):
    """A pixel's kind: the first key within its tolerance in every channel,
    else floor within `tolerance` of white, ore within it of black, else wall."""
    for key_colour, key_tolerance, kind in keys:
        if all(abs(a - b) <= key_tolerance for a, b in zip(colour, key_colour)):
            return FLOOR if kind == "floor" else ORE
    if all(255 - c <= tolerance for c in colour):
        return FLOOR
    if all(c <= tolerance for c in colour):
        return ORE
    return WALL


def read_model(pixels, tolerance, keys, clearance):
    """The map's cells after the options: a cell is ore when the agent's
    (2r + 1)-square around it holds ore, else wall when the square holds
    wall or reaches past the picture, else floor."""
    height, width = len(pixels), len(pixels[0])
    kinds = [[classified(c, tolerance, keys) for c in row] for row in pixels]
    r = clearance
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            square = [(x + dx, y + dy) for dy in range(-r, r + 1) for dx in range(-r, r + 1)]
            inside = [kinds[v][u] for u, v in square if 0 <= u < width and 0 <= v < height]
            if ORE in inside:
                row.append(ORE)
            elif WALL in inside or len(inside) < len(square):
                row.append(WALL)
            else:
                row.append(FLOOR)
        rows.append(row)
    return rows


def straight_walk(a, b):
    """The cells a straight walk from a to b steps to: along the longer axis
    one cell a step, the other coordinate rounded from the exact line,
    halves away from a."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    steps = max(abs(dx), abs(dy))

    def offset(i, d):
        rounded = (2 * i * abs(d) + steps) // (2 * steps)
        return rounded if d >= 0 else -rounded

    if abs(dx) >= abs(dy):
        return [(ax + (i if dx > 0 else -i), ay + offset(i, dy)) for i in range(1, steps + 1)]
    return [(ax + offset(i, dx), ay + (i if dy > 0 else -i)) for i in range(1, steps + 1)]


PALETTE = [(255, 255, 255), (0, 0, 0), (250, 252, 255), (3, 9, 1), (128, 128, 128), (200, 30, 30), (90, 200, 90),
           (140, 140, 140), (254, 255, 254), (1, 0, 1)]
KEY_SETS = [[], [((200, 30, 30), 10, "ore")], [((90, 200, 90), 60, "floor"), ((140, 140, 140), 0, "ore")],
            [gridseek.ColourKey((250, 252, 255), 0, "ore"), gridseek.ColourKey((250, 250, 250), 5, "floor")]]


def random_picture(rnd, width, height):
    return [[rnd.choice(PALETTE) if rnd.random() < 0.7 else tuple(rnd.randrange(256) for _ in range(3))
             for _ in range(width)] for _ in range(height)]


class Options(unittest.TestCase):
    def test_random_pictures_read_as_the_model_says(self):
        rnd = random.Random(25)
        for trial in range(300):
            width, height = rnd.randint(1, 9), rnd.randint(1, 9)
            pixels = random_picture(rnd, width, height)
            tolerance = rnd.choice([0, 1, 5, 20, 127])
            keys = rnd.choice(KEY_SETS)
            clearance = rnd.choice([0, 0, 1, 2, 4])
            with self.subTest(trial=trial, tolerance=tolerance, keys=keys, clearance=clearance):
                level = gridseek.Map(bmp24(pixels), tolerance=tolerance, keys=keys, clearance=clearance)
                expected = pixels if not (tolerance or keys or clearance) else read_model(pixels, tolerance, keys,
                                                                                          clearance)
                self.assertEqual(bmp24_rows(level.bmp)[2], expected)
                self.assertEqual(level.size, (width, height))

    def test_answers_on_a_read_map_are_those_of_its_cells(self):
        # The searches walk what the options made: the same as on a map of those cells.
        rnd = random.Random(26)
        for trial in range(60):
            width, height = rnd.randint(2, 12), rnd.randint(2, 12)
            pixels = random_picture(rnd, width, height)
            options = {"tolerance": rnd.choice([3, 30]), "clearance": rnd.choice([0, 1])}
            level = gridseek.Map(bmp24(pixels), **options)
            plain = gridseek.Map(bmp24(read_model(pixels, options["tolerance"], [], options["clearance"])))
            start, goal = (rnd.randrange(width), rnd.randrange(height)), (rnd.randrange(width), rnd.randrange(height))
            with self.subTest(trial=trial, **options):
                self.assertEqual(level.find_path(start, goal), plain.find_path(start, goal))
                self.assertEqual(level.find_ore(start), plain.find_ore(start))

    def test_with_every_option_off_the_map_is_read_as_it_is(self):
        bmp = read_map("maze.bmp")
        for options in ({}, {"tolerance": 0}, {"keys": []}, {"keys": None, "tolerance": 0, "clearance": 0}):
            with self.subTest(options=options):
                level = gridseek.Map(bmp, **options)
                self.assertIs(level.bmp, bmp)
                self.assertEqual((level.bits_per_pixel, level.find_path((1, 1), (39, 29))),
                                 (1, gridseek.find_path(bmp, (1, 1), (39, 29))))

    def test_options_apply_to_a_map_made_already(self):
        near_white = bmp24([[(250, 250, 250)] * 3])
        self.assertIsNone(gridseek.Map(near_white).find_path((0, 0), (2, 0)))
        self.assertEqual(gridseek.Map(gridseek.Map(near_white), tolerance=5).find_path((0, 0), (2, 0)),
                         [(0, 0), (1, 0), (2, 0)])

    def test_errors(self):
        picture = bmp24([[FLOOR] * 3])
        # (options, error, the start of its message)
        cases = [
            ({"tolerance": 128}, ValueError, "picture options out of range"),
            ({"tolerance": -1}, ValueError, "picture options out of range"),
            ({"tolerance": 1 << 40}, ValueError, "picture options out of range"),
            ({"clearance": 65536}, ValueError, "picture options out of range"),
            ({"clearance": -2}, ValueError, "picture options out of range"),
            ({"keys": [((1, 2, 3), 256, "floor")]}, ValueError, "picture options out of range"),
            ({"keys": [((1, 2, 3), -1, "floor")]}, ValueError, "picture options out of range"),
            ({"keys": [((1, 2, 3), 5, "rock")]}, ValueError, "keys[0] kind must be 'floor' or 'ore', not 'rock'"),
            ({"keys": [((256, 2, 3), 5, "ore")]}, ValueError, "keys[0] colour must be an (r, g, b) colour of channels"),
            ({"keys": [((1, 2), 5, "ore")]}, TypeError, "keys[0] colour must be an (r, g, b) colour of three ints"),
            ({"keys": [((1, 2, 3), 5)]}, TypeError, "keys[0] must be a (colour, tolerance, kind) triple"),
            ({"keys": [((1, 2, 3), 1.5, "ore")]}, TypeError, "keys[0] tolerance must be an int, not float"),
            ({"tolerance": 2.0}, TypeError, "tolerance must be an int, not float"),
            ({"clearance": True}, TypeError, "clearance must be an int, not bool"),
        ]
        for options, error, message in cases:
            with self.subTest(options=options):
                with self.assertRaises(error) as raised:
                    gridseek.Map(picture, **options)
                self.assertTrue(str(raised.exception).startswith(message), str(raised.exception))

    def test_a_map_the_library_does_not_read_is_a_map_error_with_options_too(self):
        with self.assertRaisesRegex(gridseek.MapError, "^the map is not a BMP file the library reads: it is empty$"):
            gridseek.Map(b"", tolerance=10)


class Waypoints(unittest.TestCase):
    def test_random_paths_walk_straight_over_floor_between_waypoints(self):
        rnd = random.Random(27)
        checked = 0
        for trial in range(400):
            width, height = rnd.randint(2, 14), rnd.randint(2, 14)
            pixels = [[FLOOR if rnd.random() < 0.75 else ORE for _ in range(width)] for _ in range(height)]
            level = gridseek.Map(bmp24(pixels))
            start, goal = (rnd.randrange(width), rnd.randrange(height)), (rnd.randrange(width), rnd.randrange(height))
            path = level.find_path(start, goal)
            if path is None:
                continue
            checked += 1
            waypoints = level.waypoints(path)
            with self.subTest(trial=trial, path=path, waypoints=waypoints):
                self.assertEqual((waypoints[0], waypoints[-1]), (path[0], path[-1]))
                rest = iter(path)
                self.assertTrue(all(c in rest for c in waypoints), "waypoints are the path's cells, in its order")
                for a, b in zip(waypoints, waypoints[1:]):
                    for x, y in straight_walk(a, b):
                        self.assertTrue(0 <= x < width and 0 <= y < height and pixels[y][x] == FLOOR, (a, b, x, y))
        self.assertGreater(checked, 200)

    def test_short_paths_and_errors(self):
        level = gridseek.Map(bmp24([[FLOOR] * 4]))
        self.assertEqual(level.waypoints([]), [])
        self.assertEqual(level.waypoints([(1, 0)]), [(1, 0)])
        self.assertEqual(level.waypoints([(1, 0), (1, 0)]), [(1, 0), (1, 0)])
        self.assertEqual(level.waypoints([(0, 0), (1, 0), (2, 0), (3, 0)]), [(0, 0), (3, 0)])
        with self.assertRaisesRegex(ValueError, "^path must be a path: each cell one of the eight neighbours"):
            level.waypoints([(0, 0), (2, 0)])
        with self.assertRaisesRegex(TypeError, r"^path\[1\] must be an \(x, y\) pair of ints"):
            level.waypoints([(0, 0), "ab"])


@needs_pil
class JpegMaze(unittest.TestCase):
    """The sample maze saved as BMP and as JPEG quality 90 with Pillow: its
    JPEG's floor is near-white, not white, so it gives no path; with a
    tolerance it reads as the BMP does, cell for cell."""

    def test_a_tolerance_finds_the_bmps_path_in_the_jpeg(self):
        maze = Image.open(io.BytesIO(read_map("maze.bmp"))).convert("RGB")
        bmp, jpeg = io.BytesIO(), io.BytesIO()
        maze.save(bmp, "BMP")
        maze.save(jpeg, "JPEG", quality=90)
        from_bmp, from_jpeg = bmp.getvalue(), Image.open(io.BytesIO(jpeg.getvalue()))
        start, goal = (1, 1), (39, 29)
        path = gridseek.Map(from_bmp).find_path(start, goal)
        self.assertEqual(len(path), 186)
        self.assertIsNone(gridseek.Map(from_jpeg).find_path(start, goal))
        for tolerance in (32, 64):
            with self.subTest(tolerance=tolerance):
                level = gridseek.Map(from_jpeg, tolerance=tolerance)
                self.assertEqual(level.find_path(start, goal), path)
                self.assertEqual(level.bmp, gridseek.Map(from_bmp, tolerance=tolerance).bmp)


if __name__ == "__main__":
    unittest.main()
