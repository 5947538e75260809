"""Short searches on a gridseek.Map, which asks the search library, against
the same searches on the same BMP bytes straight through the two exports
with ctypes: what the package adds to a call (checking the cells, taking
the map's readers' turn and the thread's searcher, copying the cells into
tuples).

    python3 python/bench/bench_map.py [--quick] [--sizes 64,1024,4096]

Run it with the package importable (installed, or PYTHONPATH=python/src with
GRIDSEEK_LIBRARY and GRIDSEEK_SEARCH_LIBRARY naming a build's files). Each map
is an all-white square made from a NumPy bool mask; the path search goes
from the centre (c, c) to (c + 16, c + 16), the ore search from the centre
to a black pixel 12 cells to the right. Samples of both ways alternate;
the figures are medians of the samples, each the mean of a batch of calls.
It prints figures only: nothing here judges them.
"""

from __future__ import annotations

import argparse
import ctypes
import statistics
import sys
import time
from typing import Any, Callable, List, Tuple

import numpy as np

import gridseek


class RawLibrary:
    """The two exports as a host would call them with ctypes alone."""

    def __init__(self, path: str) -> None:
        dll = ctypes.CDLL(path)
        pointer = ctypes.POINTER(ctypes.c_ssize_t)
        self.path_fn = getattr(dll, "寻路")
        self.path_fn.argtypes = [pointer, pointer] + [ctypes.c_int32] * 4
        self.path_fn.restype = None
        self.ore_fn = getattr(dll, "寻矿")
        self.ore_fn.argtypes = [pointer, pointer] + [ctypes.c_int32] * 2
        self.ore_fn.restype = None

    def path(self, bmp: bytes, sx: int, sy: int, gx: int, gy: int) -> bytes:
        p = ctypes.c_ssize_t(ctypes.cast(ctypes.c_char_p(bmp), ctypes.c_void_p).value or 0)
        q = ctypes.c_ssize_t(len(bmp))
        self.path_fn(ctypes.byref(p), ctypes.byref(q), sx, sy, gx, gy)
        return ctypes.string_at(p.value, q.value) if p.value and q.value > 0 else b""

    def ore(self, bmp: bytes, x: int, y: int) -> bytes:
        p = ctypes.c_ssize_t(ctypes.cast(ctypes.c_char_p(bmp), ctypes.c_void_p).value or 0)
        q = ctypes.c_ssize_t(len(bmp))
        self.ore_fn(ctypes.byref(p), ctypes.byref(q), x, y)
        return ctypes.string_at(p.value, q.value) if p.value and q.value > 0 else b""


def batch_size(call: Callable[[], Any]) -> int:
    """Calls per sample: enough for about 20 ms."""
    start = time.perf_counter()
    call()
    once = max(time.perf_counter() - start, 1e-7)
    return max(1, min(20000, int(0.02 / once)))


def alternate(a: Callable[[], Any], b: Callable[[], Any], samples: int) -> Tuple[float, float]:
    """Median seconds per call of a and of b, their samples alternating."""
    n = batch_size(a)
    times_a: List[float] = []
    times_b: List[float] = []
    for _ in range(samples):
        for call, times in ((a, times_a), (b, times_b)):
            start = time.perf_counter()
            for _ in range(n):
                call()
            times.append((time.perf_counter() - start) / n)
    return statistics.median(times_a), statistics.median(times_b)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="few samples (a smoke run)")
    parser.add_argument("--sizes", default="64,1024,4096", help="map sides, comma-separated")
    args = parser.parse_args()
    samples = 3 if args.quick else 15
    sides = [int(s) for s in args.sizes.split(",")]

    library = gridseek.Library()
    raw = RawLibrary(library.path)
    print(f"library: {library.path}")
    print(f"python {sys.version.split()[0]}, numpy {np.__version__}; medians of {samples} alternating samples")
    print()
    header = f"{'map':>6} {'search':<6} {'Map us':>10} {'ctypes us':>10} {'extra us':>9} {'ratio':>6}  result"
    print(header)
    print("-" * len(header))
    for side in sides:
        mask = np.ones((side, side), dtype=bool)
        c = side // 2
        level = gridseek.Map(mask)
        bmp = level.bmp
        mask_ore = mask.copy()
        mask_ore[c, c + 12] = False
        ore_level = gridseek.Map(mask_ore)
        ore_bmp = ore_level.bmp

        # The same answers both ways, before any timing.
        cells = level.find_path((c, c), (c + 16, c + 16))
        assert cells is not None and cells[0] == (c, c) and cells[-1] == (c + 16, c + 16), cells
        assert raw.path(bmp, c, c, c + 16, c + 16) == library.path_record(level, (c, c), (c + 16, c + 16))
        hit = ore_level.find_ore((c, c))
        assert hit is not None and hit.ore == (c + 12, c), hit
        assert raw.ore(ore_bmp, c, c) == library.ore_record(ore_level, (c, c))

        rows = [
            ("path", lambda: level.find_path((c, c), (c + 16, c + 16)),
             lambda: raw.path(bmp, c, c, c + 16, c + 16), f"{len(cells)} cells"),
            ("ore", lambda: ore_level.find_ore((c, c)), lambda: raw.ore(ore_bmp, c, c),
             f"cell {hit.cell}, direction {hit.direction}"),
        ]
        for name, on_map, on_bytes, result in rows:
            map_time, raw_time = alternate(on_map, on_bytes, samples)
            print(f"{side:>5}² {name:<6} {map_time * 1e6:>10.2f} {raw_time * 1e6:>10.2f} "
                  f"{(map_time - raw_time) * 1e6:>9.2f} {map_time / raw_time:>6.2f}  {result}")
    print()
    print("Map us: gridseek.Map.find_path / find_ore, through the search library (cells checked, copied into tuples);")
    print("ctypes us: the export called through ctypes on the same bytes, record copied (string_at), not decoded;")
    print("ratio: Map us / ctypes us.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
