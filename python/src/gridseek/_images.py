"""Pillow images of every mode Pillow converts, as the 24-bit BMP of their
colours, alpha composed onto black (_compose). A 16-bit grey image keeps
each sample's high byte, as a 16-bit PNG's samples are read.
"""

from __future__ import annotations

import importlib
from typing import Any, Sequence, Tuple

from ._bmp import bmp24
from ._compose import compose_band
from ._optional import loaded, require_pillow

__all__ = ["image_to_bmp", "rgb_image_to_bmp", "composed", "key_alpha", "key_values", "picture_notes", "LAB_NOTE"]

_ALPHA_MODES = ("RGBA", "LA", "PA")
# Modes whose colours are stored multiplied by their alpha: as stored, they
# are the colours composed onto black.
_PREMULTIPLIED_MODES = {"RGBa": "RGB", "La": "L"}
# Modes of 16-bit grey samples. Pillow before 10 opens a 16-bit grey PNG as
# mode "I" (32-bit integers holding the samples), later versions as "I;16".
_SIXTEEN_BIT_MODES = ("I;16", "I;16L", "I;16B")
# Modes Pillow converts to nothing the package reads.
_UNREADABLE_MODES = {"I;16N": "Pillow converts mode I;16N (16-bit samples in the machine's byte order) to no other "
                              "mode; make the image in mode I;16 or I;16B"}
# Modes whose conversion to RGB is inexact: white and black come out as
# neither, and read as walls.
LAB_NOTE = ("the picture is a mode LAB image, which Pillow converts to RGB inexactly: white becomes (254, 255, 254) "
            "and black (1, 0, 1), which read as walls; read it with tolerance=1 or more, or convert it yourself")


def _has_alpha(image: Any) -> bool:
    return image.mode in _ALPHA_MODES or (image.mode in ("P", "L", "RGB", "1", "I") and "transparency" in image.info)


def key_values(key: Any) -> Tuple[int, ...]:
    """The samples of a "transparency" colour key (none for a palette's alphas)."""
    if isinstance(key, int):
        return (key,)
    return tuple(key) if isinstance(key, tuple) else ()


def _sixteen_bit_grey(image: Any) -> bool:
    return image.mode in _SIXTEEN_BIT_MODES or (image.mode == "I" and getattr(image, "format", None) == "PNG")


def key_alpha(samples: Sequence[Tuple[Any, Any]], key: Sequence[int]) -> Any:
    """The alpha of a colour key on 16-bit samples: 0 where every channel's
    sample equals the key's, 255 elsewhere. samples holds each channel's
    high and low bytes as "L" images."""
    chops: Any = importlib.import_module("PIL.ImageChops")
    alpha = None
    for (high, low), value in zip(samples, key):
        for plane, byte in ((high, value >> 8), (low, value & 0xFF)):
            differs = plane.point([0 if v == byte else 255 for v in range(256)])
            alpha = differs if alpha is None else chops.lighter(alpha, differs)
    return alpha


def _grey16(pil: Any, image: Any) -> Tuple[Any, Any]:
    """(the high bytes as an "L" image, the alpha of its tRNS key or None)
    of an image of 16-bit grey samples. Pillow's own conversion to "L"
    clips the samples to 255 instead."""
    if not (image.size[0] and image.size[1]):
        return pil.new("L", image.size), None
    try:
        samples = (image if image.mode == "I" else image.convert("I")).tobytes("raw", "I;16B")
    except (ValueError, OSError) as error:
        raise ValueError(f"cannot read the 16-bit samples of a mode {image.mode} image: {error}") from None
    high = pil.frombytes("L", image.size, samples[0::2])
    key = image.info.get("transparency")
    if not isinstance(key, int):
        return high, None
    low = pil.frombytes("L", image.size, samples[1::2])
    return high, key_alpha([(high, low)], [key])


def _check_grey_levels(image: Any) -> None:
    """Mode "I" and "F" images are read as grey levels 0 to 255: refuse
    values that Pillow would clip into that range."""
    low, high = image.getextrema() if image.size[0] and image.size[1] else (0, 0)
    if low < 0 or high > 255:
        raise ValueError(f"a mode {image.mode} image map holds grey levels 0 to 255 (255 white), but its values run "
                         f"from {low} to {high}; convert them to that range (or use mode I;16 for 16-bit samples)")


def _colour_and_alpha(pil: Any, image: Any) -> Tuple[Any, Any]:
    """(an RGB or L image of the colours, an L image of the alpha or None)."""
    if image.mode in _UNREADABLE_MODES:
        raise ValueError(f"a mode {image.mode} image cannot be read: {_UNREADABLE_MODES[image.mode]}")
    if image.mode in _PREMULTIPLIED_MODES:
        colour_mode = _PREMULTIPLIED_MODES[image.mode]
        bands = image.split()[:len(colour_mode)]
        return (bands[0] if len(bands) == 1 else pil.merge(colour_mode, bands)), None
    if _sixteen_bit_grey(image):
        return _grey16(pil, image)
    if image.mode in ("I", "F"):
        _check_grey_levels(image)
    key = image.info.get("transparency")
    if image.mode in ("1", "L", "I", "RGB") and max(key_values(key), default=0) > 255:
        # Pillow would match the key's low byte; a 16-bit PNG's key needs its whole samples.
        raise ValueError(f"a mode {image.mode} image's transparent colour {key} is not of 8-bit samples; "
                         "pass a 16-bit PNG by its file name")
    if _has_alpha(image):
        rgba = image.convert("RGBA")
        return rgba.convert("RGB"), rgba.getchannel("A")
    return image, None


def composed(pil: Any, colour: Any, alpha: Any) -> Any:
    """An RGB image of colours under alpha (None: opaque), composed onto black."""
    rgb = colour if colour.mode == "RGB" else colour.convert("RGB")
    if alpha is None or alpha.getextrema() == (255, 255):
        return rgb  # opaque throughout (a screenshot saved with alpha, say): nothing to compose
    return pil.merge("RGB", [compose_band(band, alpha) for band in rgb.split()])


def rgb_image_to_bmp(rgb: Any) -> bytes:
    width, height = rgb.size
    return bmp24(width, height, rgb.tobytes() if width and height else b"")


def picture_notes(map: Any) -> Tuple[str, ...]:
    """What will not read as one may expect of a map before it is a BMP (a
    Pillow LAB image), to be issued as MapWarning like the library's notes."""
    pil = loaded("PIL.Image")
    if pil is not None and isinstance(map, pil.Image) and map.mode == "LAB":
        return (LAB_NOTE,)
    return ()


def image_to_bmp(image: Any) -> bytes:
    """A 24-bit BMP of a Pillow image (any mode), alpha composed onto black."""
    pil = require_pillow("a Pillow image map")
    return rgb_image_to_bmp(composed(pil, *_colour_and_alpha(pil, image)))
