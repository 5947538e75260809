"""gridseek.Map's answers, which come from the search library, against the
library's two exports called through gridseek.Library on random maps, and
its queries against one another: every tree walk is find_path, find_paths
and find_many are the single calls, nearest is a brute-force choice among
the tree's cells; and each query's errors."""

import random
import struct
import unittest

import gridseek
from support import bmp24, bmp_from_text

WHITE, BLACK, GREY = (255, 255, 255), (0, 0, 0), (128, 128, 128)


def random_map(rnd, width, height):
    """Rows of pixels: mostly white floor, some grey wall, a little black ore."""
    weights = rnd.choice([(0.8, 0.15, 0.05), (0.6, 0.3, 0.1), (0.95, 0.0, 0.05), (0.5, 0.45, 0.05)])
    return [[rnd.choices((WHITE, GREY, BLACK), weights)[0] for _ in range(width)] for _ in range(height)]


def random_cell(rnd, width, height):
    return (rnd.randrange(width), rnd.randrange(height))


def random_maps(seed, count, largest=24):
    rnd = random.Random(seed)
    for trial in range(count):
        width, height = rnd.randint(1, largest), rnd.randint(1, largest)
        yield trial, rnd, width, height, bmp24(random_map(rnd, width, height))


class AgainstTheTwoExports(unittest.TestCase):
    def test_paths_and_ore(self):
        library = gridseek.Library()
        for trial, rnd, width, height, bmp in random_maps(24, 150):
            level = gridseek.Map(bmp)
            for _ in range(6):
                start, goal = random_cell(rnd, width, height), random_cell(rnd, width, height)
                with self.subTest(trial=trial, start=start, goal=goal):
                    self.assertEqual(level.find_path(start, goal), library.find_path(bmp, start, goal))
                    self.assertEqual(level.find_ore(start), library.find_ore(bmp, start))

    def test_exact_coordinates_where_the_words_are_the_low_bits(self):
        # Wide maps: the exports' records hold each coordinate's low 16 bits.
        library = gridseek.Library()
        rnd = random.Random(28)
        for width in (65535, 65536, 65537, 70000):
            pixels = [[WHITE] * width for _ in range(2)]
            for _ in range(40):
                pixels[rnd.randrange(2)][rnd.randrange(width)] = rnd.choice((GREY, BLACK))
            level = gridseek.Map(bmp24(pixels))
            for _ in range(8):
                start = (rnd.randrange(width - 300, width), rnd.randrange(2))
                if pixels[start[1]][start[0]] != WHITE:
                    continue
                goal = (start[0] - rnd.randrange(300), rnd.randrange(2))
                with self.subTest(width=width, start=start, goal=goal):
                    path = level.find_path(start, goal)
                    record = library.path_record(level, start, goal)
                    self.assertEqual([] if path is None else [(x & 0xFFFF, y & 0xFFFF) for x, y in path],
                                     [tuple(w) for w in struct.iter_unpack("<HH", record)])
                    hit = level.find_ore(start)
                    record = library.ore_record(level, start)
                    self.assertEqual(b"" if hit is None else struct.pack("<3H", hit.x & 0xFFFF, hit.y & 0xFFFF,
                                                                        hit.direction), record)
                    if hit is not None:
                        self.assertTrue(0 <= hit.x < width and abs(hit.x - start[0]) < 65536, hit)


class OneSearchManyAnswers(unittest.TestCase):
    def test_tree_walks_are_find_path_for_every_goal(self):
        for trial, rnd, width, height, bmp in random_maps(29, 80, largest=16):
            level = gridseek.Map(bmp)
            start = random_cell(rnd, width, height)
            tree = level.search_tree(start)
            depth, parent = tree.depth, tree.parent_direction
            self.assertEqual((depth.shape, parent.shape, depth.dtype.name, parent.dtype.name),
                             ((height, width), (height, width), "int32", "uint8"))
            reached = 0
            for y in range(height):
                for x in range(width):
                    with self.subTest(trial=trial, start=start, goal=(x, y)):
                        path = level.find_path(start, (x, y))
                        self.assertEqual(tree.path_to((x, y)), path)
                        if (x, y) == start:
                            self.assertEqual((depth[y, x], parent[y, x]), (0, 0))
                        elif path is None:
                            self.assertEqual((depth[y, x], parent[y, x]), (-1, 0))
                        else:
                            dx, dy, _ = gridseek.DIRECTIONS[parent[y, x]]
                            self.assertEqual((depth[y, x], path[-2]), (len(path) - 1, (x + dx, y + dy)))
                    reached += depth[y, x] >= 0
            self.assertEqual(tree.reached, reached)
            self.assertEqual(tree.start, start)

    def test_many_goals_are_the_single_calls(self):
        for trial, rnd, width, height, bmp in random_maps(30, 120):
            level = gridseek.Map(bmp)
            start = random_cell(rnd, width, height)
            goals = [random_cell(rnd, width, height) for _ in range(rnd.randint(0, 12))]
            goals += goals[:2]  # a goal asked twice
            with self.subTest(trial=trial, start=start, goals=goals):
                self.assertEqual(level.find_paths(start, goals), [level.find_path(start, g) for g in goals])

    def test_batches_are_the_serial_calls_whatever_the_threads(self):
        for trial, rnd, width, height, bmp in random_maps(31, 40):
            level = gridseek.Map(bmp)
            pairs = [(random_cell(rnd, width, height), random_cell(rnd, width, height))
                     for _ in range(rnd.randint(0, 30))]
            serial = [level.find_path(s, g) for s, g in pairs]
            near = [level.find_path(s, g, nearest=True) for s, g in pairs]
            for threads in (None, 1, 2, 3, 64):
                with self.subTest(trial=trial, threads=threads):
                    self.assertEqual(level.find_many(pairs, threads=threads), serial)
                    self.assertEqual(level.find_many(pairs, threads, nearest=True), near)

    def test_nearest_is_the_reached_cell_nearest_the_goal(self):
        # Among the start and the cells the tree reaches: the least Chebyshev
        # distance to the goal, then the least depth; the search's own order
        # breaks what ties remain.
        for trial, rnd, width, height, bmp in random_maps(32, 150, largest=16):
            level = gridseek.Map(bmp)
            start, goal = random_cell(rnd, width, height), random_cell(rnd, width, height)
            tree = level.search_tree(start)
            got = level.find_path(start, goal, nearest=True)
            with self.subTest(trial=trial, start=start, goal=goal):
                exact = level.find_path(start, goal)
                if exact is not None:
                    self.assertEqual(got, exact)
                    continue
                depth = tree.depth
                ranked = sorted((max(abs(x - goal[0]), abs(y - goal[1])), int(depth[y, x]), (x, y))
                                for y in range(height) for x in range(width) if depth[y, x] >= 0)
                best = [cell for distance, steps, cell in ranked if (distance, steps) == ranked[0][:2]]
                self.assertIn(got[-1], best)
                self.assertEqual(got, tree.path_to(got[-1]))


class Errors(unittest.TestCase):
    def test_table(self):
        level = gridseek.Map(bmp_from_text(["...", ".g."]))
        # (what, call, error, the start of its message)
        cases = [
            ("tree start off the map", lambda: level.search_tree((3, 0)), ValueError,
             "start (3, 0) is outside the 3 x 2 map"),
            ("tree goal off the map", lambda: level.search_tree((0, 0)).path_to((0, 2)), ValueError,
             "goal (0, 2) is outside the tree's 3 x 2 map"),
            ("tree goal of three ints", lambda: level.search_tree((0, 0)).path_to((0, 1, 2)), TypeError,
             "goal must be an (x, y) pair of ints"),
            ("a goal off the map", lambda: level.find_paths((0, 0), [(1, 1), (-1, 0)]), ValueError,
             "goals[1] (-1, 0) is outside the 3 x 2 map"),
            ("goals that are no cells", lambda: level.find_paths((0, 0), [(1, 1), "ab"]), TypeError,
             "goals[1] must be an (x, y) pair of ints, not str"),
            ("goals not iterable", lambda: level.find_paths((0, 0), 5), TypeError, "'int' object is not iterable"),
            ("a pair of three", lambda: level.find_many([((0, 0), (1, 1), (2, 2))]), TypeError,
             "pairs[0] must be a (start, goal) pair of cells, not tuple"),
            ("a pair that is a str", lambda: level.find_many(["ab"]), TypeError,
             "pairs[0] must be a (start, goal) pair of cells, not str"),
            ("a pair's goal off the map", lambda: level.find_many([((0, 0), (1, 1)), ((0, 0), (9, 9))]),
             ValueError, "pairs[1] goal (9, 9) is outside the 3 x 2 map"),
            ("no threads", lambda: level.find_many([((0, 0), (1, 1))], threads=0), ValueError,
             "threads must be at least 1, not 0"),
            ("threads not an int", lambda: level.find_many([((0, 0), (1, 1))], threads=2.0), TypeError,
             "threads must be an int or None, not float"),
            ("a nearest goal off the map", lambda: level.find_path((0, 0), (5, 5), nearest=True), ValueError,
             "goal (5, 5) is outside the 3 x 2 map"),
            ("nearest with a library", lambda: gridseek.find_path(level, (0, 0), (1, 1), nearest=True,
                                                                  library=gridseek.Library()), ValueError,
             "nearest=True is the search library's"),
            ("a pixel off the map", lambda: level.get_pixel((3, 1)), ValueError, "cell (3, 1) is outside"),
            ("a colour of two", lambda: level.set_pixel((0, 0), (1, 2)), TypeError,
             "colour must be an (r, g, b) colour of three ints"),
            ("a colour past 255", lambda: level.set_pixel((0, 0), (1, 2, 256)), ValueError,
             "colour must be an (r, g, b) colour of channels 0 to 255"),
        ]
        for what, call, error, message in cases:
            with self.subTest(what=what):
                with self.assertRaises(error) as raised:
                    call()
                self.assertTrue(str(raised.exception).startswith(message), str(raised.exception))

    def test_pixels_a_map_cannot_store_or_does_not_hold(self):
        # A 1-bit map whose colour table has a third entry: red's nearest
        # entry, whose index does not fit in 1 bit.
        table = [WHITE, BLACK, (255, 0, 0)]
        pixels = bytes([0b01000000, 0, 0, 0])  # one row: white, black
        header = struct.pack("<2sIHHI", b"BM", 54 + 12 + 4, 0, 0, 54 + 12) + struct.pack(
            "<IiiHHIIiiII", 40, 2, 1, 1, 1, 0, 4, 0, 0, 3, 0)
        one_bit = gridseek.Map(header + b"".join(bytes((b, g, r, 0)) for r, g, b in table) + pixels)
        self.assertEqual([one_bit.get_pixel((x, 0)) for x in range(2)], [WHITE, BLACK])
        with self.assertRaisesRegex(ValueError, r"^colour \(255, 0, 0\) cannot be stored in this 1-bit map"):
            one_bit.set_pixel((0, 0), (255, 0, 0))
        one_bit.set_pixel((0, 0), (10, 10, 10))  # nearest: black, entry 1
        self.assertEqual(one_bit.get_pixel((0, 0)), BLACK)
        top_down = bytearray(bmp_from_text(["..", ".."]))
        struct.pack_into("<i", top_down, 22, -2)
        with self.assertWarns(gridseek.MapWarning):
            level = gridseek.Map(bytes(top_down))
        self.assertEqual(level.get_pixel((1, 1)), BLACK)
        with self.assertRaisesRegex(ValueError, r"^cell \(1, 1\) of this map cannot be changed"):
            level.set_pixel((1, 1), WHITE)


class Changes(unittest.TestCase):
    def test_the_next_query_sees_a_change_and_the_bytes_given_stay_as_they_were(self):
        bmp = bmp_from_text(["....", "....", "...."])
        level = gridseek.Map(bmp)
        self.assertEqual(len(level.find_path((0, 1), (3, 1))), 4)
        for y in range(3):
            level.set_pixel((2, y), GREY)
        self.assertIsNone(level.find_path((0, 1), (3, 1)))
        self.assertEqual(level.find_path((0, 1), (3, 1), nearest=True), [(0, 1), (1, 1)])
        self.assertEqual(level.search_tree((0, 1)).reached, 6)
        self.assertEqual(bmp, bmp_from_text(["....", "....", "...."]))
        self.assertEqual(level.bmp, bmp_from_text(["..g.", "..g.", "..g."]))
        level.set_pixel((2, 0), WHITE)
        path = level.find_path((0, 1), (3, 1))
        self.assertEqual((len(path), path[2]), (4, (2, 0)))
        self.assertEqual(path, gridseek.Library().find_path(level, (0, 1), (3, 1)))
        self.assertEqual(gridseek.Map(level).bmp, level.bmp)

    def test_a_tree_is_of_the_map_as_it_was(self):
        level = gridseek.Map(bmp_from_text(["...."]))
        tree = level.search_tree((0, 0))
        level.set_pixel((1, 0), GREY)
        self.assertEqual(tree.path_to((3, 0)), [(0, 0), (1, 0), (2, 0), (3, 0)])
        self.assertIsNone(level.search_tree((0, 0)).path_to((3, 0)))


if __name__ == "__main__":
    unittest.main()
