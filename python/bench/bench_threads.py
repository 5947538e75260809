"""Whole-map searches on one gridseek.Map from two Python threads against
one thread: how far the package's queries run in parallel (each thread has
a searcher of its own, and the GIL is released while the library works).

    python3 python/bench/bench_threads.py [--quick] [--sides 1024,2048] [--searches 16] [--samples 11]

Run it with the package importable (installed, or PYTHONPATH=python/src with
GRIDSEEK_SEARCH_LIBRARY naming a build's search library). Each map is an
all-white square made from a NumPy bool mask, with its bottom-right cell
walled off: a path search from the top-left corner to that cell floods the
whole map and finds nothing. One thread makes all the searches, or two
threads make half each at once (two threads that live through the run, each
with its searcher warm); the samples of both ways alternate, and the figures
are medians. For comparison, the same searches as one batch inside
the library (Map.find_many) on one and on two of its threads: what the
machine gives two threads without Python. Other work on the machine lowers
both; the load average is printed beside them. It prints figures only:
nothing here judges them.
"""

from __future__ import annotations

import argparse
import os
import statistics
import sys
import threading
import time
from typing import Callable, List, Tuple

import numpy as np

import gridseek


def walled_off(side: int) -> gridseek.Map:
    mask = np.ones((side, side), dtype=bool)
    mask[side - 2, side - 2:] = False
    mask[side - 2:, side - 2] = False
    return gridseek.Map(mask)


class Workers:
    """Two threads that live through the whole run, so that each keeps its
    searcher warm, as a program's threads do: run(counts) has worker i make
    counts[i] searches, both at once, and gives the seconds until both end."""

    def __init__(self, search: Callable[[], object]) -> None:
        self.search = search
        self.counts = (0, 0)
        self.start = threading.Barrier(3)
        self.done = threading.Barrier(3)
        self.threads = [threading.Thread(target=self.work, args=(i,), daemon=True) for i in range(2)]
        for thread in self.threads:
            thread.start()

    def work(self, i: int) -> None:
        while True:
            self.start.wait()
            for _ in range(self.counts[i]):
                self.search()
            self.done.wait()

    def run(self, counts: Tuple[int, int]) -> float:
        self.counts = counts
        begin = time.perf_counter()
        self.start.wait()
        self.done.wait()
        return time.perf_counter() - begin


def timed(call: Callable[[], object]) -> float:
    begin = time.perf_counter()
    call()
    return time.perf_counter() - begin


def alternate(ways: List[Callable[[], float]], samples: int) -> List[float]:
    """The median seconds of each way, their samples alternating."""
    times: List[List[float]] = [[] for _ in ways]
    for _ in range(samples):
        for way, kept in zip(ways, times):
            kept.append(way())
    return [statistics.median(kept) for kept in times]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="few samples (a smoke run)")
    parser.add_argument("--sides", default="1024,2048", help="map sides, comma-separated")
    parser.add_argument("--searches", type=int, default=16, help="whole-map searches per sample (even)")
    parser.add_argument("--samples", type=int, default=11, help="samples of each way")
    args = parser.parse_args()
    samples = 3 if args.quick else args.samples
    searches = max(2, args.searches - args.searches % 2)

    print(f"python {sys.version.split()[0]}, numpy {np.__version__}, {os.cpu_count()} CPUs; "
          f"medians of {samples} alternating samples of {searches} searches")
    print(f"load average before: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")
    print()
    header = (f"{'map':>6} {'one search':>11} {'1 thread s':>11} {'2 threads s':>12} {'speed-up':>9}   "
              f"{'batch 1 s':>10} {'batch 2 s':>10} {'speed-up':>9}")
    print(header)
    print("-" * len(header))
    for side in (int(s) for s in args.sides.split(",")):
        level = walled_off(side)
        corner, goal = (0, 0), (side - 1, side - 1)
        assert level.find_path(corner, goal) is None
        pairs: List[Tuple[Tuple[int, int], Tuple[int, int]]] = [(corner, goal)] * searches

        workers = Workers(lambda: level.find_path(corner, goal))
        workers.run((1, 1))  # each thread's searcher made and warm
        level.find_many(pairs[:2], threads=2)
        one = timed(lambda: level.find_path(corner, goal))
        t1, t2, b1, b2 = alternate([
            lambda: workers.run((searches, 0)),
            lambda: workers.run((searches // 2, searches // 2)),
            lambda: timed(lambda: level.find_many(pairs, threads=1)),
            lambda: timed(lambda: level.find_many(pairs, threads=2)),
        ], samples)
        print(f"{side:>5}² {one * 1e3:>9.1f}ms {t1:>11.3f} {t2:>12.3f} {t1 / t2:>8.2f}x   "
              f"{b1:>10.3f} {b2:>10.3f} {b1 / b2:>8.2f}x")
    print()
    print(f"load average after: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")
    print("1 thread / 2 threads: Map.find_path from Python threads; batch 1 / 2: Map.find_many(threads=1 / 2),")
    print("the same searches inside the library; speed-up: the one-thread time over the two-thread time.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
