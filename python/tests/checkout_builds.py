"""The package's tests on the package's source (PYTHONPATH=python/src),
which holds no library of its own: the libraries of a build in the source
checkout, named through GRIDSEEK_LIBRARY and GRIDSEEK_SEARCH_LIBRARY for the
package and for the programs the tests start. An installed package, or a
variable already set, is left as it is.

Each library is the first of build/release, build/example, build/dev and
build that has one, else the newest other build's. Sanitizer builds load
only with their runtime preloaded: left out.
"""

import glob
import os

import gridseek
from gridseek import _library, _search_api

PREFERRED_BUILDS = ("release", "example", "dev", "")


def newest_build_file(root, *within_build):
    """The newest build/<any>/<within_build...> of the checkout at root, or None."""
    builds = os.path.join(root, "build")
    candidates = [c for c in glob.glob(os.path.join(builds, "*", *within_build))
                  if os.path.isfile(c) and "sanitize" not in os.path.relpath(c, builds).split(os.sep)[0]]
    return max(candidates, key=os.path.getmtime) if candidates else None


def checkout_build_file(root, name):
    """The library file `name` of a build in the checkout at root, or None."""
    for build in PREFERRED_BUILDS:
        candidate = os.path.join(root, "build", build, "src", name)
        if os.path.isfile(candidate):
            return candidate
    return newest_build_file(root, "src", name)


def name_checkout_builds(root):
    """Sets the two variables for a package without libraries of its own."""
    package = os.path.dirname(os.path.abspath(gridseek.__file__))
    for variable, file_name in (("GRIDSEEK_LIBRARY", _library.library_file_name()),
                                ("GRIDSEEK_SEARCH_LIBRARY", _search_api.search_library_file_name())):
        if os.environ.get(variable) or os.path.isfile(os.path.join(package, file_name)):
            continue
        found = checkout_build_file(root, file_name)
        if found is not None:
            os.environ[variable] = found
