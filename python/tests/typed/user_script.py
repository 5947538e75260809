"""A user's script that calls everything the package offers, for
`mypy --strict`: each call's result has the type the package promises
(assert_type), and each misuse below is an error mypy reports (with
--strict an ignore comment that is not needed is itself an error)."""

import array
import mmap
import os
import pathlib
import warnings
from typing import Any, Dict, List, Optional, Tuple

import numpy as np
import PIL.Image  # type: ignore[import]  # Pillow before 10 has no type hints
from typing_extensions import assert_type

import gridseek

mask = np.ones((3, 5), dtype=bool)
grey = np.full((3, 5), 255, dtype=np.uint8)
image = PIL.Image.new("L", (5, 3), 255)
bmp: bytes = gridseek.to_bmp(mask)

assert_type(gridseek.to_bmp(image), bytes)
assert_type(gridseek.find_path(bmp, (0, 0), (4, 2)), Optional[List[Tuple[int, int]]])
assert_type(gridseek.find_path(grey, [0, 0], np.array([4, 2])), Optional[List[gridseek.Cell]])
assert_type(gridseek.find_path(bytearray(bmp), (np.int64(0), np.int32(0)), (4, 2)), Optional[List[Tuple[int, int]]])
assert_type(gridseek.find_ore(memoryview(bmp), (0, 0)), Optional[gridseek.Ore])
assert_type(gridseek.find_ore(array.array("B", bmp), (0, 0)), Optional[gridseek.Ore])
anonymous = mmap.mmap(-1, len(bmp))
anonymous.write(bmp)
assert_type(gridseek.Map(anonymous), gridseek.Map)
assert_type(gridseek.find_ore(image, (0, 0)), Optional[gridseek.Ore])

level = gridseek.Map(mask)
assert_type(level, gridseek.Map)
assert_type(gridseek.Map(level), gridseek.Map)
assert_type(gridseek.Map(pathlib.Path("maze.bmp")) if os.path.exists("maze.bmp") else level, gridseek.Map)
assert_type(level.find_path((0, 0), (4, 2)), Optional[List[Tuple[int, int]]])
assert_type(gridseek.find_path(level, (0, 0), (4, 2)), Optional[List[Tuple[int, int]]])
hit = level.find_ore((0, 0))
if hit is not None:
    assert_type(hit.x, int)
    assert_type(hit.cell, Tuple[int, int])
    assert_type(hit.ore, Tuple[int, int])
    assert_type(hit.side, str)
assert_type(level.width, int)
assert_type(level.height, int)
assert_type(level.size, Tuple[int, int])
assert_type(level.bits_per_pixel, int)
assert_type(level.notes, Tuple[str, ...])
assert_type(level.bmp, bytes)
assert_type((1, 2) in level, bool)
assert_type(level.find_path((0, 0), (4, 2), nearest=True), Optional[List[Tuple[int, int]]])
assert_type(level.find_paths((0, 0), [(4, 2), [1, 1], np.array([0, 1])]), List[Optional[List[Tuple[int, int]]]])
assert_type(level.find_many([((0, 0), (4, 2))], threads=2), List[Optional[List[Tuple[int, int]]]])
assert_type(level.find_many([((0, 0), (4, 2))], nearest=True), List[Optional[List[Tuple[int, int]]]])
tree = level.search_tree((0, 0))
assert_type(tree, gridseek.SearchTree)
assert_type(tree.path_to((4, 2)), Optional[List[Tuple[int, int]]])
assert_type(tree.start, Tuple[int, int])
assert_type(tree.reached, int)
assert_type(tree.depth, np.ndarray[Any, Any])
assert_type(level.waypoints([(0, 0), (1, 1)]), List[Tuple[int, int]])
assert_type(level.get_pixel((0, 0)), Tuple[int, int, int])
level.set_pixel((0, 0), (255, 255, 255))
read = gridseek.Map(image, tolerance=8, keys=[gridseek.ColourKey((90, 200, 90), 12, "floor"), ((0, 0, 255), 4, "ore")],
                    clearance=1)
assert_type(read, gridseek.Map)

library = gridseek.Library(gridseek.default_library_path())
assert_type(library.path, str)
assert_type(library.find_path(mask, (0, 0), (4, 2)), Optional[List[Tuple[int, int]]])
assert_type(library.find_ore(bmp, (0, 0)), Optional[gridseek.Ore])
assert_type(library.path_record(level, (0, 0), (4, 2)), bytes)
assert_type(library.ore_record(level, (0, 0)), bytes)
assert_type(gridseek.DIRECTIONS, Dict[int, Tuple[int, int, str]])
assert_type(gridseek.__version__, str)

try:
    gridseek.find_path(b"", (0, 0), (0, 0))
except gridseek.MapError as error:
    problem: ValueError = error
except gridseek.LibraryNotFound as missing:
    absent: OSError = missing
except gridseek.LibraryError as broken:
    failed: RuntimeError = broken
warnings.simplefilter("error", gridseek.MapWarning)

# Misuse that mypy reports.
gridseek.find_path(mask, {0: 1, 1: 2}, (4, 2))  # type: ignore[arg-type]
gridseek.find_ore(mask, (x for x in (0, 0)))  # type: ignore[arg-type]
gridseek.find_ore(mask, 3)  # type: ignore[arg-type]
gridseek.find_ore(mask, "ab")  # type: ignore[arg-type]
gridseek.find_ore({"map": bmp}, (0, 0))  # type: ignore[arg-type]
gridseek.find_ore(None, (0, 0))  # type: ignore[arg-type]
gridseek.Map(3)  # type: ignore[arg-type]
wrong: str = gridseek.to_bmp(mask)  # type: ignore[assignment]
cells: List[Tuple[int, int]] = level.find_path((0, 0), (1, 1))  # type: ignore[assignment]
gridseek.Map(mask, 3)  # type: ignore[misc]
level.find_many([((0, 0), (1, 1))], "2")  # type: ignore[arg-type]
level.set_pixel((0, 0), "white")  # type: ignore[arg-type]
