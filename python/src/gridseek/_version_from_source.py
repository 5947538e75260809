"""The project version read from the top-level CMakeLists.txt: the one place
it is kept. The package build writes it into _version.py; this module
serves a package run from a source checkout."""

from __future__ import annotations

import os
import re
from typing import Optional

_PROJECT = re.compile(r"project\(\s*gridseek\s+VERSION\s+([0-9]+(?:\.[0-9]+)*)")


def version_in(cmakelists: str) -> Optional[str]:
    """The VERSION of project(gridseek ...) in a CMakeLists.txt text."""
    match = _PROJECT.search(cmakelists)
    return match.group(1) if match else None


def version() -> str:
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    try:
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
            found = version_in(f.read())
    except OSError:
        found = None
    return found or "0+unknown"
