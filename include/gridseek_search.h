/*
 * gridseek_search - the search library: the searches of gridseek on maps and
 * searchers that callers keep, for many questions at once.
 *
 * libgridseek_search is built from the same sources as the two-export
 * library (gridseek.h) and answers with the same cells, but:
 *  - a map is read once (gridseek_map_open) and searched many times; its
 *    cells can be changed in place and the next query sees the change;
 *  - a searcher holds the scratch storage one thread's queries need and keeps
 *    it from one query to the next, so a warm searcher allocates nothing;
 *  - coordinates are exact 32-bit integers everywhere (no 16-bit words);
 *  - every function returns a status and none ends the process: running out
 *    of memory is GRIDSEEK_OUT_OF_MEMORY here;
 *  - there is no global state at all. Any number of threads may query one map
 *    at the same time, each with a searcher of its own.
 *
 * Maps are BMP files, read as gridseek.h describes: each pixel is a cell, x
 * counts columns from the left, y rows from the top, both from 0; a cell is
 * floor (passable) when it reads exactly white 0xFFFFFF, ore when it reads
 * exactly black 0, and wall otherwise; every position outside the picture
 * reads black. Colours are 0x00BBGGRR.
 *
 * Thread rules (as for a navigation mesh and its per-thread queries):
 *  - a map may be queried from any number of threads at once; changing its
 *    cells (gridseek_map_set_pixel) must not overlap a query or another
 *    change of the same map;
 *  - a searcher is used by one thread at a time; what a query hands back
 *    through it stays valid until that searcher's next query or its end;
 *  - a paths object (gridseek_paths) is filled by one query at a time.
 *
 * Every function uses the platform's C calling convention (cdecl on 32-bit
 * Windows too) and is exported by the name written here.
 */
#ifndef GRIDSEEK_SEARCH_H
#define GRIDSEEK_SEARCH_H

#include <stddef.h>
#include <stdint.h>

#ifndef GRIDSEEK_SEARCH_API
#define GRIDSEEK_SEARCH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ---------------------------------------------------------
 * Every function that can fail returns one; gridseek_status_text gives it in
 * words. Codes from 0 to 9 are answers, from 10 on failures. */

#define GRIDSEEK_OK 0
/* The query has no answer: the goal cannot be reached, the flood ran out. */
#define GRIDSEEK_NOT_FOUND 1
/* A path query asked for the nearest reachable cell (GRIDSEEK_NEAREST) and
 * the goal cannot be reached: the path leads to the reached cell nearest it. */
#define GRIDSEEK_NEAREST_ONLY 2

/* The map's bytes are not a BMP file the library reads (gridseek_map_open);
 * gridseek_describe_map says why in detail. In the order the checks run: */
#define GRIDSEEK_MAP_TOO_SHORT 10          /* fewer than 54 bytes */
#define GRIDSEEK_MAP_NOT_BMP 11            /* does not start with "BM" */
#define GRIDSEEK_MAP_CUT_OFF 12            /* bfSize exceeds the bytes given */
#define GRIDSEEK_MAP_UNSUPPORTED_HEADER 13 /* info header other than 40 or 12 bytes */
#define GRIDSEEK_MAP_UNSUPPORTED_DEPTH 14  /* bits per pixel other than 1, 4, 8, 16, 24, 32 */
#define GRIDSEEK_MAP_TABLE_BEYOND_FILE 15  /* the colour table does not fit */
#define GRIDSEEK_MAP_NO_PIXEL_BYTES 16     /* bfOffBits at or past the end */
#define GRIDSEEK_MAP_COMPRESSED 17         /* biCompression other than 0 */

#define GRIDSEEK_INVALID_ARGUMENT 20  /* a null pointer, an unknown flag or kind, a size out of range */
#define GRIDSEEK_OUTSIDE_MAP 21       /* a pixel the map does not hold */
#define GRIDSEEK_NOT_STORABLE 22      /* a palette map cannot store the colour's nearest index */
#define GRIDSEEK_BROKEN_TREE 23       /* parent directions that do not lead back to the start */
#define GRIDSEEK_OUT_OF_MEMORY 30     /* storage could not be had; nothing was changed */

/* The status in words: a static, constant English text ("not found", "out of
 * memory", ...); "unknown status" for a code not listed above. */
GRIDSEEK_SEARCH_API const char *gridseek_status_text(int status);

/* The library's version, "MAJOR.MINOR.PATCH", the same as gridseek.h's. */
GRIDSEEK_SEARCH_API const char *gridseek_version(void);

/* What the library makes of `size` bytes at `bytes` as a map, in words:
 * "ok WIDTH HEIGHT BITS" and one line per note on cells that will not read
 * as one may expect (a 16-bit map has no floor, ...) when the map loads; else
 * one line that says why not, worded to follow "the map is not a BMP file
 * the library reads: ". Writes at most `capacity` - 1 bytes and a terminating
 * 0 to `out` (nothing when capacity is 0) and returns the length of the whole
 * text, so a caller whose buffer was too small can ask again. `bytes` may be
 * null when `size` is 0. */
GRIDSEEK_SEARCH_API size_t gridseek_describe_map(const void *bytes, size_t size, char *out, size_t capacity);

/* ---- Maps --------------------------------------------------------------- */

typedef struct gridseek_map gridseek_map;

/* Flags of gridseek_map_open. */
#define GRIDSEEK_MAP_COPY 0u   /* the map keeps a copy of the bytes: the caller's may go at once */
#define GRIDSEEK_MAP_BORROW 1u /* the map reads the caller's bytes where they lie (see below) */

/*
 * Reads `size` bytes at `bytes` as a map. On GRIDSEEK_OK *map is a new map,
 * to be closed with gridseek_map_close; on any other status *map is null.
 *
 * With GRIDSEEK_MAP_COPY the map holds its own copy. With
 * GRIDSEEK_MAP_BORROW it holds none: the bytes must stay valid until the map
 * is closed, nobody but gridseek_map_set_pixel may change them while a query
 * runs, and gridseek_map_set_pixel writes into them. The headers and colour
 * table are read once, here: between queries the caller may change pixel
 * bytes (the next query sees them), but a change to the headers or the
 * colour table is not seen (open the map again).
 *
 * Status: one of the GRIDSEEK_MAP_ codes when the bytes do not load;
 * GRIDSEEK_INVALID_ARGUMENT for a null map, or null bytes with a size above 0
 * or with GRIDSEEK_MAP_BORROW; GRIDSEEK_OUT_OF_MEMORY. A map that loads but
 * has no cell (width or height 0, rows stored top row first) opens: every
 * position of it reads black.
 */
GRIDSEEK_SEARCH_API int gridseek_map_open(const void *bytes, size_t size, unsigned flags, gridseek_map **map);

/* Closes a map (null is ignored). No query may be running on it. */
GRIDSEEK_SEARCH_API void gridseek_map_close(gridseek_map *map);

/* The picture's width, height (as its header says: a negative height means
 * rows stored top row first, which hold no readable cell) and bits per pixel.
 * Any pointer may be null. */
GRIDSEEK_SEARCH_API void gridseek_map_size(const gridseek_map *map, int32_t *width, int32_t *height,
                                           uint32_t *bits_per_pixel);

/* Notes on cells that will not read as one may expect, as bits: */
#define GRIDSEEK_NOTE_TOP_ROW_FIRST 1u          /* rows stored top row first: no position reads but black */
#define GRIDSEEK_NOTE_NO_CELLS 2u               /* width or height 0 */
#define GRIDSEEK_NOTE_SIXTEEN_BITS 4u           /* no 16-bit pixel ever reads as white: no floor */
#define GRIDSEEK_NOTE_SHORT_PIXEL_AREA 8u       /* the pixel bytes end before the last row */
#define GRIDSEEK_NOTE_ORE_MARKS_READ_BLACK 16u  /* the ore search's marks read as ore (a palette whose entry
                                                   nearest pure red is black): it stops beside its start */
/* The notes on a map (0 for null); gridseek_describe_map words the first four. */
GRIDSEEK_SEARCH_API uint32_t gridseek_map_notes(const gridseek_map *map);

/* The map's BMP bytes as they are now, with every change made through
 * gridseek_map_set_pixel (a borrowed map: the caller's own bytes). Valid
 * until the map is closed. */
GRIDSEEK_SEARCH_API const uint8_t *gridseek_map_bytes(const gridseek_map *map, size_t *size);

/* The colour the cell (x, y) reads as, in *colour. GRIDSEEK_OUTSIDE_MAP (and
 * 0, black, in *colour) for a position the map does not hold. */
GRIDSEEK_SEARCH_API int gridseek_map_get_pixel(const gridseek_map *map, int32_t x, int32_t y, uint32_t *colour);

/* Writes `colour` (0x00BBGGRR) to the cell (x, y) as a BMP pixel stores it:
 * the nearest palette entry at 1, 4 and 8 bits, 5 bits a channel at 16,
 * exactly at 24 and 32. The next query on the map sees the change.
 * GRIDSEEK_OUTSIDE_MAP for a position the map does not hold, and for a pixel
 * whose bytes are also the file's headers or (at 1, 4 and 8 bits) its colour
 * table, with a bfOffBits that points into them: the write would change what
 * the map is;
 * GRIDSEEK_NOT_STORABLE when a palette map's nearest index does not fit its
 * depth. Nothing is written then. */
GRIDSEEK_SEARCH_API int gridseek_map_set_pixel(gridseek_map *map, int32_t x, int32_t y, uint32_t colour);

/* ---- Reading real pictures ------------------------------------------------
 * Screenshots and photographs are rarely exactly white and black, and agents
 * are wider than a pixel. gridseek_map_open_read makes a map whose cells are
 * exactly floor, ore or wall after these rules, so that the searches (which
 * keep their exact rule) walk what the picture means. */

/* Cell kinds of a colour key. */
#define GRIDSEEK_FLOOR 1u
#define GRIDSEEK_ORE 2u

/*
 * Reads the map as gridseek_map_open does, then classifies each pixel by the
 * colour it reads as:
 *  - `keys`: `key_count` triples of uint32 (colour, tolerance 0..255, kind
 *    GRIDSEEK_FLOOR or GRIDSEEK_ORE); a pixel within a key's tolerance of its
 *    colour in every channel is of that kind; the first key that matches
 *    wins. `keys` may be null when key_count is 0.
 *  - `tolerance`: a pixel that no key matches is floor when it lies within
 *    `tolerance` of white in every channel, ore when within `tolerance` of
 *    black, else wall. 0 is the exact rule; at most 127.
 *  - `clearance`: the radius r of an agent that covers (2r + 1) x (2r + 1)
 *    cells. A cell is ore when that square around it holds ore, else wall when
 *    it holds wall or reaches past the picture's edge, else floor. So the
 *    path search walks where the agent fits, and the ore search stops where
 *    the agent's square comes next to ore. 0 is a one-cell agent.
 *    [Limits: 0 <= clearance <= 65535]
 * The map holds a 24-bit BMP of the same size whose every cell is white
 * (floor), black (ore) or grey 0x808080 (wall); gridseek_map_bytes gives it.
 * Status as for gridseek_map_open, and GRIDSEEK_INVALID_ARGUMENT for an
 * option out of range.
 */
GRIDSEEK_SEARCH_API int gridseek_map_open_read(const void *bytes, size_t size, const uint32_t *keys,
                                               size_t key_count, int32_t tolerance, int32_t clearance,
                                               gridseek_map **map);

/* ---- Searchers ------------------------------------------------------------ */

typedef struct gridseek_searcher gridseek_searcher;

/* A new searcher in *searcher (GRIDSEEK_OK), or GRIDSEEK_OUT_OF_MEMORY. It
 * holds no storage until its first query. */
GRIDSEEK_SEARCH_API int gridseek_searcher_new(gridseek_searcher **searcher);

/* Ends a searcher and releases its storage (null is ignored). */
GRIDSEEK_SEARCH_API void gridseek_searcher_free(gridseek_searcher *searcher);

/* ---- Path and ore --------------------------------------------------------- */

/* Flags of the path queries. */
#define GRIDSEEK_NEAREST 1u /* an unreachable goal: the path to the reached cell nearest it */

/*
 * The path of 寻路 from (start_x, start_y) to (goal_x, goal_y): the same cells,
 * start first and goal last (the start twice when the goal is the start), as
 * *count (x, y) pairs of int32 at *cells, exact. *cells stays valid until the
 * searcher's next query.
 *
 * Status: GRIDSEEK_OK with the path; GRIDSEEK_NOT_FOUND (*cells null,
 * *count 0) when the goal cannot be reached. With GRIDSEEK_NEAREST an
 * unreachable goal gives GRIDSEEK_NEAREST_ONLY and the path, exactly as
 * 寻路 would find it, to the reached cell nearest the goal: the least
 * Chebyshev distance max(|x - goal_x|, |y - goal_y|), then the fewest steps
 * from the start, then the cell the search expands first. The start counts
 * as reached (the path to it is the start twice).
 */
GRIDSEEK_SEARCH_API int gridseek_find_path(gridseek_searcher *searcher, const gridseek_map *map, int32_t start_x,
                                           int32_t start_y, int32_t goal_x, int32_t goal_y, unsigned flags,
                                           const int32_t **cells, size_t *count);

/*
 * The answer of 寻矿 from (x, y), exact: hit[0], hit[1] the flooded cell next
 * to the nearest black pixel, hit[2] the direction code 1..8 of that pixel
 * (the codes of gridseek.h). GRIDSEEK_OK with a hit, GRIDSEEK_NOT_FOUND when
 * the flood runs out (hit untouched).
 */
GRIDSEEK_SEARCH_API int gridseek_find_ore(gridseek_searcher *searcher, const gridseek_map *map, int32_t x, int32_t y,
                                          int32_t hit[3]);

/* ---- Search trees ----------------------------------------------------------
 * The path search's order never depends on its goal, so one flood from a
 * start holds the answer for every goal it reaches. */

/* Kinds of gridseek_search_tree. */
#define GRIDSEEK_TREE_PATH 0u /* the path search's flood: depth is the path's number of steps */
#define GRIDSEEK_TREE_ORE 1u  /* the ore search's breadth-first flood, never stopped by ore:
                                 depth is the least number of eight-way steps */

/*
 * Floods from (start_x, start_y) over every floor cell it reaches, and fills
 * for each cell of the picture, row by row from the top (index y * width + x,
 * width and height as gridseek_map_size gives them; no cell when either is
 * below 1):
 *  - depth[i]: the steps from the start, 0 at the start, -1 where the flood
 *    does not reach;
 *  - parent[i]: the direction code 1..8 (gridseek.h's codes) of the cell's
 *    parent as seen from the cell, 0 at the start and where not reached.
 * Either array may be null. Walking parents from a reached cell to the start
 * gives the search's path: for GRIDSEEK_TREE_PATH exactly 寻路's path
 * (gridseek_tree_path walks it). The start may lie outside the picture; it is
 * then in neither array, and *reached (when not null) counts the reached
 * cells of the picture.
 * Status: GRIDSEEK_OK, GRIDSEEK_INVALID_ARGUMENT, GRIDSEEK_OUT_OF_MEMORY.
 */
GRIDSEEK_SEARCH_API int gridseek_search_tree(gridseek_searcher *searcher, const gridseek_map *map, int32_t start_x,
                                             int32_t start_y, unsigned kind, int32_t *depth, uint8_t *parent,
                                             uint64_t *reached);

/*
 * The path from (start_x, start_y) to (goal_x, goal_y) in a tree that
 * gridseek_search_tree filled from that start (`parent`, width x height
 * cells): the cells as gridseek_find_path hands them back, through the
 * searcher. GRIDSEEK_NOT_FOUND when the goal was not reached;
 * GRIDSEEK_BROKEN_TREE when the directions do not lead back to the start
 * within width x height steps.
 */
GRIDSEEK_SEARCH_API int gridseek_tree_path(gridseek_searcher *searcher, const uint8_t *parent, int32_t width,
                                           int32_t height, int32_t start_x, int32_t start_y, int32_t goal_x,
                                           int32_t goal_y, const int32_t **cells, size_t *count);

/* ---- Many paths at once --------------------------------------------------- */

/* A list of answers to path queries, filled by gridseek_find_paths and
 * gridseek_find_many and reused from one to the next. */
typedef struct gridseek_paths gridseek_paths;

GRIDSEEK_SEARCH_API int gridseek_paths_new(gridseek_paths **paths);
GRIDSEEK_SEARCH_API void gridseek_paths_free(gridseek_paths *paths);

/* How many answers the list holds: one per goal or pair asked. */
GRIDSEEK_SEARCH_API size_t gridseek_paths_count(const gridseek_paths *paths);

/* Answer i: its status (GRIDSEEK_OK, GRIDSEEK_NOT_FOUND or
 * GRIDSEEK_NEAREST_ONLY) and its cells, as gridseek_find_path gives them
 * (null and 0 when not found). GRIDSEEK_INVALID_ARGUMENT for i past the end. */
GRIDSEEK_SEARCH_API int gridseek_paths_get(const gridseek_paths *paths, size_t i, const int32_t **cells,
                                           size_t *count);

/* All answers at once: the cells of every path one after another, as (x, y)
 * int32 pairs, and count + 1 offsets, in cells, where answer i runs from
 * offsets[i] to offsets[i + 1]. Valid until the list is filled again or freed. */
GRIDSEEK_SEARCH_API const int32_t *gridseek_paths_cells(const gridseek_paths *paths);
GRIDSEEK_SEARCH_API const size_t *gridseek_paths_offsets(const gridseek_paths *paths);

/*
 * The paths from one start to each of `goal_count` goals (x, y int32 pairs at
 * `goals`), each the same as gridseek_find_path's, at the cost of one flood
 * to the farthest goal reached: the flood goes on from where the previous
 * goal stopped it. Flags as gridseek_find_path's but GRIDSEEK_NEAREST, which
 * is refused (GRIDSEEK_INVALID_ARGUMENT). Fills `paths` with one answer per
 * goal, in order. Status: GRIDSEEK_OK when every answer is in the list (each
 * has its own status), else a failure and the list is empty.
 */
GRIDSEEK_SEARCH_API int gridseek_find_paths(gridseek_searcher *searcher, const gridseek_map *map, int32_t start_x,
                                            int32_t start_y, const int32_t *goals, size_t goal_count,
                                            unsigned flags, gridseek_paths *paths);

/*
 * `pair_count` path queries at once: pair i is (start x, start y, goal x,
 * goal y) at pairs[4 i .. 4 i + 3]. The work is spread over one thread per
 * searcher (`searcher_count` of them, the calling thread with the first);
 * the answers are the same whatever the number, in the order of the pairs.
 * Flags as gridseek_find_path's. Fills `paths` as gridseek_find_paths does.
 * Where threads are not available (WebAssembly) the first searcher answers
 * every pair.
 */
GRIDSEEK_SEARCH_API int gridseek_find_many(gridseek_searcher *const *searchers, size_t searcher_count,
                                           const gridseek_map *map, const int32_t *pairs, size_t pair_count,
                                           unsigned flags, gridseek_paths *paths);

/* ---- Waypoints -------------------------------------------------------------- */

/*
 * The few cells an agent can walk straight between, from a path on `map`:
 * the start, the turning points and the goal. A straight walk from a to b
 * goes through the cells of the line from a to b that steps to one of the
 * eight neighbours at a time: along the longer axis one cell a step, the other
 * coordinate rounded from the exact line, halves away from a. Each cell it
 * steps to after a is floor (a diagonal step needs only its target cell, as
 * in the searches). Writes the waypoints as (x, y) int32 pairs to `out`,
 * which has room for `count` cells, and their number to *out_count. A path of
 * one or two cells is its own waypoints.
 * GRIDSEEK_INVALID_ARGUMENT when the cells are not a path (consecutive cells
 * not neighbours) or a pointer is null.
 */
GRIDSEEK_SEARCH_API int gridseek_waypoints(const gridseek_map *map, const int32_t *cells, size_t count,
                                           int32_t *out, size_t *out_count);

#ifdef __cplusplus
}
#endif

#endif /* GRIDSEEK_SEARCH_H */
