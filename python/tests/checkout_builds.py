"""The package's tests on the package's source (PYTHONPATH=python/src),
which holds no library of its own: the libraries of a build in the source
checkout, named through GRIDSEEK_LIBRARY and GRIDSEEK_MAP_CHECK for the
package and for the programs the tests start. An installed package, or a
variable already set, is left as it is.

The library: the first of build/release, build/example and build that has
one, else the newest other build's; the map check (built beside the
command-line tool): the newest build's. Sanitizer builds load only with their
runtime preloaded: left out.
"""

import glob
import os

import gridseek
from gridseek import _check, _library


def newest_build_file(root, *within_build):
    """The newest build/<any>/<within_build...> of the checkout at root, or None."""
    builds = os.path.join(root, "build")
    candidates = [c for c in glob.glob(os.path.join(builds, "*", *within_build))
                  if os.path.isfile(c) and "sanitize" not in os.path.relpath(c, builds).split(os.sep)[0]]
    return max(candidates, key=os.path.getmtime) if candidates else None


def checkout_library(root):
    name = _library.library_file_name()
    for build in ("release", "example", ""):
        candidate = os.path.join(root, "build", build, "src", name)
        if os.path.isfile(candidate):
            return candidate
    return newest_build_file(root, "src", name)


def checkout_map_check(root):
    return newest_build_file(root, "tools", "python-map-check", _check.map_check_file_name())


def name_checkout_builds(root):
    """Sets the two variables for a package without libraries of its own."""
    package = os.path.dirname(os.path.abspath(gridseek.__file__))
    for variable, file_name, find in (("GRIDSEEK_LIBRARY", _library.library_file_name(), checkout_library),
                                      ("GRIDSEEK_MAP_CHECK", _check.map_check_file_name(), checkout_map_check)):
        if os.environ.get(variable) or os.path.isfile(os.path.join(package, file_name)):
            continue
        found = find(root)
        if found is not None:
            os.environ[variable] = found
