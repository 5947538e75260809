"""The package's version: the one its build wrote, else, run from a source
checkout, the project's own."""

from __future__ import annotations

__all__ = ["package_version"]


def package_version() -> str:
    try:
        from ._version import __version__ as written  # type: ignore[import]  # written by the package build
    except ImportError:  # running from a source checkout: the project's own version
        from ._version_from_source import version

        return version()
    return str(written)
