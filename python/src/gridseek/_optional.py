"""The optional packages, Pillow and NumPy, which the package imports only
when a map needs them."""

from __future__ import annotations

import importlib
import sys
from typing import Any

__all__ = ["require_pillow", "loaded"]

_PILLOW_HINT = ("install Pillow: apt install python3-pil (Debian's python3; in a venv made with "
                "--system-site-packages), or pip install Pillow")


def require_pillow(purpose: str) -> Any:
    try:
        return importlib.import_module("PIL.Image")
    except ImportError:
        raise ImportError(f"{purpose} needs Pillow, which is not installed; {_PILLOW_HINT}") from None


def loaded(module: str) -> Any:
    """A module if it is imported already: an object of its types can only
    exist then, so the check never imports anything itself."""
    return sys.modules.get(module)
