// Waypoints: the straight walk against a brute-force line (each cell the one
// nearest the exact line, halves away from the start), and the waypoints of
// searched and hand-laid paths: a subsequence from start to goal, each one
// walkable from the one before, none of them short of where the walk fails.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_view.h"
#include "search/path_search.h"
#include "search/waypoints.h"
#include "support/bmp_writer.h"
#include "support/random_maps.h"
#include "support/result_bytes.h"

namespace {

using gridseek::GridPoint;
using testrandom::Bytes;
using testrandom::Rng;

std::string Text(GridPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// ---- The brute-force line ---------------------------------------------------

// The cells of the straight walk from a to b after a: along the longer axis
// one cell a step; across it the cell nearest the exact line, and of two as
// near the one farther from a.
std::vector<GridPoint> LineCells(GridPoint a, GridPoint b) {
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t steps = alongX ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t major0 = alongX ? a.x : a.y, minor0 = alongX ? a.y : a.x;
  const std::int64_t majorD = alongX ? dx : dy, minorD = alongX ? dy : dx;
  std::vector<GridPoint> cells;
  for (std::int64_t i = 1; i <= steps; ++i) {
    const std::int64_t major = major0 + (majorD > 0 ? i : -i);
    // The exact line lies at minor0 + i * minorD / steps; compare distances
    // scaled by steps.
    const std::int64_t exact = minor0 * steps + i * minorD;
    std::int64_t best = minor0;
    for (std::int64_t c = std::min(minor0, minor0 + minorD); c <= std::max(minor0, minor0 + minorD); ++c) {
      const std::int64_t d = std::llabs(c * steps - exact), bestD = std::llabs(best * steps - exact);
      if (d < bestD || (d == bestD && std::llabs(c - minor0) > std::llabs(best - minor0))) best = c;
    }
    cells.push_back(alongX ? GridPoint{static_cast<std::int32_t>(major), static_cast<std::int32_t>(best)}
                           : GridPoint{static_cast<std::int32_t>(best), static_cast<std::int32_t>(major)});
  }
  return cells;
}

bool Floor(gridseek::位图& map, GridPoint p) { return map.ReadPixel(p.x, p.y) == 0xFFFFFF; }

bool BruteWalk(gridseek::位图& map, GridPoint a, GridPoint b) {
  for (const GridPoint p : LineCells(a, b))
    if (!Floor(map, p)) return false;
  return true;
}

// ---- The walk ------------------------------------------------------------------

struct LineCase {
  GridPoint a, b;
  std::vector<GridPoint> cells;  // after a, relative to a
};

// Each line on a map where only its own cells are floor: the walk succeeds,
// and fails once any one of them is a wall.
TEST(Waypoints, TheCellsOfAStraightWalk) {
  const LineCase cases[] = {
      {{0, 0}, {4, 1}, {{1, 0}, {2, 1}, {3, 1}, {4, 1}}},    // 0.5 rounds away from a: up
      {{4, 1}, {0, 0}, {{-1, 0}, {-2, -1}, {-3, -1}, {-4, -1}}},  // and back: down
      {{0, 0}, {1, 2}, {{1, 1}, {1, 2}}},
      {{0, 0}, {3, 3}, {{1, 1}, {2, 2}, {3, 3}}},
      {{0, 0}, {5, 2}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {{0, 0}, {-4, 1}, {{-1, 0}, {-2, 1}, {-3, 1}, {-4, 1}}},
      {{0, 0}, {2, -1}, {{1, -1}, {2, -1}}},
      {{0, 0}, {0, -3}, {{0, -1}, {0, -2}, {0, -3}}},
      {{0, 0}, {0, 0}, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(Text(c.a) + " to " + Text(c.b));
    const GridPoint a{c.a.x + 5, c.a.y + 5}, b{c.b.x + 5, c.b.y + 5};
    testbmp::Image image(11, 11, 24, 0x808080);  // a itself stays wall: it is not looked at
    for (const GridPoint d : c.cells) image.at(a.x + d.x, a.y + d.y) = 0xFFFFFF;
    const auto walks = [&](const testbmp::Image& picture) {
      const Bytes file = testbmp::Write(picture);
      const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
      return gridseek::WalksStraight(gridseek::FloorCells(*view), a, b);
    };
    EXPECT_TRUE(walks(image));
    for (const GridPoint d : c.cells) {
      testbmp::Image blocked = image;
      blocked.at(a.x + d.x, a.y + d.y) = 0x808080;
      EXPECT_FALSE(walks(blocked)) << "through " << Text(d);
    }
  }
}

TEST(Waypoints, TheWalkAgainstTheBruteForceLine) {
  Rng rng(4711);
  int walked = 0, blocked = 0;
  for (int i = 0; i < 1500; ++i) {
    const testrandom::RandomMap map = i % 2 == 0 ? testrandom::SmallMap(rng) : testrandom::TiledMap(rng);
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(map.file);
    if (!view) continue;
    gridseek::位图 bitmap;
    ASSERT_TRUE(bitmap.载入数据(map.file));
    const gridseek::FloorCells floor(*view);
    const testrandom::CellList whites = testrandom::WhiteCells(map.file);
    const auto point = [&] {
      if (!whites.empty() && rng.Percent(70)) {
        const auto [x, y] = whites[rng.Below(static_cast<std::uint32_t>(whites.size()))];
        return GridPoint{x, y};
      }
      return GridPoint{rng.Between(-3, map.width + 3), rng.Between(-3, map.height + 3)};
    };
    for (int q = 0; q < 20; ++q) {
      const GridPoint a = point(), b = point();
      const bool expected = BruteWalk(bitmap, a, b);
      ASSERT_EQ(gridseek::WalksStraight(floor, a, b), expected)
          << map.description << ": " << Text(a) << " to " << Text(b) << "\n" << testresult::MapText(map.file);
      ++(expected ? walked : blocked);
    }
  }
  EXPECT_GT(walked, 3000);
  EXPECT_GT(blocked, 3000);
}

TEST(Waypoints, AWalkAcrossTheWholeCoordinateRangeStopsAtItsFirstCell) {
  const Bytes file = testbmp::Write(testbmp::Image(4, 4, 24, 0xFFFFFF));
  const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
  const gridseek::FloorCells floor(*view);
  EXPECT_FALSE(gridseek::WalksStraight(floor, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}));
  EXPECT_FALSE(gridseek::WalksStraight(floor, {INT32_MAX, 0}, {INT32_MIN, 3}));
  EXPECT_TRUE(gridseek::WalksStraight(floor, {-1, -1}, {3, 3}));
  EXPECT_TRUE(gridseek::WalksStraight(floor, {INT32_MIN, 7}, {INT32_MIN, 7}));
}

// ---- Waypoints -------------------------------------------------------------------

using Path = std::vector<GridPoint>;

std::vector<std::int32_t> Flat(const Path& path) {
  std::vector<std::int32_t> flat;
  for (const GridPoint p : path) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  return flat;
}

std::optional<Path> Waypoints(const gridseek::BmpView& view, const Path& path) {
  std::vector<std::int32_t> out(2 * path.size() + 2, -7);
  const std::optional<std::size_t> n = gridseek::FindWaypoints(gridseek::FloorCells(view), Flat(path), out.data());
  if (!n) return std::nullopt;
  EXPECT_EQ(out[2 * *n], -7) << "written past the waypoints";
  Path points;
  for (std::size_t i = 0; i < *n; ++i) points.push_back({out[2 * i], out[2 * i + 1]});
  return points;
}

// Checks the waypoints of a path whose cells are all different: a
// subsequence from its start to its goal; each reached from the one before
// by the path's own step or a straight walk; each but the goal followed by a
// path cell that walk does not reach; none nearer than the first path cell
// whose successor the walk does not reach.
void ExpectWaypoints(gridseek::位图& map, const gridseek::BmpView& view, const Path& path,
                     const std::string& description) {
  const std::optional<Path> points = Waypoints(view, path);
  ASSERT_TRUE(points) << description;
  ASSERT_FALSE(points->empty());
  std::vector<std::size_t> at;
  std::size_t next = 0;
  for (const GridPoint p : *points) {
    while (next < path.size() && (path[next].x != p.x || path[next].y != p.y)) ++next;
    ASSERT_LT(next, path.size()) << description << ": waypoint " << Text(p) << " is not a later path cell";
    at.push_back(next++);
  }
  ASSERT_EQ(at.front(), 0u) << description;
  ASSERT_EQ(at.back(), path.size() - 1) << description;
  for (std::size_t k = 0; k + 1 < at.size(); ++k) {
    const std::size_t s = at[k], t = at[k + 1];
    const GridPoint from = path[s];
    SCOPED_TRACE(description + ": from " + Text(from) + " to " + Text(path[t]));
    EXPECT_TRUE(t == s + 1 || BruteWalk(map, from, path[t])) << "the walk fails";
    if (t + 1 < path.size()) {
      EXPECT_FALSE(BruteWalk(map, from, path[t + 1])) << "the next cell can be walked to";
    }
    std::size_t greedy = s + 1;
    while (greedy + 1 < path.size() && BruteWalk(map, from, path[greedy + 1])) ++greedy;
    EXPECT_GE(t, greedy) << "short of the plain greedy walk's " << Text(path[greedy]);
  }
}

TEST(Waypoints, OfSearchedPaths) {
  Rng rng(1966);
  int paths = 0, turns = 0;
  for (int i = 0; i < 800; ++i) {
    const testrandom::RandomMap map = i % 2 == 0 ? testrandom::SmallMap(rng) : testrandom::TiledMap(rng);
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(map.file);
    const testrandom::CellList whites = testrandom::WhiteCells(map.file);
    if (!view || whites.empty()) continue;
    gridseek::位图 bitmap;
    ASSERT_TRUE(bitmap.载入数据(map.file));
    for (int q = 0; q < 4; ++q) {
      const auto [sx, sy] = whites[rng.Below(static_cast<std::uint32_t>(whites.size()))];
      const auto [gx, gy] = rng.Percent(50) ? whites[rng.Below(static_cast<std::uint32_t>(whites.size()))]
                                            : std::pair{rng.Between(0, map.width - 1), rng.Between(0, map.height - 1)};
      const gridseek::ByteSequence record = gridseek::FindPath(map.file, sx, sy, gx, gy);
      Path path;
      for (std::size_t k = 0; k + 4 <= record.size(); k += 4) {
        const auto word = [&](std::size_t at) {
          return static_cast<std::int32_t>(static_cast<std::int16_t>(record.data()[at] | record.data()[at + 1] << 8));
        };
        path.push_back({word(k), word(k + 2)});
      }
      if (path.empty()) continue;
      ++paths;
      const std::string description = map.description + ", " + Text({sx, sy}) + " to " + Text({gx, gy});
      if (path.size() == 2 && sx == gx && sy == gy) {
        const std::optional<Path> points = Waypoints(*view, path);
        ASSERT_TRUE(points && points->size() == 2) << description;
        continue;
      }
      ExpectWaypoints(bitmap, *view, path, description);
      if (HasFatalFailure()) return;
      turns += static_cast<int>(Waypoints(*view, path)->size()) - 2;
    }
  }
  EXPECT_GT(paths, 1500);
  EXPECT_GT(turns, 1000);
}

// Paths laid by hand: random self-avoiding walks over floor, wall, ore and
// the world past the picture alike. A step onto a cell that is not floor is
// the path's own and stays.
TEST(Waypoints, OfHandLaidPathsOverAnyCells) {
  Rng rng(8080);
  for (int i = 0; i < 1500; ++i) {
    const testrandom::RandomMap map = testrandom::SmallMap(rng);
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(map.file);
    if (!view) continue;
    gridseek::位图 bitmap;
    ASSERT_TRUE(bitmap.载入数据(map.file));
    Path path = {{rng.Between(-1, map.width), rng.Between(-1, map.height)}};
    const std::size_t length = 1 + rng.Below(40);
    while (path.size() < length) {
      std::vector<GridPoint> free;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const GridPoint n{path.back().x + dx, path.back().y + dy};
          bool seen = false;
          for (const GridPoint p : path) seen = seen || (p.x == n.x && p.y == n.y);
          // Mostly onto floor, so that the walks have something to cross.
          if (!seen && (Floor(bitmap, n) || rng.Percent(25))) free.push_back(n);
        }
      if (free.empty()) break;
      path.push_back(free[rng.Below(static_cast<std::uint32_t>(free.size()))]);
    }
    if (path.size() < 3) continue;
    ExpectWaypoints(bitmap, *view, path, map.description);
    if (HasFatalFailure()) return;
  }
}

struct ShapeCase {
  const char* name;
  std::vector<std::string> map;
  Path path;
  std::optional<Path> waypoints;  // nullopt: not a path
};

Path Row(std::int32_t y, std::int32_t from, std::int32_t to) {
  Path path;
  for (std::int32_t x = from; from <= to ? x <= to : x >= to; x += from <= to ? 1 : -1) path.push_back({x, y});
  return path;
}

Path Joined(Path a, const Path& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Waypoints, ShapesAndWhatIsNotAPath) {
  const std::vector<std::string> corridor = {"..........", "#########."};
  const std::vector<std::string> open = {"....", "....", "...."};
  const ShapeCase cases[] = {
      {"a straight corridor", corridor, Row(0, 0, 9), Path{{0, 0}, {9, 0}}},
      {"around a corner", corridor, Joined(Row(0, 0, 9), {{9, 1}}), Path{{0, 0}, {9, 0}, {9, 1}}},
      {"the empty path", open, {}, Path{}},
      {"one cell", open, {{2, 1}}, Path{{2, 1}}},
      {"a goal equal to its start", open, {{2, 1}, {2, 1}}, Path{{2, 1}, {2, 1}}},
      {"two neighbours", open, {{2, 1}, {3, 2}}, Path{{2, 1}, {3, 2}}},
      {"a zig-zag over open floor", open, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, Path{{0, 0}, {3, 1}}},
      {"a gap", open, {{0, 0}, {2, 0}}, std::nullopt},
      {"a cell twice in a row", open, {{0, 0}, {1, 0}, {1, 0}}, std::nullopt},
      {"a start twice before more", open, {{0, 0}, {0, 0}, {1, 0}}, std::nullopt},
      {"no wrap-around at the 32-bit edge", open, {{INT32_MAX, 0}, {INT32_MIN, 0}}, std::nullopt},
      {"outside the picture every step stays", open, {{INT32_MAX - 1, 5}, {INT32_MAX, 6}, {INT32_MAX - 1, 7}},
       Path{{INT32_MAX - 1, 5}, {INT32_MAX, 6}, {INT32_MAX - 1, 7}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = testbmp::Write(testbmp::FromText(c.map));
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
    const std::optional<Path> points = Waypoints(*view, c.path);
    ASSERT_EQ(points.has_value(), c.waypoints.has_value());
    if (!points) continue;
    ASSERT_EQ(points->size(), c.waypoints->size());
    for (std::size_t k = 0; k < points->size(); ++k) {
      EXPECT_EQ((*points)[k].x, (*c.waypoints)[k].x) << k;
      EXPECT_EQ((*points)[k].y, (*c.waypoints)[k].y) << k;
    }
  }
  // Pairs are whole: an odd number of coordinates is not a path.
  const Bytes file = testbmp::Write(testbmp::FromText(open));
  const std::int32_t odd[3] = {0, 0, 1};
  std::int32_t out[4];
  EXPECT_FALSE(gridseek::FindWaypoints(gridseek::FloorCells(*gridseek::ViewBmp(file)), odd, out));
}

}  // namespace
