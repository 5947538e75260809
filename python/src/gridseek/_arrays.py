"""NumPy arrays as the image of their values: H x W bool is a mask (True
white, False black, as a Pillow "1" image), H x W uint8 grey levels (as an
"L" image), H x W x 3 or H x W x 4 uint8 RGB or RGBA (as "RGB" and "RGBA"
images), alpha composed onto black (_compose). np.asarray(image) of an
image in those modes gives the image's map.
"""

from __future__ import annotations

from typing import Any

from ._bmp import MAX_SIDE, bmp24
from ._compose import compose
from ._optional import loaded

__all__ = ["array_to_rgb", "array_to_bmp"]


def array_to_rgb(array: Any) -> Any:
    """The map array's colours: H x W x 3 uint8 RGB, or H x W x 1 for a mask
    or grey levels (it broadcasts to RGB). See the module docstring."""
    np = loaded("numpy")
    if array.ndim == 2:
        if array.dtype == np.bool_:
            # Compared as bytes: a bool array from Pillow holds 255 for True.
            return ((array.view(np.uint8) != 0).view(np.uint8) * np.uint8(255))[:, :, None]
        if array.dtype == np.uint8:
            return array[:, :, None]
        raise TypeError(f"a 2-D map array must be bool or uint8, not {array.dtype} (bool: a mask; uint8: grey "
                        "levels, 255 white); convert it: array != 0 for a mask, array.astype(numpy.uint8) for grey "
                        "levels 0 to 255")
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError(f"a map array must be H x W (a mask or grey levels), H x W x 3 (RGB) or H x W x 4 (RGBA), "
                         f"not of shape {array.shape}")
    if array.dtype != np.uint8:
        raise TypeError(f"an RGB or RGBA map array must be uint8, not {array.dtype}")
    if array.shape[2] == 3:
        return array
    colour, alpha = array[..., :3], array[..., 3:]
    if not alpha.size or alpha.min() == 255:
        return colour
    # c * a + 127 is at most 65152: uint16 holds it.
    return compose(colour.astype(np.uint16), alpha).astype(np.uint8)


def array_to_bmp(array: Any) -> bytes:
    """A 24-bit BMP of a map array (see module docstring)."""
    np = loaded("numpy")
    rgb = array_to_rgb(array)
    height, width = rgb.shape[0], rgb.shape[1]
    if height > MAX_SIDE or width > MAX_SIDE:
        raise ValueError(f"a map array is at most {MAX_SIDE} pixels on a side, not {width} x {height}")
    return bmp24(width, height, np.ascontiguousarray(np.broadcast_to(rgb, (height, width, 3))).tobytes())
