// Fuzz target for the search library's C interface (gridseek_search.h): a
// map made from the input's bytes (copied, borrowed, or read as a picture
// with options), then a run of queries, cell changes and trees drawn from
// the input, every answer checked against what any correct library must
// hand back, and on small maps against the test suite's literal reference.
//
// Input:
//
//   control    1 byte   bits 0-1: 0 copy, 1 borrow, 2 read as a picture,
//                                 3 borrow, and copy as well (the two maps
//                                 must agree until the first change)
//                       bits 2-3: searchers of a batch, 1 + (value % 3)
//   tolerance  1 byte   of the picture reading (above 127: refused)
//   clearance  2 bytes  little-endian, of the picture reading
//   keys       1 byte   how many of the three keys below count (% 4)
//   3 keys     5 bytes each: colour (red, green, blue), tolerance, kind
//                       (kind bits 0-1: the kind, 1 floor and 2 ore, 0 and 3
//                       refused; bit 7 adds 256 to the tolerance: refused)
//   length     2 bytes  little-endian: n
//   map        n bytes  (fewer when the input ends first)
//   operations 10 bytes each, at most kMaxOperations:
//     op        1 byte  bits 0-3: what (see Operation), bits 4-5: how the
//                       four coordinates are made (CoordinateMode), bits 6-7:
//                       a choice for the operation (flags, tree kind, ...)
//     a, b, c, d 2 bytes each, little-endian signed: coordinates
//     extra     1 byte  a colour's index, a count, ...
//
// A picture larger than fuzz_input.h's bound is opened and checked but not
// searched: its trees alone would take more storage than a run may use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "bitmap/bmp_header.h"
#include "fuzz_input.h"
#include "gridseek_search.h"
#include "reference/reference_search.h"

namespace {

constexpr std::size_t kHeader = 20;
constexpr std::size_t kOperationSize = 10;
constexpr std::size_t kMaxOperations = 24;
// Maps up to this many cells are compared with the reference searches and a
// breadth-first model of the ore tree.
constexpr std::uint64_t kReferenceCells = 1024;
constexpr std::uint32_t kWhite = 0xFFFFFF;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "gridseek fuzz: invariant broken: %s\n", what);
  std::abort();
}

using Cell = std::pair<std::int32_t, std::int32_t>;
using Cells = std::vector<Cell>;

Cells CellsOf(const std::int32_t* cells, std::size_t count) {
  Cells out;
  for (std::size_t i = 0; i < count; ++i) out.push_back({cells[2 * i], cells[2 * i + 1]});
  return out;
}

bool Neighbours(const Cell& a, const Cell& b) {
  const std::int64_t dx = std::int64_t{a.first} - b.first, dy = std::int64_t{a.second} - b.second;
  return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0);
}

std::int16_t I16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// v + d with 32-bit wrap-around, as the searches' own arithmetic.
std::int32_t Shift(std::int32_t v, std::int32_t d) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(d));
}

// Everything a run needs: the map, its picture's size, the handles.
struct Run {
  gridseek_map* map = nullptr;
  std::int32_t width = 0, height = 0;  // as gridseek_map_size gives them
  std::int32_t cellsWide = 0, cellsHigh = 0;  // 0 x 0 when the picture has no cell
  gridseek::BmpHeader header;  // of the map's own bytes
  gridseek_searcher* searcher = nullptr;
  gridseek_searcher* other = nullptr;  // for the answers a list is compared with
  gridseek_searcher* batch[3] = {};
  std::size_t batchSearchers = 1;
  gridseek_paths* paths = nullptr;
  bool small = false;
  Cells lastPath;  // the last path found, for waypoints

  std::uint64_t CellCount() const {
    return static_cast<std::uint64_t>(cellsWide) * static_cast<std::uint64_t>(cellsHigh);
  }
  bool InPicture(std::int64_t x, std::int64_t y) const { return x >= 0 && x < cellsWide && y >= 0 && y < cellsHigh; }
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(cellsWide) + static_cast<std::size_t>(x);
  }
  std::span<const std::uint8_t> Bytes() const {
    std::size_t size = 0;
    const std::uint8_t* bytes = gridseek_map_bytes(map, &size);
    return {bytes, size};
  }
  bool ReadsWhite(std::int32_t x, std::int32_t y) const {
    std::uint32_t colour = 0;
    return gridseek_map_get_pixel(map, x, y, &colour) == GRIDSEEK_OK && colour == kWhite;
  }
};

// How an operation's four coordinates are made from its 16-bit values.
enum CoordinateMode {
  kNearPicture = 0,  // within two cells of the picture
  kPlain = 1,        // the value itself
  kExtreme = 2,      // next to INT32_MIN or INT32_MAX
  kPast16Bits = 3,   // around 65536
};

std::int32_t Coordinate(std::int16_t v, int mode, std::int32_t extent) {
  switch (mode) {
    case kNearPicture: {
      const std::int64_t span = std::int64_t{std::max(extent, 0)} + 4;
      return static_cast<std::int32_t>(((std::int64_t{v} % span) + span) % span - 2);
    }
    case kExtreme: return v >= 0 ? INT32_MAX - v : INT32_MIN + (-(v + 1));
    case kPast16Bits: return 65536 + v;
    default: return v;
  }
}

// ---- Checks of single answers ---------------------------------------------

// A path as any path query must hand it back: the start, then steps to
// neighbouring white cells never visited before, ending at `end`.
void CheckPathCells(const Run& run, const Cells& path, Cell start, Cell end) {
  Check(path.size() >= 2, "a path has at least two cells");
  Check(path.front() == start, "a path begins at the start");
  Check(path.back() == end, "a path ends where it should");
  if (start == end) {
    Check(path.size() == 2 && path[1] == start, "a path to the start itself is the start twice");
    return;
  }
  std::set<Cell> seen{start};
  for (std::size_t i = 1; i < path.size(); ++i) {
    Check(Neighbours(path[i - 1], path[i]), "path steps go to a neighbour");
    Check(run.ReadsWhite(path[i].first, path[i].second), "path cells after the start read white");
    Check(seen.insert(path[i]).second, "a path visits no cell twice");
  }
}

// Whether exact cells are the reference's path record: the same cells, with
// the record's 16-bit words the low bits of each coordinate.
bool IsRecord(const Cells& cells, const reference::Bytes& record) {
  if (cells.size() * 4 != record.size()) return false;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(record[at] | record[at + 1] << 8); };
    if (static_cast<std::uint16_t>(cells[i].first) != word(4 * i) ||
        static_cast<std::uint16_t>(cells[i].second) != word(4 * i + 2))
      return false;
  }
  return true;
}

std::pair<int, Cells> FindPath(gridseek_searcher* searcher, const Run& run, Cell s, Cell g, unsigned flags) {
  const std::int32_t* cells = reinterpret_cast<const std::int32_t*>(std::uintptr_t{8});
  std::size_t count = 99;
  const int status = gridseek_find_path(searcher, run.map, s.first, s.second, g.first, g.second, flags, &cells, &count);
  Check(status != GRIDSEEK_OUT_OF_MEMORY, "a small map's path query runs out of memory");
  if (status != GRIDSEEK_OK && status != GRIDSEEK_NEAREST_ONLY) {
    Check(cells == nullptr && count == 0, "a path query without a path hands back null and 0");
    return {status, {}};
  }
  Check(cells != nullptr && count >= 2, "a path is handed back");
  return {status, CellsOf(cells, count)};
}

std::uint64_t Chebyshev(Cell a, Cell b) {
  const std::int64_t dx = std::int64_t{a.first} - b.first, dy = std::int64_t{a.second} - b.second;
  return static_cast<std::uint64_t>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
}

// Of the cells the path search reaches from the start (the start itself,
// and those its tree gives a depth), none lies nearer the goal than the
// nearest cell, and none as near has a shorter path.
void CheckNearestIsNearest(const Run& run, Cell s, Cell g, const Cells& path) {
  const std::size_t cells = static_cast<std::size_t>(run.CellCount());
  std::vector<std::int32_t> depth(cells);
  if (cells > 0) {
    Check(gridseek_search_tree(run.other, run.map, s.first, s.second, GRIDSEEK_TREE_PATH, depth.data(), nullptr,
                               nullptr) == GRIDSEEK_OK,
          "a small map's tree");
  }
  const std::uint64_t best = Chebyshev(path.back(), g);
  const std::size_t bestDepth = path.back() == s ? 0 : path.size() - 1;
  Check(best <= Chebyshev(s, g), "the nearest cell is no farther than the start");
  if (best == Chebyshev(s, g)) Check(bestDepth == 0, "the start wins a tie of distance");
  for (std::int32_t y = 0; y < run.cellsHigh; ++y) {
    for (std::int32_t x = 0; x < run.cellsWide; ++x) {
      const std::int32_t d = depth[run.Index(x, y)];
      if (d < 0) continue;
      const std::uint64_t distance = Chebyshev({x, y}, g);
      Check(distance >= best, "no reached cell lies nearer the goal than the nearest cell");
      if (distance == best) Check(static_cast<std::size_t>(d) >= bestDepth, "none as near has a shorter path");
    }
  }
}

void CheckPath(Run& run, Cell s, Cell g, bool nearest) {
  const auto [status, path] = FindPath(run.searcher, run, s, g, nearest ? GRIDSEEK_NEAREST : 0u);
  if (nearest) {
    Check(status == GRIDSEEK_OK || status == GRIDSEEK_NEAREST_ONLY, "nearest query status");
    const auto plain = FindPath(run.other, run, s, g, 0);
    if (status == GRIDSEEK_OK) {
      Check(plain == std::make_pair(status, path), "a nearest query that reaches its goal is the plain query");
    } else {
      Check(plain.first == GRIDSEEK_NOT_FOUND, "the nearest cell is given only when the goal cannot be reached");
      CheckPathCells(run, path, s, path.back());
      Check(path.back() != g, "the nearest cell of an unreachable goal is not the goal");
      // The path to the nearest cell is the plain path to it.
      const auto toNearest = FindPath(run.other, run, s, path.back(), 0);
      Check(toNearest.first == GRIDSEEK_OK && toNearest.second == path, "the path to the nearest cell is its path");
      if (run.small) CheckNearestIsNearest(run, s, g, path);
    }
  } else {
    Check(status == GRIDSEEK_OK || status == GRIDSEEK_NOT_FOUND, "path query status");
    if (status == GRIDSEEK_OK) CheckPathCells(run, path, s, g);
    if (s == g) Check(status == GRIDSEEK_OK, "a path to the start itself is always found");
    if (run.small) {
      const reference::Bytes expected = reference::FindPath(run.Bytes(), s.first, s.second, g.first, g.second);
      Check((status == GRIDSEEK_OK) == !expected.empty(), "path found exactly when the reference finds one");
      Check(IsRecord(path, expected), "path differs from the reference");
    }
  }
  if (status == GRIDSEEK_OK || status == GRIDSEEK_NEAREST_ONLY) run.lastPath = path;
}

void CheckOre(Run& run, Cell s) {
  std::int32_t hit[3] = {-7, -7, -7};
  const int status = gridseek_find_ore(run.searcher, run.map, s.first, s.second, hit);
  Check(status == GRIDSEEK_OK || status == GRIDSEEK_NOT_FOUND, "ore query status");
  if (status == GRIDSEEK_OK) {
    Check(hit[2] >= 1 && hit[2] <= 8, "ore direction code 1..8");
    Check((hit[0] == s.first && hit[1] == s.second) || run.ReadsWhite(hit[0], hit[1]),
          "the ore hit is the start or a white cell");
  } else {
    Check(hit[0] == -7 && hit[1] == -7 && hit[2] == -7, "an ore query without a hit leaves hit untouched");
  }
  if (run.small) {
    const reference::Bytes expected = reference::FindOre(run.Bytes(), s.first, s.second);
    Check((status == GRIDSEEK_OK) == !expected.empty(), "ore found exactly when the reference finds it");
    if (status == GRIDSEEK_OK) {
      const auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(expected[at] | expected[at + 1] << 8); };
      Check(static_cast<std::uint16_t>(hit[0]) == word(0) && static_cast<std::uint16_t>(hit[1]) == word(2) &&
                hit[2] == word(4),
            "ore hit differs from the reference");
    }
  }
}

// The breadth-first depths of the ore tree: eight-way steps over cells that
// read white, from the start (which may be any cell, or outside).
std::vector<std::int32_t> BreadthFirst(const Run& run, Cell s) {
  std::vector<std::int32_t> depth(static_cast<std::size_t>(run.CellCount()), -1);
  std::deque<std::pair<Cell, std::int32_t>> frontier{{s, 0}};
  if (run.InPicture(s.first, s.second)) depth[run.Index(s.first, s.second)] = 0;
  while (!frontier.empty()) {
    const auto [c, d] = frontier.front();
    frontier.pop_front();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::int64_t x = std::int64_t{c.first} + dx, y = std::int64_t{c.second} + dy;
        if (!run.InPicture(x, y)) continue;
        const auto nx = static_cast<std::int32_t>(x), ny = static_cast<std::int32_t>(y);
        std::int32_t& at = depth[run.Index(nx, ny)];
        if (at != -1 || !run.ReadsWhite(nx, ny)) continue;
        at = d + 1;
        frontier.push_back({{nx, ny}, d + 1});
      }
    }
  }
  return depth;
}

// A tree's arrays agree with each other and with the map; path trees walk
// to the path search's paths, ore trees are breadth-first.
void CheckTree(Run& run, Cell s, bool pathKind, const std::vector<Cell>& goals, std::uint8_t flip) {
  const std::size_t cells = static_cast<std::size_t>(run.CellCount());
  std::vector<std::int32_t> depth(cells, 12345);
  std::vector<std::uint8_t> parent(cells, 99);
  std::uint64_t reached = 77;
  const int status = gridseek_search_tree(run.searcher, run.map, s.first, s.second,
                                          pathKind ? GRIDSEEK_TREE_PATH : GRIDSEEK_TREE_ORE,
                                          cells == 0 ? nullptr : depth.data(), cells == 0 ? nullptr : parent.data(),
                                          &reached);
  Check(status == GRIDSEEK_OK, "a tree of a bounded map is made");
  std::uint64_t counted = 0;
  for (std::int32_t y = 0; y < run.cellsHigh; ++y) {
    for (std::int32_t x = 0; x < run.cellsWide; ++x) {
      const std::size_t i = run.Index(x, y);
      const bool isStart = Cell{x, y} == s;
      Check(depth[i] >= -1, "tree depth is -1 or more");
      if (depth[i] == -1) {
        Check(parent[i] == 0, "an unreached cell has no parent");
        continue;
      }
      ++counted;
      if (isStart) {
        Check(depth[i] == 0 && parent[i] == 0, "the start has depth 0 and no parent");
        continue;
      }
      Check(depth[i] > 0, "only the start has depth 0");
      Check(parent[i] >= 1 && parent[i] <= 8, "a reached cell's parent code is 1..8");
      Check(run.ReadsWhite(x, y), "a reached cell other than the start reads white");
      static constexpr int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
      static constexpr int kDy[8] = {1, 1, 1, 0, -1, -1, -1, 0};
      const std::int64_t px = std::int64_t{x} + kDx[parent[i] - 1], py = std::int64_t{y} + kDy[parent[i] - 1];
      if (run.InPicture(px, py)) {
        Check(depth[run.Index(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py))] == depth[i] - 1,
              "a parent is one step nearer the start");
      } else {
        Check(px == s.first && py == s.second && depth[i] == 1, "a parent outside the picture is the start");
      }
    }
  }
  Check(counted == reached, "the reached count is the cells with a depth");
  if (!pathKind) {
    if (run.small) Check(depth == BreadthFirst(run, s), "ore tree depths are breadth-first distances");
    return;
  }
  for (const Cell& g : goals) {
    const std::int32_t* walked = nullptr;
    std::size_t count = 0;
    const int walk = gridseek_tree_path(run.searcher, parent.data(), run.cellsWide, run.cellsHigh, s.first, s.second,
                                        g.first, g.second, &walked, &count);
    const std::pair<int, Cells> fromTree{walk, CellsOf(walked, count)};
    Check(fromTree == FindPath(run.other, run, s, g, 0), "a tree's walk is the path search's path");
    if (run.InPicture(g.first, g.second) && walk == GRIDSEEK_OK && g != s) {
      Check(count == static_cast<std::size_t>(depth[run.Index(g.first, g.second)]) + 1,
            "a path has depth + 1 cells");
    }
  }
  // A parent array with one code changed: any answer but a wrong path.
  if (cells == 0 || goals.empty()) return;
  parent[flip % cells] = static_cast<std::uint8_t>(flip * 37u);
  const Cell g = goals.front();
  const std::int32_t* walked = nullptr;
  std::size_t count = 0;
  const int walk = gridseek_tree_path(run.searcher, parent.data(), run.cellsWide, run.cellsHigh, s.first, s.second,
                                      g.first, g.second, &walked, &count);
  Check(walk == GRIDSEEK_OK || walk == GRIDSEEK_NOT_FOUND || walk == GRIDSEEK_BROKEN_TREE, "tree walk status");
  if (walk == GRIDSEEK_OK) {
    const Cells path = CellsOf(walked, count);
    Check(path.front() == s && path.back() == g, "a walk runs from the start to the goal");
    Check(count <= cells + 1, "a walk is no longer than the picture");
    for (std::size_t i = 1; i < path.size() && g != s; ++i) Check(Neighbours(path[i - 1], path[i]), "walk steps");
  } else {
    Check(walked == nullptr && count == 0, "a failed walk hands back null and 0");
  }
}

// Each answer of the list is the single query's.
void CheckList(const Run& run, int status, const std::vector<std::pair<Cell, Cell>>& queries, unsigned flags) {
  Check(status == GRIDSEEK_OK, "a list query on a bounded map succeeds");
  Check(gridseek_paths_count(run.paths) == queries.size(), "one answer per query");
  const std::size_t* offsets = gridseek_paths_offsets(run.paths);
  Check(offsets != nullptr && offsets[0] == 0, "offsets begin at 0");
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const std::int32_t* cells = nullptr;
    std::size_t count = 0;
    const int answer = gridseek_paths_get(run.paths, i, &cells, &count);
    Check(offsets[i + 1] - offsets[i] == count, "offsets count each answer's cells");
    Check(std::make_pair(answer, CellsOf(cells, count)) ==
              FindPath(run.other, run, queries[i].first, queries[i].second, flags),
          "a list's answer is the single query's");
  }
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  Check(gridseek_paths_get(run.paths, queries.size(), &cells, &count) == GRIDSEEK_INVALID_ARGUMENT,
        "an index past the list is refused");
}

// Offsets where the map's headers and colour table end and its pixels begin.
void CheckSetPixel(Run& run, Cell at, std::uint32_t colour) {
  const std::span<const std::uint8_t> now = run.Bytes();
  const std::vector<std::uint8_t> before(now.begin(), now.end());
  const int status = gridseek_map_set_pixel(run.map, at.first, at.second, colour);
  Check(status == GRIDSEEK_OK || status == GRIDSEEK_OUTSIDE_MAP || status == GRIDSEEK_NOT_STORABLE,
        "set_pixel status");
  const std::span<const std::uint8_t> after = run.Bytes();
  Check(after.size() == before.size(), "a write keeps the map's size");
  std::size_t first = SIZE_MAX, last = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    first = std::min(first, i);
    last = i;
  }
  std::uint32_t read = 0;
  const int get = gridseek_map_get_pixel(run.map, at.first, at.second, &read);
  if (status != GRIDSEEK_OK) {
    Check(first == SIZE_MAX, "a refused write changes nothing");
    if (status == GRIDSEEK_NOT_STORABLE) Check(get == GRIDSEEK_OK, "a palette refusal is of a pixel the map holds");
    return;
  }
  Check(get == GRIDSEEK_OK, "a written pixel can be read");
  if (first != SIZE_MAX) {
    Check(last - first < 4, "a write changes one pixel's bytes");
    Check(first >= gridseek::UsedColourTableEnd(run.header) && first >= run.header.pixelOffset,
          "a write changes no header or colour-table byte");
  }
  const std::uint32_t bits = run.header.info.biBitCount;
  if (bits == 24 || bits == 32) Check(read == (colour & 0xFFFFFF), "a true-colour pixel reads as written");
  if (bits == 16) Check(read == (colour & 0xF8F8F8), "a 16-bit pixel reads its top five bits a channel");
  // Writing what a pixel reads as changes nothing.
  const std::vector<std::uint8_t> written(after.begin(), after.end());
  Check(gridseek_map_set_pixel(run.map, at.first, at.second, read) == GRIDSEEK_OK, "rewriting a pixel's colour");
  const std::span<const std::uint8_t> again = run.Bytes();
  Check(std::equal(again.begin(), again.end(), written.begin(), written.end()), "rewriting a pixel changes nothing");
}

void CheckGetPixel(const Run& run, Cell at) {
  std::uint32_t colour = 0x12345678;
  const int status = gridseek_map_get_pixel(run.map, at.first, at.second, &colour);
  Check(status == GRIDSEEK_OK || status == GRIDSEEK_OUTSIDE_MAP, "get_pixel status");
  Check(colour <= 0xFFFFFF, "a colour has bits 24-31 clear");
  if (status == GRIDSEEK_OUTSIDE_MAP) Check(colour == 0, "outside the map reads black");
  if (!run.InPicture(at.first, at.second)) Check(status == GRIDSEEK_OUTSIDE_MAP, "outside the picture");
}

void CheckWaypoints(const Run& run) {
  if (run.lastPath.empty()) return;
  std::vector<std::int32_t> flat, out(2 * run.lastPath.size() + 2, -9);
  for (const Cell& c : run.lastPath) flat.insert(flat.end(), {c.first, c.second});
  std::size_t count = 0;
  const int status = gridseek_waypoints(run.map, flat.data(), run.lastPath.size(), out.data(), &count);
  // The map may have changed since the path was found: its cells are still a path.
  Check(status == GRIDSEEK_OK, "a found path has waypoints");
  Check(count >= 1 && count <= run.lastPath.size(), "waypoints are fewer than the path's cells");
  const Cells points = CellsOf(out.data(), count);
  Check(points.front() == run.lastPath.front() && points.back() == run.lastPath.back(),
        "waypoints run from the path's start to its goal");
  // In path order, each a cell of the path.
  std::size_t at = 0;
  for (std::size_t p = 0; p < points.size(); ++p) {
    while (at < run.lastPath.size() && run.lastPath[at] != points[p]) ++at;
    Check(at < run.lastPath.size(), "waypoints are path cells in path order");
    ++at;
  }
  Check(out[2 * count] == -9, "waypoints write no more than their count");
}

// The input's picture-reading options, and whether the library must take them.
struct Reading {
  std::int32_t tolerance = 0, clearance = 0;
  std::vector<std::uint32_t> keys;
  bool valid = true;
};

Reading ReadingOf(const std::uint8_t* h) {
  Reading r;
  r.tolerance = h[1];
  r.clearance = h[2] | h[3] << 8;
  r.valid = r.tolerance <= 127;
  const int keys = h[4] % 4;
  for (int k = 0; k < keys; ++k) {
    const std::uint8_t* key = h + 5 + 5 * k;
    const std::uint32_t tolerance = key[3] + ((key[4] & 0x80) != 0 ? 256u : 0u);
    const std::uint32_t kind = key[4] & 3u;
    r.keys.insert(r.keys.end(), {static_cast<std::uint32_t>(key[0] | key[1] << 8 | key[2] << 16), tolerance, kind});
    r.valid = r.valid && tolerance <= 255 && (kind == GRIDSEEK_FLOOR || kind == GRIDSEEK_ORE);
  }
  return r;
}

enum Operation {
  kPath = 0, kNearest, kOre, kPathTree, kOreTree, kManyGoals, kBatch, kSetPixel, kSetPixelAgain, kGetPixel,
  kWaypoints, kCallerWrite, kPathAgain, kOreAgain, kSetPixelMore, kDescribe
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader + 2) return -1;
  const std::uint8_t control = data[0];
  const auto declared = static_cast<std::size_t>(data[kHeader] | data[kHeader + 1] << 8);
  const std::size_t mapSize = std::min(declared, size - kHeader - 2);
  const std::uint8_t* mapBytes = data + kHeader + 2;
  const std::uint8_t* ops = mapBytes + mapSize;
  const std::size_t opCount = std::min((size - kHeader - 2 - mapSize) / kOperationSize, kMaxOperations);

  // The bytes the map is made of: the library may write to borrowed ones,
  // and the fuzzer's input must not change.
  std::vector<std::uint8_t> own(mapBytes, mapBytes + mapSize);
  const int how = control & 3;
  const gridseek_fuzz::Dimensions dims = gridseek_fuzz::DimensionsOf(own.data(), own.size());
  gridseek::BmpHeader parsed;
  const bool loads = gridseek::CheckBmpHeader(own, parsed) == gridseek::HeaderProblem::none;

  char text[256];
  const std::size_t length = gridseek_describe_map(own.data(), own.size(), text, sizeof text);
  Check(length > 0 && std::strlen(text) == std::min(length, sizeof text - 1), "describe_map's length");
  Check((std::strncmp(text, "ok ", 3) == 0) == loads, "describe_map says ok exactly when the map loads");

  Run run;
  int status = GRIDSEEK_OK;
  gridseek_map* copy = nullptr;
  if (how == 2) {
    const Reading reading = ReadingOf(data);
    // A picture past the bound is read in full when black is not ore: more
    // storage than a run may take. Options out of range are refused first.
    if (reading.valid && !gridseek_fuzz::WithinBounds(dims)) return 0;
    status = gridseek_map_open_read(own.data(), own.size(), reading.keys.empty() ? nullptr : reading.keys.data(),
                                    reading.keys.size() / 3, reading.tolerance, reading.clearance, &run.map);
    if (!reading.valid) {
      Check(status == GRIDSEEK_INVALID_ARGUMENT && run.map == nullptr, "options out of range are refused");
      return 0;
    }
  } else {
    status = gridseek_map_open(own.data(), own.size(), how == 0 ? GRIDSEEK_MAP_COPY : GRIDSEEK_MAP_BORROW, &run.map);
    if (own.empty() && how != 0) {
      // No bytes (a null pointer) cannot be borrowed.
      Check(status == GRIDSEEK_INVALID_ARGUMENT && run.map == nullptr, "a borrow of no bytes is refused");
      return 0;
    }
    if (how == 3) {
      Check(gridseek_map_open(own.data(), own.size(), GRIDSEEK_MAP_COPY, &copy) == status, "copy and borrow agree");
    }
  }
  Check(status != GRIDSEEK_OUT_OF_MEMORY, "a small map runs out of memory");
  Check((status == GRIDSEEK_OK) == loads, "a map opens exactly when its headers pass");
  Check((run.map != nullptr) == (status == GRIDSEEK_OK), "a map is handed back exactly when it opens");
  if (status != GRIDSEEK_OK) return 0;

  gridseek_map_size(run.map, &run.width, &run.height, nullptr);
  const std::span<const std::uint8_t> bytes = run.Bytes();
  Check(gridseek::CheckBmpHeader(bytes, run.header) == gridseek::HeaderProblem::none, "the map's own bytes load");
  if (how == 2) {
    Check(run.header.info.biBitCount == 24 && run.width == parsed.info.biWidth && run.height == parsed.info.biHeight,
          "a read picture is a 24-bit map of the same size");
  } else {
    Check(run.width == parsed.info.biWidth && run.height == parsed.info.biHeight, "the map's size is its header's");
    Check(how == 0 ? bytes.data() != own.data() : bytes.data() == own.data(), "a copy has its own bytes, a borrow ours");
  }
  if (run.width > 0 && run.height > 0) run.cellsWide = run.width, run.cellsHigh = run.height;
  if (!gridseek_fuzz::WithinBounds(dims)) {
    gridseek_map_close(run.map);
    gridseek_map_close(copy);
    return 0;
  }
  run.small = run.CellCount() <= kReferenceCells && dims.columns * dims.rows <= kReferenceCells;

  if (gridseek_searcher_new(&run.searcher) != GRIDSEEK_OK || gridseek_searcher_new(&run.other) != GRIDSEEK_OK ||
      gridseek_paths_new(&run.paths) != GRIDSEEK_OK)
    std::abort();
  run.batchSearchers = 1 + static_cast<std::size_t>((control >> 2) & 3) % 3;
  for (std::size_t i = 0; i < run.batchSearchers; ++i)
    if (gridseek_searcher_new(&run.batch[i]) != GRIDSEEK_OK) std::abort();

  static constexpr std::uint32_t kColours[] = {kWhite, 0, 0x808080, 0x0000FF, 0xFEFFFF, 0x00FF00};
  bool changed = false;
  for (std::size_t k = 0; k < opCount; ++k) {
    const std::uint8_t* op = ops + k * kOperationSize;
    const int what = op[0] & 15, mode = op[0] >> 4 & 3, choice = op[0] >> 6;
    const std::uint8_t extra = op[9];
    const Cell s{Coordinate(I16At(op + 1), mode, run.cellsWide), Coordinate(I16At(op + 3), mode, run.cellsHigh)};
    const Cell g{Coordinate(I16At(op + 5), mode, run.cellsWide), Coordinate(I16At(op + 7), mode, run.cellsHigh)};
    const std::uint32_t colour = extra < 192 ? kColours[extra % 6]
                                             : static_cast<std::uint32_t>(op[5] | op[6] << 8 | op[7] << 16) |
                                                   (extra & 0x0Fu) << 24;
    switch (what) {
      case kPath:
      case kPathAgain: CheckPath(run, s, choice == 3 ? s : g, false); break;
      case kNearest: CheckPath(run, s, g, true); break;
      case kOre:
      case kOreAgain: CheckOre(run, s); break;
      case kPathTree:
      case kOreTree: {
        std::vector<Cell> goals = {g, s, {Shift(g.first, 1), g.second}, {s.first, g.second}};
        if (!run.lastPath.empty()) goals.push_back(run.lastPath.back());
        CheckTree(run, s, what == kPathTree, goals, extra);
        break;
      }
      case kManyGoals: {
        std::vector<std::int32_t> goals;
        std::vector<std::pair<Cell, Cell>> queries;
        const int count = extra % 9;
        for (int i = 0; i < count; ++i) {
          const Cell goal = i == 0 ? g : i == 1 ? s : Cell{Shift(g.first, i - 4), Shift(g.second, i % 3 - 1)};
          goals.insert(goals.end(), {goal.first, goal.second});
          queries.push_back({s, goal});
        }
        CheckList(run, gridseek_find_paths(run.searcher, run.map, s.first, s.second, goals.data(),
                                           queries.size(), 0, run.paths),
                  queries, 0);
        break;
      }
      case kBatch: {
        std::vector<std::int32_t> pairs;
        std::vector<std::pair<Cell, Cell>> queries;
        const int count = extra % 7;
        for (int i = 0; i < count; ++i) {
          const Cell a{Shift(s.first, i), s.second}, b{g.first, Shift(g.second, -i)};
          pairs.insert(pairs.end(), {a.first, a.second, b.first, b.second});
          queries.push_back({a, b});
        }
        const unsigned flags = (choice & 1) != 0 ? GRIDSEEK_NEAREST : 0u;
        CheckList(run, gridseek_find_many(run.batch, run.batchSearchers, run.map, pairs.data(), queries.size(), flags,
                                          run.paths),
                  queries, flags);
        break;
      }
      case kSetPixel:
      case kSetPixelAgain:
      case kSetPixelMore:
        CheckSetPixel(run, s, colour);
        changed = true;
        break;
      case kGetPixel: CheckGetPixel(run, s); break;
      case kWaypoints: CheckWaypoints(run); break;
      case kCallerWrite: {
        // The caller changes a pixel byte of a borrowed map between queries;
        // the next query sees it (the reference reads the same bytes).
        if (how == 0 || how == 2) break;
        const std::uint64_t from = std::max(gridseek::UsedColourTableEnd(run.header), run.header.pixelOffset);
        if (from >= own.size()) break;
        const auto first = static_cast<std::size_t>(from);
        own[first + static_cast<std::size_t>(static_cast<std::uint16_t>(I16At(op + 1))) % (own.size() - first)] =
            static_cast<std::uint8_t>(extra);
        changed = true;
        break;
      }
      case kDescribe:
      default: {
        const std::span<const std::uint8_t> now = run.Bytes();
        char line[128];
        gridseek_describe_map(now.data(), now.size(), line, sizeof line);
        Check(std::strncmp(line, "ok ", 3) == 0, "a map's bytes keep loading after every change");
        break;
      }
    }
  }

  // A copy and a borrow of the same bytes agree until either changes.
  if (copy != nullptr && !changed) {
    const Cell s{0, 0}, g{run.cellsWide - 1, run.cellsHigh - 1};
    Run copied = run;
    copied.map = copy;
    Check(FindPath(run.other, run, s, g, 0) == FindPath(run.other, copied, s, g, 0), "copy and borrow agree");
  }
  gridseek_map_close(copy);
  gridseek_paths_free(run.paths);
  for (gridseek_searcher* searcher : run.batch) gridseek_searcher_free(searcher);
  gridseek_searcher_free(run.other);
  gridseek_searcher_free(run.searcher);
  gridseek_map_close(run.map);
  return 0;
}
