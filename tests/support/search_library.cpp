/*
 * Wraps the search library's C handles in objects that free them when destroyed, and turns its
 * answers (status codes and flat x, y arrays) into plain values. Map opens a map from bytes, and
 * the Searcher and Paths queries take the handle it holds. BreadthFirstDepths is a separate
 * reference search: it reads pixels through 位图 and never calls the library.
 */
#include "support/search_library.h"

#include <deque>
#include <stdexcept>

#include "bitmap/bitmap.h"
#include "common/neighbours.h"

namespace testsearch {

Map::Map(const testsearch::Bytes& bytes, unsigned flags) {
  // A failed open is kept in status_ rather than thrown, so tests can check maps that are meant to
  // be rejected.
  status_ = gridseek_map_open(bytes.data(), bytes.size(), flags, &map_);
}

Bytes Map::CurrentBytes() const {
  std::size_t size = 0;
  const std::uint8_t* bytes = gridseek_map_bytes(map_, &size);
  return testsearch::Bytes(bytes, bytes + size);
}

Searcher::Searcher() {
  if (gridseek_searcher_new(&searcher_) != GRIDSEEK_OK) throw std::runtime_error("no searcher");
}

Cells CellsOf(const std::int32_t* cells, std::size_t count) {
  Cells out;
  // Reads 2 * count values. With count 0 it reads nothing, so a null pointer is fine.
  for (std::size_t i = 0; i < count; ++i) out.push_back({cells[2 * i], cells[2 * i + 1]});
  return out;
}

std::pair<int, Cells> Searcher::FindPath(const Map& map, std::int32_t sx, std::int32_t sy, std::int32_t gx,
                                         std::int32_t gy, unsigned flags) const {
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  const int status = gridseek_find_path(searcher_, map.get(), sx, sy, gx, gy, flags, &cells, &count);
  return {status, CellsOf(cells, count)};
}

Tree Searcher::SearchTree(const Map& map, std::int32_t sx, std::int32_t sy, unsigned kind) const {
  testsearch::Tree tree;
  gridseek_map_size(map.get(), &tree.width, &tree.height, nullptr);
  // Gives zero-length buffers when the map reports no usable size.
  if (tree.width < 1 || tree.height < 1) tree.width = tree.height = 0;
  const std::size_t cells = static_cast<std::size_t>(tree.width) * static_cast<std::size_t>(tree.height);
  // Both buffers are filled with marker values first, so any entry the search leaves unwritten
  // shows up as 12345 or 99.
  tree.depth.assign(cells, 12345);
  tree.parent.assign(cells, 99);
  tree.status = gridseek_search_tree(searcher_, map.get(), sx, sy, kind, tree.depth.data(), tree.parent.data(),
                                     &tree.reached);
  return tree;
}

std::pair<int, Cells> Searcher::TreePath(const testsearch::Tree& tree, std::int32_t sx, std::int32_t sy,
                                         std::int32_t gx, std::int32_t gy) const {
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  const int status =
      gridseek_tree_path(searcher_, tree.parent.data(), tree.width, tree.height, sx, sy, gx, gy, &cells, &count);
  return {status, CellsOf(cells, count)};
}

Paths::Paths() {
  if (gridseek_paths_new(&paths_) != GRIDSEEK_OK) throw std::runtime_error("no paths");
}

std::pair<int, Cells> Paths::Get(std::size_t i) const {
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  const int status = gridseek_paths_get(paths_, i, &cells, &count);
  return {status, CellsOf(cells, count)};
}

std::vector<std::int32_t> BreadthFirstDepths(const testsearch::Bytes& file, std::int32_t sx, std::int32_t sy) {
  gridseek::位图 map;
  if (!map.载入数据(file)) return {};
  // Width and height are widened to 64 bits, so neighbour steps from coordinates at the int32
  // extremes, and the row-major index y * width + x, cannot overflow.
  const std::int64_t width = map.Header().biWidth, height = map.Header().biHeight;
  if (width < 1 || height < 1) return {};
  std::vector<std::int32_t> depth(static_cast<std::size_t>(width * height), -1);
  const auto inPicture = [&](std::int64_t x, std::int64_t y) { return x >= 0 && x < width && y >= 0 && y < height; };
  const auto at = [&](std::int64_t x, std::int64_t y) { return static_cast<std::size_t>(y * width + x); };
  struct Step {
    std::int64_t x, y;
    std::int32_t depth;
  };
  // The start is queued even when it lies outside the picture or is not white. Only its neighbours
  // must read exactly 0xFFFFFF to be entered.
  std::deque<Step> queue{{sx, sy, 0}};
  if (inPicture(sx, sy)) depth[at(sx, sy)] = 0;
  while (!queue.empty()) {
    const Step s = queue.front();
    queue.pop_front();
    for (const gridseek::Neighbour& n : gridseek::kNeighbours) {
      const std::int64_t x = s.x + n.dx, y = s.y + n.dy;
      if (!inPicture(x, y) || depth[at(x, y)] != -1 || (x == sx && y == sy)) continue;
      if (map.ReadPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) != 0xFFFFFF) continue;
      depth[at(x, y)] = s.depth + 1;
      queue.push_back({x, y, s.depth + 1});
    }
  }
  return depth;
}

}  // namespace testsearch
