"""The package's version: the one its build wrote (_version.py, which a
source checkout has not), else the project's own."""

from __future__ import annotations

import importlib

from ._version_from_source import version as checkout_version

__all__ = ["package_version"]


def package_version() -> str:
    try:
        written = importlib.import_module("._version", __package__)  # written by the package build
    except ImportError:  # running from a source checkout
        return checkout_version()
    return str(written.__version__)
