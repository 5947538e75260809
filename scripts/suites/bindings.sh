#!/usr/bin/env bash
# The host examples against the .so of this checkout: examples/csharp (P/Invoke,
# compiled with Mono's mcs as C# 5, run with mono) and examples/lua (LuaJIT's
# FFI). Each asks its path and ore questions on the sample maps and on small
# maps made here; its output must be, line for line, the command-line tool's
# JSON answers to the same questions (with the same library) in the examples'
# words, and its exit status the one those answers call for. Then how each
# finds the library (GRIDSEEK_LIBRARY, the loader's search path), and the
# failures: a file that is not a BMP, a missing map, a library that does not
# load or lacks the exports, a bad command line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
for tool in cmake mcs mono luajit python3; do
  command -v "$tool" >/dev/null || { echo "bindings: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done
unset GRIDSEEK_LIBRARY

build=build/bindings
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DGRIDSEEK_BUILD_TESTS=OFF -DGRIDSEEK_BUILD_BENCH=OFF >/dev/null
cmake --build $build -j"$(nproc)" --target gridseek gridseek_cli >/dev/null
lib=$root/$build/src/libgridseek.so.0
# The tool asks the search library of the same build (the same searches).
search_lib=$root/$build/src/libgridseek_search.so.0
tool=$root/$build/tools/gridseek
mkdir -p $build/csharp
exe=$build/csharp/GridseekExample.exe
# C# 5: what the .NET Framework's own csc on Windows compiles too.
mcs -langversion:5 -warnaserror -nologo -out:$exe examples/csharp/*.cs

work=$(mktemp -d "${TMPDIR:-/tmp}/gridseek-bindings.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Two 3 x 3 white rooms in grey rock (9 x 5, 24 bits): the rooms do not meet,
# and the flood from either runs out without touching black.
# A file that starts with "BM" but does not decode: every cell reads black.
python3 - "$work" <<'EOF'
import struct, sys
work = sys.argv[1]
rows = ["ooooooooo", "o...o...o", "o...o...o", "o...o...o", "ooooooooo"]
width, height = len(rows[0]), len(rows)
stride = (3 * width + 3) // 4 * 4
pixels = b"".join(
    b"".join(b"\xff\xff\xff" if c == "." else b"\x80\x80\x80" for c in row).ljust(stride, b"\0")
    for row in reversed(rows))
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
with open(f"{work}/two-rooms.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 14 + 40) + info + pixels)
with open(f"{work}/broken.bmp", "wb") as f:
    f.write(b"BM" + bytes(20))
EOF

# The tool's JSON answers in the examples' words, then "status N". The tool
# prints exact coordinates; the examples print the two exports' 16-bit words
# (each coordinate's low 16 bits, signed), and the ore pixel as that word
# plus the direction's step.
expected() {
  local map=$1 x1=$2 y1=$3 x2=$4 y2=$5 ox=$6 oy=$7 path_json ore_json status
  path_json=$("$tool" path "$map" "$x1" "$y1" "$x2" "$y2" --json --library "$search_lib" 2>/dev/null) && status=0 || status=$?
  [[ $status -le 1 ]] || { echo "bindings: the tool fails on path $map $x1 $y1 $x2 $y2 ($status)" >&2; return 1; }
  ore_json=$("$tool" ore "$map" "$ox" "$oy" --json --library "$search_lib" 2>/dev/null) && status=0 || status=$?
  [[ $status -le 1 ]] || { echo "bindings: the tool fails on ore $map $ox $oy ($status)" >&2; return 1; }
  echo "library: $lib"
  echo "map: $map ($(stat -c %s "$map") bytes)"
  python3 - "$path_json" "$ore_json" <<'EOF'
import json, sys
path, ore = json.loads(sys.argv[1]), json.loads(sys.argv[2])
cell = lambda c: f"({c[0]}, {c[1]})"
word = lambda v: (v + 0x8000) % 0x10000 - 0x8000
words = lambda c: [word(c[0]), word(c[1])]
question = f"{cell(path['start'])} to {cell(path['goal'])}"
if path["found"]:
    print(f"path from {question}: {path['length']} cells")
    cells = [words(c) for c in path["cells"]]
    for first in range(0, len(cells), 8):
        print("  " + " ".join(cell(c) for c in cells[first:first + 8]))
else:
    print(f"no path from {question}")
if ore["found"]:
    hit = words(ore["cell"])
    pixel = [hit[i] + ore["ore"][i] - ore["cell"][i] for i in (0, 1)]
    print(f"ore next to cell {cell(hit)}: direction {ore['direction']} ({ore['side']}), "
          f"black pixel at {cell(pixel)}")
else:
    print(f"no ore reachable from {cell(ore['start'])}")
print("status", 0 if path["found"] and ore["found"] else 1)
EOF
}

# example NAME: the command line that runs one example.
example() {
  case $1 in
    csharp) echo "mono $exe" ;;
    lua) echo "luajit examples/lua/example.lua" ;;
  esac
}

# run NAME ARGS...: the example's standard output, then "status N".
run() {
  local name=$1 status; shift
  $(example "$name") "$@" && status=0 || status=$?
  echo "status $status"
}

failures=0
checks=0
check() {
  local what=$1 want=$2 got=$3
  checks=$((checks + 1))
  if [[ $got != "$want" ]]; then
    failures=$((failures + 1))
    echo "FAILED: $what"
    diff <(echo "$want") <(echo "$got") | head -20 || true
  fi
}

# failure NAME WHAT STATUS MESSAGE COMMAND...: the status and the start of the
# first line on standard error; nothing on standard output.
failure() {
  local name=$1 what=$2 status=$3 message=$4 out err got; shift 4
  out=$("$@" 2>"$work/stderr") && got=0 || got=$?
  err=$(head -1 "$work/stderr")
  check "$name: $what" "status $status: $message" "status $got: ${err:0:${#message}}$out"
}

maze=examples/maps/maze.bmp
cave=examples/maps/cave.bmp
rooms=$work/two-rooms.bmp
broken=$work/broken.bmp
# The made maps are what they are meant to be: the rooms decode and their
# flood runs out; the broken file does not decode.
grep -q '"found": false' <("$tool" ore "$rooms" 1 1 --json --library "$search_lib") ||
  { echo "bindings: the flood in $rooms finds ore" >&2; exit 1; }
grep -q '"map_decodes": false' <("$tool" ore "$broken" 1 1 --json --library "$search_lib" 2>/dev/null) ||
  { echo "bindings: $broken decodes" >&2; exit 1; }

# map, path from (x1, y1) to (x2, y2), ore search from (ox, oy)
questions=(
  "$maze 1 1 39 29 1 1"             # the defaults
  "$maze 39 29 1 1 20 16"           # the way back; ore from a wall cell
  "$cave 2 2 20 28 6 16"            # across the cave; the ore seam
  "$cave 44 3 3 28 44 28"           # corner to corner; ore in the pocket behind the seam
  "$cave 2 2 45 29 26 12"           # goal in that pocket: no path
  "$cave 2 2 0 0 26 12"             # goal in the rock: no path
  "$cave 70000 -5 70000 -5 -3 -3"   # words: the low 16 bits, signed
  "$rooms 1 1 7 3 1 1"              # the other room: no path, no ore
  "$rooms 5 2 5 2 6 2"              # goal = start: the start twice
  "$broken 1 1 5 5 2 3"             # does not decode: no path, ore at the start
  "$broken 4 4 4 4 -1 -1"           # ... but the goal = start still answers
)
for name in csharp lua; do
  for question in "${questions[@]}"; do
    read -r map x1 y1 x2 y2 ox oy <<<"$question"
    check "$name: $question" "$(expected "$map" "$x1" "$y1" "$x2" "$y2" "$ox" "$oy")" \
      "$(GRIDSEEK_LIBRARY=$lib run $name "$map" "$x1" "$y1" "$x2" "$y2" "$ox" "$oy")"
  done
  # The shorter command lines: the map alone (the maze's corners), nothing (the maze).
  check "$name: $cave alone" "$(expected $cave 1 1 39 29 1 1)" "$(GRIDSEEK_LIBRARY=$lib run $name $cave)"
  # The loader's own search, through LD_LIBRARY_PATH, finds libgridseek.so.0.
  check "$name: no arguments, the library on LD_LIBRARY_PATH" \
    "$(expected $maze 1 1 39 29 1 1 | sed "s|^library: .*|library: libgridseek.so.0|")" \
    "$(LD_LIBRARY_PATH=$root/$build/src run $name)"

  cmd=$(example $name)
  export GRIDSEEK_LIBRARY=$lib
  failure $name "a PNG" 3 "gridseek example: docs/maze-path.png: not a BMP file" $cmd docs/maze-path.png 1 1 2 2
  failure $name "a text file" 3 "gridseek example: README.md: not a BMP file" $cmd README.md
  failure $name "a missing map" 3 "gridseek example: cannot read $work/missing.bmp" $cmd "$work/missing.bmp"
  failure $name "a coordinate that is not a 32-bit integer" 2 "gridseek example: not a 32-bit integer: 2147483648" \
    $cmd $maze 1 1 2147483648 1
  failure $name "two arguments" 2 "gridseek example: usage:" $cmd $maze 1
  GRIDSEEK_LIBRARY=$work/missing.so failure $name "a library that is not there" 4 \
    "gridseek example: cannot load $work/missing.so:" $cmd
  GRIDSEEK_LIBRARY=libc.so.6 failure $name "a library without the exports" 4 \
    "gridseek example: libc.so.6 has no export" $cmd
  unset GRIDSEEK_LIBRARY
  # (Only where no libgridseek.so.0 is installed for the loader to find.)
  if ! luajit -e 'require("ffi").load("libgridseek.so.0")' 2>/dev/null; then
    LD_LIBRARY_PATH=$work failure $name "no library on the search path" 4 \
      "gridseek example: cannot load libgridseek.so.0:" $cmd
  else
    echo "bindings: libgridseek.so.0 is installed: no check of a library missing from the search path"
  fi
done

echo "bindings: $((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
