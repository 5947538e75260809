/*
 * A host of an installed search library that uses it the ordinary way: it
 * includes gridseek_search.h and links the library (gridseek::gridseek_search
 * from find_package(gridseek) in CMake, pkg-config gridseek_search, or the
 * import library on Windows).
 *
 *   search_consumer MAP.bmp X0 Y0 X1 Y1
 *
 * Opens the map as a copy (the file's bytes are freed at once), then asks
 * from (X0, Y0): the path to (X1, Y1), the ore search, the search tree, many
 * goals at once, a batch of pairs on two threads and, with the goal walled in
 * place, the nearest reachable cell. Every answer of the tree, the goals and
 * the batch is checked against the single path search for the same question.
 * Prints a line per query, and "search consumer: all checks passed" with exit
 * status 0 when every check holds.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gridseek_search.h>

enum { kGoalsPerSide = 6, kPairs = 64, kTreeWalks = 64 };

static int failures = 0;

static void check(int holds, const char *what) {
  if (!holds) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

/* An answer kept beyond the searcher's next query. */
typedef struct {
  int status;
  size_t count;
  int32_t *cells;
} answer;

static answer keep(int status, const int32_t *cells, size_t count) {
  answer a;
  a.status = status;
  a.count = count;
  a.cells = NULL;
  if (count > 0) {
    a.cells = malloc(count * 2 * sizeof(int32_t));
    if (a.cells == NULL) {
      fprintf(stderr, "out of memory\n");
      exit(2);
    }
    memcpy(a.cells, cells, count * 2 * sizeof(int32_t));
  }
  return a;
}

static int same(const answer *a, int status, const int32_t *cells, size_t count) {
  return a->status == status && a->count == count &&
         (count == 0 || memcmp(a->cells, cells, count * 2 * sizeof(int32_t)) == 0);
}

/* The single path search's answer to one question, kept. */
static answer single(gridseek_searcher *searcher, const gridseek_map *map, const int32_t *pair, unsigned flags) {
  const int32_t *cells = NULL;
  size_t count = 0;
  const int status = gridseek_find_path(searcher, map, pair[0], pair[1], pair[2], pair[3], flags, &cells, &count);
  return keep(status, cells, count);
}

/* Whether every answer in `paths` equals the single search of its question
 * (pairs[4 i .. 4 i + 3]), through gridseek_paths_get and through the one
 * cell array with its offsets. Counts the found paths in *found. */
static int all_single(gridseek_searcher *searcher, const gridseek_map *map, const gridseek_paths *paths,
                      const int32_t *pairs, size_t n, size_t *found) {
  const int32_t *all = gridseek_paths_cells(paths);
  const size_t *offsets = gridseek_paths_offsets(paths);
  int ok = gridseek_paths_count(paths) == n && offsets != NULL;
  size_t i;
  *found = 0;
  for (i = 0; ok && i < n; ++i) {
    const int32_t *cells = NULL;
    size_t count = 0;
    const int status = gridseek_paths_get(paths, i, &cells, &count);
    answer expected = single(searcher, map, pairs + 4 * i, 0);
    ok = same(&expected, status, cells, count) && offsets[i + 1] - offsets[i] == count &&
         (count == 0 || memcmp(all + 2 * offsets[i], expected.cells, count * 2 * sizeof(int32_t)) == 0);
    if (status == GRIDSEEK_OK) ++*found;
    free(expected.cells);
  }
  return ok;
}

static uint8_t *read_file(const char *name, size_t *size) {
  FILE *file = fopen(name, "rb");
  long length;
  uint8_t *bytes = NULL;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
    bytes = malloc((size_t)length);
    if (bytes != NULL && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
      free(bytes);
      bytes = NULL;
    }
    *size = (size_t)length;
  }
  fclose(file);
  return bytes;
}

int main(int argc, char **argv) {
  size_t size = 0;
  uint8_t *bytes;
  char report[256];
  gridseek_map *map = NULL;
  gridseek_searcher *searchers[2] = {NULL, NULL};
  gridseek_searcher *searcher;
  gridseek_paths *paths = NULL;
  gridseek_paths *serial = NULL;
  int32_t width, height, start[2], goal[2], question[4], hit[3];
  uint32_t bits, colour;
  const int32_t *cells = NULL;
  size_t count = 0, cell_count, i, found, walks = 0, reached_walks = 0;
  uint64_t reached = 0;
  int32_t *depth;
  uint8_t *parent;
  int32_t goals[2 * kGoalsPerSide * kGoalsPerSide], pairs[4 * kPairs];
  size_t goal_count = 0;
  uint32_t seed = 12345;
  answer path;
  int status;

  if (argc != 6) {
    fprintf(stderr, "usage: %s MAP.bmp X0 Y0 X1 Y1\n", argv[0]);
    return 2;
  }
  start[0] = (int32_t)atoi(argv[2]);
  start[1] = (int32_t)atoi(argv[3]);
  goal[0] = (int32_t)atoi(argv[4]);
  goal[1] = (int32_t)atoi(argv[5]);
  bytes = read_file(argv[1], &size);
  if (bytes == NULL) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }

  printf("library: gridseek_search %s\n", gridseek_version());
  gridseek_describe_map(bytes, size, report, sizeof report);
  report[strcspn(report, "\n")] = '\0';
  status = gridseek_map_open(bytes, size, GRIDSEEK_MAP_COPY, &map);
  free(bytes);
  if (status != GRIDSEEK_OK) {
    printf("map: %s (%s)\n", gridseek_status_text(status), report);
    return 1;
  }
  gridseek_map_size(map, &width, &height, &bits);
  printf("map: %d x %d, %u bits (%s)\n", width, height, bits, report);
  if (start[0] < 0 || start[0] >= width || start[1] < 0 || start[1] >= height || goal[0] < 0 || goal[0] >= width ||
      goal[1] < 0 || goal[1] >= height) {
    fprintf(stderr, "the start and the goal must lie on the map\n");
    return 2;
  }
  cell_count = (size_t)width * (size_t)height;
  if (gridseek_searcher_new(&searchers[0]) != GRIDSEEK_OK || gridseek_searcher_new(&searchers[1]) != GRIDSEEK_OK ||
      gridseek_paths_new(&paths) != GRIDSEEK_OK || gridseek_paths_new(&serial) != GRIDSEEK_OK) {
    printf("no searcher: out of memory\n");
    return 1;
  }
  searcher = searchers[0];

  /* The path and the ore. */
  question[0] = start[0];
  question[1] = start[1];
  question[2] = goal[0];
  question[3] = goal[1];
  path = single(searcher, map, question, 0);
  if (path.status != GRIDSEEK_OK) {
    printf("path: %s\n", gridseek_status_text(path.status));
    return 1;
  }
  printf("path: %lu cells from (%d,%d) to (%d,%d)\n", (unsigned long)path.count, path.cells[0], path.cells[1],
         path.cells[2 * path.count - 2], path.cells[2 * path.count - 1]);
  status = gridseek_find_ore(searcher, map, start[0], start[1], hit);
  if (status == GRIDSEEK_OK)
    printf("ore: cell (%d,%d), direction %d\n", hit[0], hit[1], hit[2]);
  else
    printf("ore: %s\n", gridseek_status_text(status));

  /* The search tree: its depth at the goal, and walks that equal the path
   * searches to every few reached cells. */
  depth = malloc(cell_count * sizeof *depth);
  parent = malloc(cell_count);
  if (depth == NULL || parent == NULL) return 2;
  status = gridseek_search_tree(searcher, map, start[0], start[1], GRIDSEEK_TREE_PATH, depth, parent, &reached);
  check(status == GRIDSEEK_OK, "search tree");
  check(depth[(size_t)goal[1] * (size_t)width + (size_t)goal[0]] == (int32_t)path.count - 1, "depth at the goal");
  for (i = 0; status == GRIDSEEK_OK && i < cell_count; i += cell_count / kTreeWalks + 1) {
    int32_t to[4];
    answer expected;
    to[0] = start[0];
    to[1] = start[1];
    to[2] = (int32_t)(i % (size_t)width);
    to[3] = (int32_t)(i / (size_t)width);
    expected = single(searcher, map, to, 0);
    cells = NULL;
    count = 0;
    status = gridseek_tree_path(searcher, parent, width, height, to[0], to[1], to[2], to[3], &cells, &count);
    check(same(&expected, status, cells, count), "a tree walk is the path search's path");
    ++walks;
    if (status == GRIDSEEK_OK) ++reached_walks;
    status = GRIDSEEK_OK;
    free(expected.cells);
  }
  printf("tree: %lu cells reached, the goal at depth %d; %lu walks (%lu to reached cells), each the same as its "
         "path search\n",
         (unsigned long)reached, depth[(size_t)goal[1] * (size_t)width + (size_t)goal[0]], (unsigned long)walks,
         (unsigned long)reached_walks);

  /* Many goals from one start, spread over the map (walls among them). */
  for (i = 0; i < (size_t)kGoalsPerSide * kGoalsPerSide; ++i) {
    goals[2 * i] = (int32_t)((size_t)width * (i % kGoalsPerSide) / kGoalsPerSide);
    goals[2 * i + 1] = (int32_t)((size_t)height * (i / kGoalsPerSide) / kGoalsPerSide);
  }
  goal_count = (size_t)kGoalsPerSide * kGoalsPerSide;
  goals[0] = goal[0];
  goals[1] = goal[1];
  status = gridseek_find_paths(searcher, map, start[0], start[1], goals, goal_count, 0, paths);
  check(status == GRIDSEEK_OK, "many goals");
  for (i = 0; i < goal_count; ++i) {
    pairs[4 * i] = start[0];
    pairs[4 * i + 1] = start[1];
    pairs[4 * i + 2] = goals[2 * i];
    pairs[4 * i + 3] = goals[2 * i + 1];
  }
  check(status == GRIDSEEK_OK && all_single(searcher, map, paths, pairs, goal_count, &found),
        "each of many goals is its own path search's answer");
  printf("goals: %lu paths from one flood (%lu found), each the same as its own search\n", (unsigned long)goal_count,
         (unsigned long)found);

  /* A batch of random pairs on two threads, the same as on one. */
  for (i = 0; i < 4 * (size_t)kPairs; ++i) {
    seed = seed * 1103515245u + 12345u;
    pairs[i] = (int32_t)((seed >> 8) % (uint32_t)(i % 2 == 0 ? width : height));
  }
  status = gridseek_find_many(searchers, 2, map, pairs, kPairs, 0, paths);
  check(status == GRIDSEEK_OK, "batch on two threads");
  check(gridseek_find_many(searchers, 1, map, pairs, kPairs, 0, serial) == GRIDSEEK_OK, "batch on one thread");
  check(gridseek_paths_count(paths) == kPairs && gridseek_paths_count(serial) == kPairs &&
            memcmp(gridseek_paths_offsets(paths), gridseek_paths_offsets(serial), (kPairs + 1) * sizeof(size_t)) == 0 &&
            memcmp(gridseek_paths_cells(paths), gridseek_paths_cells(serial),
                   gridseek_paths_offsets(serial)[kPairs] * 2 * sizeof(int32_t)) == 0,
        "a batch on two threads answers as on one");
  check(status == GRIDSEEK_OK && all_single(searcher, map, paths, pairs, kPairs, &found),
        "each answer of a batch is its own path search's answer");
  printf("batch: %d pairs on 2 threads (%lu found), the same as on one thread and as single searches\n", kPairs,
         (unsigned long)found);

  /* The goal walled in place: no path, but the way to the nearest reached
   * cell; opened again, the path as before. */
  check(gridseek_map_set_pixel(map, goal[0], goal[1], 0u) == GRIDSEEK_OK, "set pixel");
  check(gridseek_map_get_pixel(map, goal[0], goal[1], &colour) == GRIDSEEK_OK && colour == 0u, "get pixel");
  status = gridseek_find_path(searcher, map, start[0], start[1], goal[0], goal[1], 0, &cells, &count);
  check(status == GRIDSEEK_NOT_FOUND && count == 0, "no path to a walled goal");
  status = gridseek_find_path(searcher, map, start[0], start[1], goal[0], goal[1], GRIDSEEK_NEAREST, &cells, &count);
  check(status == GRIDSEEK_NEAREST_ONLY && count > 0, "the way to the nearest reachable cell");
  if (status == GRIDSEEK_NEAREST_ONLY && count > 0) {
    const int32_t dx = cells[2 * count - 2] - goal[0], dy = cells[2 * count - 1] - goal[1];
    check(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1, "the nearest reachable cell is next to the walled goal");
    printf("nearest: the goal walled in place: %s; the nearest reachable cell (%d,%d), %lu cells\n",
           gridseek_status_text(GRIDSEEK_NOT_FOUND), cells[2 * count - 2], cells[2 * count - 1],
           (unsigned long)count);
  }
  check(gridseek_map_set_pixel(map, goal[0], goal[1], 0xFFFFFFu) == GRIDSEEK_OK, "set pixel back");
  status = gridseek_find_path(searcher, map, start[0], start[1], goal[0], goal[1], 0, &cells, &count);
  check(same(&path, status, cells, count), "the path again once the goal is open");

  free(path.cells);
  free(depth);
  free(parent);
  gridseek_paths_free(paths);
  gridseek_paths_free(serial);
  gridseek_searcher_free(searchers[0]);
  gridseek_searcher_free(searchers[1]);
  gridseek_map_close(map);
  if (failures > 0) {
    printf("search consumer: %d checks failed\n", failures);
    return 1;
  }
  printf("search consumer: all checks passed\n");
  return 0;
}
