"""How a picture is read as a map when it is not exactly white, black and
grey: colour keys, a tolerance and an agent's clearance, handed to the
search library's gridseek_map_open_read. Every option is off by default,
and a map made with none is read exactly as the library reads its bytes.

    >>> options = read_options(6, [ColourKey((255, 0, 0), 10, "ore")], 2)
    >>> options.tolerance, options.clearance, list(options.keys)
    (6, 2, [255, 10, 2])
    >>> read_options(0, None, 0) is None
    True
"""

from __future__ import annotations

import array
import operator
from typing import Any, Iterable, NamedTuple, Optional, Sequence, Tuple, Union

from ._search_api import FLOOR, ORE

__all__ = ["ColourKey", "ColourKeyLike", "ReadOptions", "read_options", "colour_value", "colour_of"]

_KINDS = {"floor": FLOOR, "ore": ORE}


class ColourKey(NamedTuple):
    """A colour that reads as floor or ore: a pixel within ``tolerance``
    (0 to 255) of ``colour`` (r, g, b) in every channel is of ``kind``,
    ``"floor"`` or ``"ore"``. The first key that matches a pixel wins.

    >>> ColourKey((90, 200, 90), 12, "floor")
    ColourKey(colour=(90, 200, 90), tolerance=12, kind='floor')
    """

    colour: Tuple[int, int, int]
    tolerance: int
    kind: str


ColourKey.__module__ = "gridseek"

ColourKeyLike = Union[ColourKey, Tuple[Sequence[int], int, str]]


class ReadOptions(NamedTuple):
    """The options as the library takes them: keys as (colour, tolerance,
    kind) uint32 triples."""

    keys: "array.array[int]"
    tolerance: int
    clearance: int


def colour_value(name: str, colour: Any) -> int:
    """The library's 0x00BBGGRR of an (r, g, b) colour of three ints 0 to 255."""
    try:
        r, g, b = (operator.index(channel) for channel in colour)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be an (r, g, b) colour of three ints, not {colour!r}") from None
    if not all(0 <= channel <= 255 for channel in (r, g, b)):
        raise ValueError(f"{name} must be an (r, g, b) colour of channels 0 to 255, not {colour!r}")
    return r | g << 8 | b << 16


def colour_of(value: int) -> Tuple[int, int, int]:
    """The (r, g, b) of the library's 0x00BBGGRR."""
    return (value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF)


def _int(name: str, value: Any, low: int, high: int) -> int:
    """An int option as a value of the C type from low to high; one beyond
    that type is handed over as -1 or the type's top, which the library
    refuses as it refuses every value out of its range."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    return number if low <= number <= high else (-1 if low < 0 else high)


def read_options(tolerance: Any, keys: Optional[Iterable[Any]], clearance: Any) -> Optional[ReadOptions]:
    """The options for the library, or None when every one is off. Their
    ranges are the library's to check (gridseek_map_open_read)."""
    tolerance = _int("tolerance", tolerance, -(1 << 31), (1 << 31) - 1)
    clearance = _int("clearance", clearance, -(1 << 31), (1 << 31) - 1)
    triples = array.array("I")
    for i, key in enumerate(keys if keys is not None else ()):
        try:
            colour, key_tolerance, kind = key
        except (TypeError, ValueError):
            raise TypeError(f"keys[{i}] must be a (colour, tolerance, kind) triple such as "
                            f"ColourKey((250, 250, 250), 5, 'floor'), not {key!r}") from None
        if kind not in _KINDS:
            raise ValueError(f"keys[{i}] kind must be 'floor' or 'ore', not {kind!r}")
        key_tolerance = _int(f"keys[{i}] tolerance", key_tolerance, 0, 0xFFFFFFFF)
        triples.extend((colour_value(f"keys[{i}] colour", colour), key_tolerance & 0xFFFFFFFF, _KINDS[kind]))
    if not triples and tolerance == 0 and clearance == 0:
        return None
    return ReadOptions(triples, tolerance, clearance)
