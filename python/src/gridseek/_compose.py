"""The one rule of transparency: a pixel of channel value c and alpha a
(both 0 to 255) is composed onto black as c' = (c * a + 127) // 255, which
is round(c * a / 255). An opaque pixel keeps its colour, a fully
transparent one is black, and white stays white (passable) at alpha 255
only. A pixel without alpha has alpha 255. PNG files, Pillow images and
NumPy arrays all go through it.
"""

from __future__ import annotations

import importlib
from typing import Any

__all__ = ["compose", "compose_band"]


def compose(c: Any, a: Any) -> Any:
    """Channel value c under alpha a, composed onto black: round(c * a / 255)
    (ints, or NumPy arrays of them).

    >>> compose(255, 255), compose(255, 254), compose(200, 0), compose(1, 128)
    (255, 254, 0, 1)
    """
    return (c * a + 127) // 255


def compose_band(band: Any, alpha: Any) -> Any:
    """One "L" band under an "L" alpha, composed onto black: compose() in
    Pillow's image arithmetic."""
    image_math: Any = importlib.import_module("PIL.ImageMath")
    # ImageMath computes in 32-bit integers, where / is integer division.
    if hasattr(image_math, "lambda_eval"):
        return image_math.lambda_eval(lambda v: v["convert"]((v["c"] * v["a"] + 127) / 255, "L"), c=band, a=alpha)
    return image_math.eval("convert((c * a + 127) / 255, 'L')", c=band, a=alpha)
