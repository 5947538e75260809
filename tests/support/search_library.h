#pragma once
// The search library's handles as test-side objects that close themselves,
// and its answers as plain values.

#include <cstdint>
#include <utility>
#include <vector>

#include "gridseek_search.h"

namespace testsearch {

using Bytes = std::vector<std::uint8_t>;
using Cells = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A map with its own copy of the bytes (or the caller's, with BORROW).
class Map {
 public:
  explicit Map(const Bytes& bytes, unsigned flags = GRIDSEEK_MAP_COPY);
  ~Map() { gridseek_map_close(map_); }
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  gridseek_map* get() const { return map_; }
  int status() const { return status_; }
  // The map's bytes as they are now.
  Bytes CurrentBytes() const;

 private:
  gridseek_map* map_ = nullptr;
  int status_ = GRIDSEEK_OK;
};

struct Tree {
  int status = GRIDSEEK_OK;
  std::int32_t width = 0, height = 0;
  std::vector<std::int32_t> depth;
  std::vector<std::uint8_t> parent;
  std::uint64_t reached = 0;
};

class Searcher {
 public:
  Searcher();
  ~Searcher() { gridseek_searcher_free(searcher_); }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  gridseek_searcher* get() const { return searcher_; }

  std::pair<int, Cells> FindPath(const Map& map, std::int32_t sx, std::int32_t sy, std::int32_t gx, std::int32_t gy,
                                 unsigned flags = 0) const;
  Tree SearchTree(const Map& map, std::int32_t sx, std::int32_t sy, unsigned kind) const;
  std::pair<int, Cells> TreePath(const Tree& tree, std::int32_t sx, std::int32_t sy, std::int32_t gx,
                                 std::int32_t gy) const;

 private:
  gridseek_searcher* searcher_ = nullptr;
};

class Paths {
 public:
  Paths();
  ~Paths() { gridseek_paths_free(paths_); }
  Paths(const Paths&) = delete;
  Paths& operator=(const Paths&) = delete;

  gridseek_paths* get() const { return paths_; }
  // Answer i's status and cells.
  std::pair<int, Cells> Get(std::size_t i) const;

 private:
  gridseek_paths* paths_ = nullptr;
};

// The cells (x, y) of `count` int32 pairs.
Cells CellsOf(const std::int32_t* cells, std::size_t count);

// The breadth-first depth of every picture cell from the start over cells
// that read exactly white, eight-way, as 位图 reads them: width x height
// values, row by row, -1 where not reached and 0 at the start. Empty for a
// file that does not load or a picture without cells.
std::vector<std::int32_t> BreadthFirstDepths(const Bytes& file, std::int32_t sx, std::int32_t sy);

}  // namespace testsearch
