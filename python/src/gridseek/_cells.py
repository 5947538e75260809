"""Cells as the package takes and gives them, and the ore search's answer.

A cell is exactly two integers (x, y), each within 32 signed bits: a tuple
or list of ints (or of NumPy integers), or a NumPy array of two integers.

    >>> cell("start", [3, 4]), cell("goal", (5, -1))
    ((3, 4), (5, -1))
    >>> cells_of(array.array("i", [1, 2, 2, 3]).tobytes())
    [(1, 2), (2, 3)]
"""

from __future__ import annotations

import array
import collections.abc
import operator
import sys
from typing import TYPE_CHECKING, Any, Dict, List, NamedTuple, Sequence, SupportsIndex, Tuple, Union

if TYPE_CHECKING:  # only for type checkers: NumPy stays optional at run time
    import numpy

__all__ = ["Cell", "CellLike", "Ore", "DIRECTIONS", "cell", "int32", "cells_of", "ore_of", "INT32_MIN", "INT32_MAX",
           "LITTLE_ENDIAN"]

# The C interface's coordinates are int32; array "i" is a C int, 32 bits on
# every platform CPython runs on.
assert array.array("i").itemsize == 4

Cell = Tuple[int, int]
# A cell is exactly two integers: a tuple or list of ints (or of NumPy
# integers), or a NumPy array of two integers. (Type checkers cannot tell
# the length, nor bool from int: those are checked when called.)
CellLike = Union[Tuple[SupportsIndex, SupportsIndex], Sequence[SupportsIndex], "numpy.ndarray[Any, Any]"]

INT32_MIN, INT32_MAX = -(1 << 31), (1 << 31) - 1
LITTLE_ENDIAN = sys.byteorder == "little"

# Direction code -> (dx, dy, side): where the black pixel lies, seen from the ore cell.
DIRECTIONS: Dict[int, Tuple[int, int, str]] = {
    1: (-1, 1, "lower left"),
    2: (0, 1, "below"),
    3: (1, 1, "lower right"),
    4: (1, 0, "right"),
    5: (1, -1, "upper right"),
    6: (0, -1, "above"),
    7: (-1, -1, "upper left"),
    8: (-1, 0, "left"),
}


class Ore(NamedTuple):
    """An ore search's hit.

    ``x``, ``y``: the flooded cell that touches black (not the black pixel);
    ``direction``: the code 1..8 of the side the black pixel lies on;
    ``side``: that side in words (``"lower left"`` ... ``"left"``);
    ``ore``: the black pixel, ``(x + dx, y + dy)``.

    >>> hit = Ore(4, 1, 4, "right", (5, 1))
    >>> hit.cell, hit.side, hit.ore
    ((4, 1), 'right', (5, 1))
    """

    x: int
    y: int
    direction: int
    side: str
    ore: Tuple[int, int]

    @property
    def cell(self) -> Tuple[int, int]:
        """``(x, y)``: the flooded cell."""
        return (self.x, self.y)


Ore.__module__ = "gridseek"


def ore_of(x: int, y: int, code: int) -> Ore:
    """The Ore of a hit at (x, y) whose black pixel lies in direction `code`."""
    dx, dy, side = DIRECTIONS[code]
    return Ore(x, y, code, side, (x + dx, y + dy))


def int32(name: str, value: Any) -> int:
    """An integer within 32 signed bits (TypeError for another kind, bool
    included; ValueError out of range)."""
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if not INT32_MIN <= number <= INT32_MAX:
        raise ValueError(f"{name} must fit in 32 signed bits (-2147483648 to 2147483647), got {number}")
    return number


def _cell_slow(name: str, value: Any) -> Cell:
    expected = f"{name} must be an (x, y) pair of ints"
    numpy = sys.modules.get("numpy")
    if numpy is not None and isinstance(value, numpy.ndarray):
        if value.shape != (2,):
            raise TypeError(f"{expected}, not an array of shape {value.shape}")
        value = value.tolist()
    elif isinstance(value, (str, bytes, bytearray)) or not isinstance(value, collections.abc.Sequence):
        raise TypeError(f"{expected}, not {type(value).__name__}")
    if len(value) != 2:
        raise TypeError(f"{expected}, not {value!r}")
    return int32(name + " x", value[0]), int32(name + " y", value[1])


def cell(name: str, value: Any) -> Cell:
    """(x, y) of a cell given as exactly two integers, else TypeError;
    ValueError for a coordinate outside 32 signed bits."""
    if type(value) is tuple and len(value) == 2:
        x, y = value
        if type(x) is int and type(y) is int and INT32_MIN <= x <= INT32_MAX and INT32_MIN <= y <= INT32_MAX:
            return x, y
    return _cell_slow(name, value)


def cells_of(data: bytes) -> List[Cell]:
    """The (x, y) cells of int32 pairs in the machine's byte order."""
    values = array.array("i")
    values.frombytes(data)
    it = iter(values.tolist())
    return list(zip(it, it))
