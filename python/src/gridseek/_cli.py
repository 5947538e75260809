"""python -m gridseek: one search on a map file, printed plainly.

    path MAP X0 Y0 X1 Y1   prints the path's cells, one "x y" line each,
                           start first and goal last
    ore MAP X Y            prints one line "x y direction ore_x ore_y": the
                           flooded cell, the direction code (1 to 8) of its
                           black neighbour, and that black pixel

The map is read as gridseek.Map reads it (a BMP as it is, a PNG through
Pillow) and checked by the library's own map report; the searches are
gridseek.Map.find_path and find_ore, or, with --library PATH, those of
gridseek.Library(PATH). --json prints the same result with the json module. The gridseek command-line tool does more (pictures, maps
the library does not read passed on anyway); this is the package's command.
"""

from __future__ import annotations

import argparse
import json
import os
import sys
import warnings
from typing import Any, Optional, Sequence

from ._cells import Ore
from ._errors import LibraryError, MapError, MapWarning
from ._library import Library
from ._map import Map
from ._versions import package_version

FOUND, NOT_FOUND, USAGE, MAP_PROBLEM, LIBRARY_PROBLEM = 0, 1, 2, 3, 4

_EPILOG = """\
A cell is passable when its pixel is exactly white (#FFFFFF); x counts columns
from the left, y rows from the top, both from 0, and cells must lie on the map.

exit codes: 0 found, 1 no path / no ore reachable, 2 bad command line,
            3 map problem (file, format, cell off the map), 4 library problem

examples:
  python -m gridseek path maze.bmp 1 1 39 29
  python -m gridseek ore cave.png 6 16 --json
"""


def _parser() -> argparse.ArgumentParser:
    # The options go before or after the command; set in neither place, they
    # are absent (not defaults that one parser would write over the other's).
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("--json", action="store_true", default=argparse.SUPPRESS, help="print the result as JSON")
    common.add_argument("--library", metavar="PATH", default=argparse.SUPPRESS,
                        help="search through the two exports of this build of the library instead of the "
                             "package's search library")
    parser = argparse.ArgumentParser(
        prog="python -m gridseek", description="Runs one search of the gridseek library on a map file.",
        epilog=_EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter, parents=[common])
    parser.add_argument("--version", action="version", version=f"gridseek {package_version()}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="{path,ore}")
    path = commands.add_parser("path", parents=[common], help="path from (X0, Y0) to (X1, Y1)",
                               description="Prints the path's cells, one 'x y' line each, start first.")
    ore = commands.add_parser("ore", parents=[common], help="ore search from (X, Y)",
                              description="Prints 'x y direction ore_x ore_y': the flooded cell next to "
                                          "black, the direction code (1 to 8) of its black neighbour, and "
                                          "that black pixel.")
    for command, names in ((path, ("X0", "Y0", "X1", "Y1")), (ore, ("X", "Y"))):
        command.add_argument("map", metavar="MAP", help="a BMP or PNG file")
        for name in names:
            command.add_argument(name.lower(), metavar=name, type=int)
    return parser


def _ore_line(hit: Ore) -> str:
    return f"{hit.x} {hit.y} {hit.direction} {hit.ore[0]} {hit.ore[1]}"


def _ore_json(hit: Ore) -> Any:
    return {"x": hit.x, "y": hit.y, "direction": hit.direction, "side": hit.side, "ore": list(hit.ore)}


def _complain(message: str) -> None:
    print(f"gridseek: {message}", file=sys.stderr)


def _os_error_text(error: OSError) -> str:
    if error.filename is not None and error.strerror:
        return f"{os.fsdecode(error.filename)}: {error.strerror}"
    return str(error)


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs the command line (sys.argv[1:] by default); returns the exit code."""
    try:
        args = _parser().parse_args(argv)
    except SystemExit as stop:  # --help, --version, or a bad command line
        return stop.code if isinstance(stop.code, int) else USAGE
    as_json = getattr(args, "json", False)
    library_path = getattr(args, "library", None)

    library: Optional[Library] = None
    if library_path is not None:
        try:
            library = Library(library_path)
        except OSError as error:
            _complain(str(error))
            return LIBRARY_PROBLEM

    try:
        with warnings.catch_warnings(record=True) as notes:
            warnings.simplefilter("always", MapWarning)
            level = Map(args.map)
        for note in notes:
            _complain(f"warning: {note.message}")
        if args.command == "path":
            start, goal = (args.x0, args.y0), (args.x1, args.y1)
            result: Any = library.find_path(level, start, goal) if library else level.find_path(start, goal)
        else:
            start = (args.x, args.y)
            result = library.find_ore(level, start) if library else level.find_ore(start)
    except LibraryError as error:
        _complain(str(error))
        return LIBRARY_PROBLEM
    except OSError as error:
        _complain(_os_error_text(error))
        # A file that cannot be read names itself; the other OSErrors here are
        # the package's search library that is missing or does not load.
        return MAP_PROBLEM if error.filename is not None else LIBRARY_PROBLEM
    except (MapError, ValueError, ImportError) as error:
        _complain(str(error))
        return MAP_PROBLEM

    if as_json:
        if args.command == "path":
            text = json.dumps(None if result is None else [list(cell) for cell in result]) + "\n"
        else:
            text = json.dumps(None if result is None else _ore_json(result)) + "\n"
    elif result is None:
        text = ""
    elif args.command == "path":
        text = "".join(f"{x} {y}\n" for x, y in result)
    else:
        text = _ore_line(result) + "\n"
    try:
        sys.stdout.write(text)
        sys.stdout.flush()
    except BrokenPipeError:
        # The reader stopped early (| head): what it read stands. Standard
        # output goes nowhere from here, so the exit does not fail to flush.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    except OSError as error:
        _complain(f"cannot write the result: {error}")
        return MAP_PROBLEM
    if result is None:
        if args.command == "path":
            _complain(f"no path from ({args.x0}, {args.y0}) to ({args.x1}, {args.y1})")
        else:
            _complain(f"no ore reachable from ({args.x}, {args.y})")
        return NOT_FOUND
    return FOUND
