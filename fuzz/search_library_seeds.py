#!/usr/bin/env python3
"""Writes the seed corpus of the search library's fuzz target.

    search_library_seeds.py OUTDIR

creates OUTDIR/search_library/: every map of the two-export targets' seed
corpus (scripts/make-fuzz-corpus.py: every depth, both header kinds, odd
header fields, truncated files) in the layout of fuzz/fuzz_search_library.cpp,
each opened two of the four ways (copy, borrow, picture reading, borrow and
copy) and followed by a run of every kind of operation.
"""
import hashlib
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
corpus_source = importlib.util.spec_from_file_location(
    "make_fuzz_corpus", os.path.join(os.path.dirname(HERE), "scripts", "make-fuzz-corpus.py"))
corpus = importlib.util.module_from_spec(corpus_source)
corpus_source.loader.exec_module(corpus)

# Operations (fuzz_search_library.cpp's Operation) and coordinate modes.
PATH, NEAREST, ORE, PATH_TREE, ORE_TREE, MANY_GOALS, BATCH, SET_PIXEL = range(8)
GET_PIXEL, WAYPOINTS, CALLER_WRITE, DESCRIBE = 9, 10, 11, 15
NEAR_PICTURE, PLAIN, EXTREME, PAST_16_BITS = range(4)


def header(how, searchers=2, tolerance=0, clearance=0, keys=()):
    """Control byte, picture-reading options and up to three keys."""
    out = struct.pack("<BBHB", how | (searchers - 1) << 2, tolerance, clearance, len(keys))
    for (r, g, b), key_tolerance, kind in keys:
        out += struct.pack("<BBBBB", r, g, b, key_tolerance, kind)
    return out + bytes(5 * (3 - len(keys)))


def op(what, a=0, b=0, c=0, d=0, extra=0, mode=NEAR_PICTURE, choice=0):
    # In NEAR_PICTURE mode a value v stands for v - 2 (within the picture).
    shift = 2 if mode == NEAR_PICTURE else 0
    return struct.pack("<BhhhhB", what | mode << 4 | choice << 6,
                       a + shift, b + shift, c + shift, d + shift, extra)


def operations(w, h):
    mx, my = max(w - 1, 0), max(h - 1, 0)
    return b"".join([
        op(PATH, 0, 0, mx, my),
        op(NEAREST, mx, 0, 0, my),
        op(ORE, mx // 2, my // 2),
        op(PATH_TREE, 0, 0, mx, my, extra=5),
        op(ORE_TREE, mx // 2, my // 2, 0, 0),
        op(MANY_GOALS, 0, 0, mx, my, extra=6),
        op(BATCH, 0, 0, mx, my, extra=4, choice=1),
        op(SET_PIXEL, mx // 2, my // 2, extra=0),
        op(PATH, 0, my, mx, 0),
        op(WAYPOINTS),
        op(CALLER_WRITE, 3, extra=0xFF),
        op(GET_PIXEL, mx, my),
        op(SET_PIXEL, 1, 0, 0x1234, 0x56, extra=200),
        op(PATH, 2**15 - 1, 1, -2**15, 2, mode=EXTREME),
        op(ORE, 5, 0, mode=PAST_16_BITS),
        op(DESCRIBE),
    ])


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    out = os.path.join(sys.argv[1], "search_library")
    os.makedirs(out, exist_ok=True)
    ways = [
        ("copy", header(0)),
        ("borrow", header(1, searchers=3)),
        ("read", header(2, tolerance=20, clearance=1, keys=[((255, 0, 0), 0, 2), ((128, 128, 128), 8, 1)])),
        ("both", header(3, searchers=1)),
    ]
    for i, (name, data, w, h) in enumerate(corpus.maps()):
        for way, head in (ways[i % 4], ways[(i + 2) % 4]):
            seed = head + struct.pack("<H", len(data) & 0xFFFF) + data + operations(w, h)
            digest = hashlib.sha1(seed).hexdigest()[:10]
            with open(os.path.join(out, f"{name}-{way}-{digest}"), "wb") as f:
                f.write(seed)


if __name__ == "__main__":
    main()
