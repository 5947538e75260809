"""One Map shared by threads (queries side by side, changes alone, a
searcher per thread), Library objects of one file from several threads,
and Maps through pickle and multiprocessing. Speed is the benchmark's
(python/bench/bench_threads.py); these check the answers."""

import gc
import multiprocessing
import pickle
import random
import sys
import threading
import unittest
import warnings
import weakref

import gridseek
from gridseek import _searchers
from support import bmp24, bmp_from_text, read_map

WHITE, GREY = (255, 255, 255), (128, 128, 128)


def run_threads(count, work):
    """Runs work(i) in `count` threads at once; the exceptions they raised."""
    errors = []
    start = threading.Barrier(count)

    def run(i):
        try:
            start.wait()
            work(i)
        except BaseException as error:  # reported to the test
            errors.append(error)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return errors


def maze_questions(level, seed, count):
    rnd = random.Random(seed)
    width, height = level.size
    floor = [(x, y) for y in range(height) for x in range(width) if level.get_pixel((x, y)) == WHITE]
    return [(rnd.choice(floor), rnd.choice(floor)) for _ in range(count)]


class Threads(unittest.TestCase):
    def test_queries_from_many_threads_give_the_serial_answers(self):
        level = gridseek.Map(read_map("maze.bmp"))
        questions = maze_questions(level, 33, 40)

        def answers(i):
            start, goal = questions[i % len(questions)]
            return (level.find_path(start, goal), level.find_ore(start),
                    level.find_paths(start, [goal, questions[0][1]]),
                    level.search_tree(start).path_to(goal), level.find_path(start, (0, 0), nearest=True),
                    level.find_many(questions[:6], threads=2))

        serial = [answers(i) for i in range(len(questions))]
        wrong = []

        def work(t):
            for i in range(t, len(questions) * 3, 4):
                got = answers(i)
                if got != serial[i % len(questions)]:
                    wrong.append((i, got))

        self.assertEqual(run_threads(4, work), [])
        self.assertEqual(wrong, [])

    def test_a_change_never_overlaps_a_query(self):
        # A gate in a one-row corridor, opened and closed while other threads
        # ask: every answer is the open or the closed map's, whole.
        level = gridseek.Map(bmp_from_text(["." * 200]))
        open_path = level.find_path((0, 0), (199, 0))
        open_tree = level.search_tree((0, 0)).reached
        answers = set()

        def work(i):
            if i == 0:
                for n in range(300):
                    level.set_pixel((100, 0), GREY if n % 2 == 0 else WHITE)
                level.set_pixel((100, 0), WHITE)
                return
            for _ in range(300):
                path = level.find_path((0, 0), (199, 0))
                answers.add(("path", None if path is None else len(path)))
                answers.add(("tree", level.search_tree((0, 0)).reached))
                answers.add(("bmp", level.bmp[54 + 300:54 + 303]))

        self.assertEqual(run_threads(4, work), [])
        self.assertLessEqual(answers, {("path", len(open_path)), ("path", None), ("tree", open_tree), ("tree", 100),
                                       ("bmp", b"\xff\xff\xff"), ("bmp", b"\x80\x80\x80")})
        self.assertEqual(level.find_path((0, 0), (199, 0)), open_path)

    def test_each_thread_has_a_searcher_of_its_own_freed_when_it_ends(self):
        level = gridseek.Map(bmp_from_text(["...."]))
        searchers = []

        def work(i):
            level.find_path((0, 0), (3, 0))
            searchers.append(weakref.ref(_searchers.this_threads_searcher()))

        self.assertEqual(run_threads(3, work), [])
        gc.collect()
        self.assertEqual(len(searchers), 3)
        self.assertEqual([ref() for ref in searchers], [None, None, None])
        mine = _searchers.this_threads_searcher()
        self.assertIs(mine, _searchers.this_threads_searcher())

    def test_two_library_objects_of_one_file_from_two_threads(self):
        # The two exports keep one result buffer in the library: every
        # Library of one loaded file shares one lock.
        path = gridseek.default_library_path()
        wide = bmp24([[GREY] * 300, [WHITE] * 299 + [GREY], [GREY] * 300])
        expected = gridseek.Library(path).find_ore(wide, (150, 1))
        maze = read_map("maze.bmp")
        expected_path = gridseek.Library(path).find_path(maze, (1, 1), (39, 29))
        wrong = []

        def work(i):
            library = gridseek.Library(path)
            for _ in range(1500):
                got = library.find_ore(wide, (150, 1)) if i % 2 else library.find_path(maze, (1, 1), (39, 29))
                if got != (expected if i % 2 else expected_path):
                    wrong.append(got)

        interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-6)  # threads take turns as often as they can: the calls interleave
        try:
            self.assertEqual(run_threads(2, work), [])
        finally:
            sys.setswitchinterval(interval)
        self.assertEqual(wrong, [])


def _path_in_a_worker(level, start, goal):
    return level.find_path(start, goal)


class Pickles(unittest.TestCase):
    def test_a_map_is_made_again_from_its_bytes(self):
        picture = bmp24([[(250, 250, 250)] * 5, [WHITE, GREY, GREY, GREY, WHITE], [(250, 250, 250)] * 5])
        maps = {"plain": gridseek.Map(read_map("maze.bmp")), "read with options": gridseek.Map(picture, tolerance=8)}
        changed = gridseek.Map(read_map("maze.bmp"))
        changed.set_pixel((2, 1), GREY)
        maps["changed"] = changed
        for what, level in maps.items():
            with self.subTest(what=what):
                copy = pickle.loads(pickle.dumps(level))
                self.assertEqual((copy.bmp, copy.size, copy.notes), (level.bmp, level.size, level.notes))
                questions = maze_questions(level, 34, 10) if level.size == (41, 31) else [((0, 0), (4, 2))]
                for start, goal in questions:
                    self.assertEqual(copy.find_path(start, goal), level.find_path(start, goal))

    def test_notes_travel_and_are_not_issued_again(self):
        sixteen = bytearray(bmp_from_text(["..", ".."]))
        sixteen[28] = 16
        with self.assertWarns(gridseek.MapWarning):
            level = gridseek.Map(bytes(sixteen))
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            copy = pickle.loads(pickle.dumps(level))
        self.assertEqual(copy.notes, level.notes)

    def test_a_multiprocessing_pool_takes_a_map(self):
        level = gridseek.Map(read_map("maze.bmp"))
        questions = maze_questions(level, 35, 6)
        context = multiprocessing.get_context("spawn")  # a new interpreter, which only the pickle reaches
        with context.Pool(2) as pool:
            got = pool.starmap(_path_in_a_worker, [(level, s, g) for s, g in questions])
        self.assertEqual(got, [level.find_path(s, g) for s, g in questions])


if __name__ == "__main__":
    unittest.main()
