"""python -m gridseek: one path or ore search on a map file, printed as the
gridseek command-line tool prints it (text or --json), with its exit codes.
Pictures (--draw) are the tool's alone."""

from __future__ import annotations

import os
import re
import struct
import sys
from typing import IO, List, NamedTuple, Optional, Sequence, Tuple

from . import _library, _maps

FOUND, NOT_FOUND, USAGE, INPUT, LIBRARY = 0, 1, 2, 3, 4

USAGE_TEXT = ("usage: python -m gridseek path MAP X0 Y0 X1 Y1 [--json] [--library PATH]\n"
              "       python -m gridseek ore MAP X Y [--json] [--library PATH]\n"
              "       python -m gridseek --help | --version\n")

HELP_TEXT = USAGE_TEXT + """
Runs one search of the gridseek library on a map and prints the result
exactly as the gridseek command-line tool prints it.

Commands:
  path MAP X0 Y0 X1 Y1  path from cell (X0, Y0) to cell (X1, Y1), stepping to
                        any of the eight neighbours over white cells
  ore MAP X Y           breadth-first flood from (X, Y) over white cells to the first cell
                        with a black neighbour (outside the map reads black too)

MAP is a BMP file, handed to the library as it is, or a PNG file, decoded (with
Pillow) and handed over as a 24-bit BMP. A cell is passable when its pixel is exactly
white (#FFFFFF); x counts columns from the left, y rows from the top, both from 0.

Options:
  --json             print the result as one JSON object
  --library PATH     use this build of the library instead of the package's own
  -h, --help         show this help
  --version          show the version

Exit codes: 0 found, 1 no path / no ore reachable, 2 bad command line,
            3 map file problem, 4 library problem.

Examples:
  python -m gridseek path maze.bmp 1 1 39 29
  python -m gridseek ore cave.png 6 16 --json
"""

class UsageError(Exception):
    pass


class Options(NamedTuple):
    command: str
    map: str
    start: Tuple[int, int]
    goal: Optional[Tuple[int, int]]   # path only
    json: bool
    library: Optional[str]


def parse_int32(text: str) -> Optional[int]:
    """A decimal 32-bit integer with an optional sign ('+7', '-5'), else None."""
    if not re.fullmatch(r"[+-]?[0-9]+", text, flags=re.ASCII):
        return None
    value = int(text)
    return value if -(1 << 31) <= value < (1 << 31) else None


def _looks_like_number(arg: str) -> bool:
    return len(arg) >= 2 and arg[0] == "-" and "0" <= arg[1] <= "9"


def parse_arguments(args: Sequence[str]) -> Optional[Options]:
    """The options of a command line; None for --help or --version (after
    printing); UsageError for a bad one. Options may come anywhere,
    --opt=value works, -- ends the options, and -5 is a number."""
    positional: List[str] = []
    want_help = want_version = as_json = False
    library: Optional[str] = None
    options_ended = False
    i = 0
    while i < len(args):
        arg = args[i]
        i += 1
        if options_ended or not arg or arg[0] != "-" or arg == "-" or _looks_like_number(arg):
            positional.append(arg)
            continue
        if arg == "--":
            options_ended = True
            continue
        name, value = arg, None
        if arg.startswith("--") and "=" in arg:
            name, value = arg.split("=", 1)
        if name in ("-h", "--help", "--version", "--json"):
            if value is not None:
                raise UsageError(f"{name} takes no value")
            want_help |= name in ("-h", "--help")
            want_version |= name == "--version"
            as_json |= name == "--json"
        elif name == "--library":
            if value is None:
                if i >= len(args):
                    raise UsageError(f"{name} needs a value")
                value = args[i]
                i += 1
            if not value:
                raise UsageError(f"{name} needs a non-empty value")
            library = value
        elif name in ("--draw", "-o", "--scale"):
            raise UsageError(f"{name}: pictures are drawn by the gridseek command-line tool, not by python -m gridseek")
        else:
            raise UsageError(f"unknown option {name}")
    if want_help:
        sys.stdout.write(HELP_TEXT)
        return None
    if want_version:
        from . import __version__
        sys.stdout.write(f"gridseek {__version__}\n")
        return None
    if not positional:
        raise UsageError("no command given (path or ore)")
    command = positional[0]
    if command not in ("path", "ore"):
        raise UsageError(f"unknown command '{command}' (expected path or ore)")
    names = ("X0", "Y0", "X1", "Y1") if command == "path" else ("X", "Y")
    if len(positional) != len(names) + 2:
        got = len(positional) - 1
        raise UsageError(f"{command} takes MAP {' '.join(names)} (got {got} argument{'' if got == 1 else 's'})")
    coords: List[int] = []
    for name, text in zip(names, positional[2:]):
        number = parse_int32(text)
        if number is None:
            raise UsageError(f"{name} must be an integer from -2147483648 to 2147483647, not '{text}'")
        coords.append(number)
    goal = (coords[2], coords[3]) if command == "path" else None
    return Options(command, positional[1], (coords[0], coords[1]), goal, as_json, library)


# --- the tool's BMP header check -------------------------------------------
# BMP layout, little-endian: "BM" at 0, bfSize at 2, bfOffBits at 10, info
# header size at 14 (40 or 12). 40-byte header: width 18 (i32), height 22
# (i32), planes 26, bit count 28, compression 30, colours used 46; colour
# table at 54. 12-byte header: width 18, height 20, planes 22, bit count 24
# (u16 each); colour table at 26. Both kinds are charged 4 bytes an entry.

def check_bmp(data: bytes) -> Tuple[Optional[str], List[str]]:
    """(why the library will not decode these bytes or None, notes on a map
    that decodes but cannot show the user what they may expect)."""
    if len(data) < 54:
        return f"it is only {len(data)} bytes long (a BMP needs at least 54)", []
    if data[:2] != b"BM":
        return "it does not start with \"BM\"", []
    (file_size,) = struct.unpack_from("<I", data, 2)
    if file_size > len(data):
        return f"its bfSize ({file_size}) exceeds its length ({len(data)})", []
    (header_size,) = struct.unpack_from("<I", data, 14)
    if header_size == 40:
        width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        (used,) = struct.unpack_from("<I", data, 46)
        table_start = 54
    elif header_size == 12:
        width, height, _planes, bits = struct.unpack_from("<HHHH", data, 18)
        compression, used, table_start = 0, 0, 22
    else:
        return f"its info header is {header_size} bytes (only 40 and 12 are supported)", []
    if bits not in (1, 4, 8, 16, 24, 32):
        return f"it has {bits} bits per pixel (supported: 1, 4, 8, 16, 24, 32)", []
    colours = used if used or bits > 8 else 1 << bits
    if table_start + 4 * colours > len(data):
        return f"its colour table ({colours} entries) does not fit in the file", []
    (pixel_offset,) = struct.unpack_from("<I", data, 10)
    if pixel_offset >= len(data):
        return f"its bfOffBits ({pixel_offset}) leaves no pixel bytes", []
    if compression != 0:
        return f"it is compressed (biCompression {compression}; only 0 is supported)", []
    notes = []
    if height < 0:
        notes.append("the map is stored top row first (negative height): the library reads every cell as black")
    if width == 0 or height == 0:
        notes.append("the map has no pixels: every cell reads as black")
    if bits == 16:
        notes.append("the map has 16 bits per pixel: no cell reads as white, so none is passable")
    return None, notes


class LoadedMap(NamedTuple):
    bmp: bytes
    decodes: bool
    warnings: List[str]


def load_map(path: str) -> LoadedMap:
    """The map the tool would hand over, with its warnings; ValueError with
    the tool's message for a file it would refuse."""
    if not os.path.exists(path):
        raise ValueError(f"{path}: no such file")
    if os.path.isdir(path):
        raise ValueError(f"{path}: is a directory, not a map file")
    try:
        data = _maps.read_map_file(path)
    except OSError as error:
        raise ValueError(f"{path}: cannot open: {error.strerror or error}") from None
    if data.startswith(_maps.PNG_SIGNATURE):
        try:
            bmp = _maps.png_to_bmp(data, path, _maps.MAX_PNG_SIDE)
        except ImportError as error:
            raise ValueError(f"{path}: {error}") from None
        except ValueError as error:
            message = str(error)
            raise ValueError(message if message.startswith(path + ":") else f"{path}: {message}") from None
        return LoadedMap(bmp, True, [])
    if not data.startswith(b"BM"):
        raise ValueError(f"{path}: not a map image (neither a BMP nor a PNG file)")
    problem, notes = check_bmp(data)
    warnings = []
    if problem is not None:
        warnings.append(f"the library will not decode this BMP: {problem}; it is passed on anyway, "
                        "and every cell reads as black")
    return LoadedMap(data, problem is None, warnings + notes)


# --- output ------------------------------------------------------------------

def json_string(text: str) -> str:
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append(f"\\u{ord(ch):04x}")
        else:
            out.append(ch)  # passes through as UTF-8
    out.append('"')
    return "".join(out)


def _pair(cell: Tuple[int, int]) -> str:
    return f"({cell[0]}, {cell[1]})"


def _json_pair(cell: Tuple[int, int]) -> str:
    return f"[{cell[0]}, {cell[1]}]"


def _json_warnings(warnings: List[str]) -> str:
    return "  \"warnings\": [" + ", ".join(json_string(w) for w in warnings) + "]"


def path_text(start: Tuple[int, int], goal: Tuple[int, int], cells: Optional[List[Tuple[int, int]]]) -> str:
    if not cells:
        return f"no path from {_pair(start)} to {_pair(goal)}\n"
    lines = [f"path from {_pair(start)} to {_pair(goal)}: {len(cells)} cells\n"]
    # Eight cells a line.
    for first in range(0, len(cells), 8):
        lines.append("  " + " ".join(_pair(c) for c in cells[first:first + 8]) + "\n")
    return "".join(lines)


def ore_text(start: Tuple[int, int], hit: Optional[_library.Ore]) -> str:
    if hit is None:
        return f"no ore reachable from {_pair(start)}\n"
    return (f"ore next to cell {_pair(hit.cell)}: direction {hit.direction} ({hit.side}), "
            f"black pixel at {_pair(hit.ore)}\n")


def path_json(map_name: str, decodes: bool, start: Tuple[int, int], goal: Tuple[int, int],
              cells: Optional[List[Tuple[int, int]]], warnings: List[str]) -> str:
    cells = cells or []
    return ("{\n  \"command\": \"path\",\n  \"map\": " + json_string(map_name) +
            ",\n  \"map_decodes\": " + ("true" if decodes else "false") +
            ",\n  \"start\": " + _json_pair(start) + ",\n  \"goal\": " + _json_pair(goal) +
            ",\n  \"found\": " + ("true" if cells else "false") + ",\n  \"length\": " + str(len(cells)) +
            ",\n  \"cells\": [" + ", ".join(_json_pair(c) for c in cells) + "],\n" +
            _json_warnings(warnings) + "\n}\n")


def ore_json(map_name: str, decodes: bool, start: Tuple[int, int], hit: Optional[_library.Ore],
             warnings: List[str]) -> str:
    text = ("{\n  \"command\": \"ore\",\n  \"map\": " + json_string(map_name) +
            ",\n  \"map_decodes\": " + ("true" if decodes else "false") + ",\n  \"start\": " + _json_pair(start) +
            ",\n  \"found\": " + ("true" if hit else "false") + ",\n")
    if hit is not None:
        text += ("  \"cell\": " + _json_pair(hit.cell) + ",\n  \"direction\": " + str(hit.direction) +
                 ",\n  \"side\": \"" + hit.side + "\",\n  \"ore\": " + _json_pair(hit.ore) + ",\n")
    return text + _json_warnings(warnings) + "\n}\n"


def _write(stream: IO[str], text: str) -> None:
    # Names that are not valid UTF-8 reach us as surrogate escapes: written
    # back as the bytes they were, as the tool writes them.
    buffer = getattr(stream, "buffer", None)
    if buffer is not None:
        stream.flush()
        buffer.write(text.encode("utf-8", "surrogateescape"))
        buffer.flush()
    else:
        stream.write(text)


def _fail(code: int, message: str) -> int:
    _write(sys.stderr, f"gridseek: {message}\n")
    return code


def run(options: Options) -> int:
    try:
        loaded = load_map(options.map)
    except ValueError as error:
        return _fail(INPUT, str(error))
    for warning in loaded.warnings:
        _write(sys.stderr, f"gridseek: warning: {warning}\n")
    try:
        library = (_library.Library(options.library) if options.library is not None
                   else _library.default_library())
    except OSError as error:
        return _fail(LIBRARY, str(error))
    try:
        start = options.start
        if options.goal is not None:
            goal = options.goal
            cells = _library.decode_path_record(library._path_record_as_given(loaded.bmp, *start, *goal))
            status = FOUND if cells else NOT_FOUND
            text = (path_json(options.map, loaded.decodes, start, goal, cells, loaded.warnings) if options.json
                    else path_text(start, goal, cells))
        else:
            hit = _library.decode_ore_record(library._ore_record_as_given(loaded.bmp, *start))
            status = FOUND if hit else NOT_FOUND
            text = (ore_json(options.map, loaded.decodes, start, hit, loaded.warnings) if options.json
                    else ore_text(start, hit))
    except _library.LibraryError as error:
        return _fail(LIBRARY, str(error))
    try:
        _write(sys.stdout, text)
    except OSError:
        return _fail(INPUT, "cannot write the result to standard output")
    return status


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs the command line (sys.argv[1:] by default); returns the exit code."""
    args = list(sys.argv[1:] if argv is None else argv)
    try:
        options = parse_arguments(args)
    except UsageError as error:
        _write(sys.stderr, f"gridseek: {error}\n{USAGE_TEXT}Try 'python -m gridseek --help' for more.\n")
        return USAGE
    if options is None:
        return 0
    return run(options)
