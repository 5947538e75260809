// The search library against the literal reference on thousands of small
// random maps: its paths and ore hits are those of the exports, with exact
// coordinates; a search tree's walks are the paths to every goal; many goals
// from one start and batches are the single calls; the nearest reachable cell
// is the one a brute-force model picks; and maps changed in place are
// searched as changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_header.h"
#include "bitmap/bmp_view.h"
#include "common/neighbours.h"
#include "gridseek_search.h"
#include "reference/reference_search.h"
#include "support/random_maps.h"
#include "support/result_bytes.h"
#include "support/search_library.h"

namespace {

using testrandom::Bytes;
using testrandom::Point;
using testrandom::RandomMap;
using testrandom::Rng;
using testsearch::Cells;

// Only the first three mismatches in a tally get a full failure report with the map drawn out.
// Later ones are only counted, and Summarise still fails the test for them.
constexpr int kDetailedFailures = 3;

// Per-test counters: cases checked, cases where the reference found something, and cases whose
// answers differed.
struct Tally {
  int cases = 0, found = 0, mismatches = 0;
};

// Every call counts one case. A mismatch carries the run seed and the case index, so the failing
// map can be identified among the thousands generated.
void Check(Tally& tally, std::uint64_t seed, int index, const RandomMap& map, const std::string& what, bool same,
           const std::string& detail) {
  ++tally.cases;
  if (same) return;
  if (++tally.mismatches <= kDetailedFailures) {
    ADD_FAILURE() << "seed " << seed << ", case " << index << ": " << what << "\nmap: " << map.description << "\n"
                  << testresult::MapText(map.file) << detail;
  }
}

// Prints the counts to standard output and fails the test if any case differed, including those
// past kDetailedFailures that were never reported in detail.
void Summarise(const char* what, std::uint64_t seed, const Tally& tally) {
  std::cout << what << " seed " << seed << ": " << tally.cases << " cases, " << tally.found << " found, "
            << tally.mismatches << " mismatches\n";
  EXPECT_EQ(tally.mismatches, 0) << tally.mismatches << " of " << tally.cases << " cases differ";
}

std::string Name(std::int32_t x, std::int32_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Joins cells with single spaces, so {(1,2),(3,4)} becomes "(1,2) (3,4)" and no cells give an
// empty string.
std::string Text(const Cells& cells) {
  std::ostringstream out;
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i == 0 ? "" : " ") << Name(cells[i].first, cells[i].second);
  return out.str();
}

// Whether exact cells are the path record: the same cells start to goal.
// The record holds the low 16 bits of each coordinate; cells that begin at
// the exact start and step to a neighbour (or stay, for the start twice)
// each time are the exact cells of the path the record abbreviates.
bool IsRecord(const Cells& cells, const Bytes& record, std::int32_t startX, std::int32_t startY) {
  // The record holds four bytes per cell, so three cells need twelve bytes. A length mismatch
  // fails, and only an empty record with no cells counts as the same (no path on either side).
  if (record.empty() || cells.size() * 4 != record.size()) return record.empty() && cells.empty();
  // The first cell is checked whole, not by its low bits, because the chain of single steps below
  // ties every later cell to it.
  if (cells[0] != std::pair{startX, startY}) return false;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto word = [&](std::size_t at) {
      // Little-endian 16-bit word: bytes 0x34 then 0x12 give 0x1234.
      return static_cast<std::uint16_t>(record[at] | record[at + 1] << 8);
    };
    // Only the low 16 bits are compared, so a cell at x 65540 matches a record word of 4.
    if (static_cast<std::uint16_t>(cells[i].first) != word(4 * i) ||
        static_cast<std::uint16_t>(cells[i].second) != word(4 * i + 2))
      return false;
    // The difference is taken in 64 bits so extreme coordinates cannot overflow. A step of zero
    // passes, which lets a start that is also the goal appear twice.
    if (i > 0 && (std::llabs(std::int64_t{cells[i].first} - cells[i - 1].first) > 1 ||
                  std::llabs(std::int64_t{cells[i].second} - cells[i - 1].second) > 1))
      return false;
  }
  return true;
}

// Shows the reference record as pairs beside the actual cells and status, for a mismatch report.
std::string PathDetail(const Cells& actual, int status, const Bytes& expected) {
  return "expected: " + testresult::Pairs(expected) + "\nactual (status " + std::to_string(status) +
         "): " + Text(actual);
}

// The exact cell and code the ore search reports, from the reference's own
// record and its trace (its last expanded cell is the reported one).
struct ExactOre {
  // Stays false, with zero coordinates and code, when the reference reports no ore.
  bool found = false;
  std::int32_t x = 0, y = 0, code = 0;
};
// Runs the reference ore search with options.expanded collecting each expanded cell in order. The
// code is the little-endian word at bytes 4 and 5 of the returned record.
ExactOre ReferenceOre(const Bytes& file, std::int32_t x, std::int32_t y) {
  std::vector<std::pair<std::int32_t, std::int32_t>> expanded;
  reference::Options options;
  options.expanded = &expanded;
  const auto record = reference::OreSearch(file, x, y, options);
  // No record and an empty record both mean nothing was found.
  if (!record || record->empty()) return {};
  return {true, expanded.back().first, expanded.back().second,
          static_cast<std::int32_t>((*record)[4] | (*record)[5] << 8)};
}

// The status gridseek_map_open gives bytes that do not load.
int MapProblemStatus(const Bytes& file) {
  // The header is only filled for CheckBmpHeader's sake. Its result is offset so that problem
  // value 1 maps to GRIDSEEK_MAP_TOO_SHORT and each later value to the status after it, which
  // relies on the two enumerations keeping the same order.
  gridseek::BmpHeader header;
  return GRIDSEEK_MAP_TOO_SHORT + static_cast<int>(gridseek::CheckBmpHeader(file, header)) - 1;
}

using MapMaker = RandomMap (*)(Rng&);
// One family of random maps, its generator, and how many maps it contributes to a run.
struct MapKind {
  const char* name;
  MapMaker make;
  // Base count: ForEveryMap divides it by its share and passes the result through
  // testrandom::Maps, so the wide kind with share 3 starts from 8 / 3 = 2.
  int maps;
};
// Small maps dominate the count. Wide maps are few because the tests that do run on them search
// very wide pictures.
const MapKind kMapKinds[] = {
    {"small", testrandom::SmallMap, 1500},
    {"tiled", testrandom::TiledMap, 150},
    {"runs", testrandom::RunsMap, 300},
    {"wide", testrandom::WideMap, 8},
};

// Every cell of the decoded map that reads white.
testrandom::CellList AllWhiteCells(const Bytes& file) {
  // Returns an empty list when 位图 cannot load the bytes, so maps that do not open simply offer no
  // white cells.
  gridseek::位图 map;
  testrandom::CellList cells;
  if (!map.载入数据(file)) return cells;
  // Rows then columns, so the list is in row-major order. Only the exact value 0xFFFFFF counts as
  // white.
  for (std::int32_t y = 0; y < map.Header().biHeight; ++y)
    for (std::int32_t x = 0; x < map.Header().biWidth; ++x)
      if (map.ReadPixel(x, y) == 0xFFFFFF) cells.push_back({x, y});
  return cells;
}

// Runs `body(map, opened, rng, index)` for every map of every kind; maps
// that do not open are checked to fail with the status their header earns.
template <class Body>
void ForEveryMap(const char* what, std::uint64_t seed, std::uint64_t stream, Tally& tally, Body body,
                 int share = 1) {
  // Kinds run in table order, and each kind's maps are numbered from zero, so a case is named by
  // kind, seed and index.
  for (const MapKind& kind : kMapKinds) {
    const int maps = testrandom::Maps(kind.maps / share);
    for (int index = 0; index < maps; ++index) {
      // The generator for each case mixes the run seed, the test's own stream constant, the kind's
      // name and the map index, so each test and kind draws a different sequence of maps.
      Rng rng(testrandom::CaseSeed(seed ^ stream ^ reinterpret_cast<std::uintptr_t>(kind.name),
                                   static_cast<std::uint64_t>(index)));
      // The same generator goes on to the body, so its queries continue the sequence that made the
      // map.
      const RandomMap map = kind.make(rng);
      testsearch::Map opened(map.file);
      // A null handle means the library refused the bytes. The refusal must carry the status
      // MapProblemStatus derives from the header, and the body is skipped.
      if (opened.get() == nullptr) {
        Check(tally, seed, index, map, std::string(what) + ": map open status",
              opened.status() == MapProblemStatus(map.file),
              "status " + std::to_string(opened.status()) + ", expected " +
                  std::to_string(MapProblemStatus(map.file)) + "\n");
        continue;
      }
      body(map, opened, rng, index);
    }
  }
}

// Parameterised by the run seed. The instantiation at the end runs every test with seeds 1 and 2.
class SearchLibraryRandom : public ::testing::TestWithParam<std::uint64_t> {};

}  // namespace

TEST_P(SearchLibraryRandom, PathsAndOreHitsAreTheExportsExactly) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  // One searcher serves every map and query of the test, so answers also show that nothing carries
  // over between queries.
  testsearch::Searcher searcher;
  ForEveryMap("path/ore", seed, 0x5EA, tally, [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
    const auto whites = AllWhiteCells(map.file);
    // Three start and goal pairs per map, each checked for a path and for ore from the start.
    for (int query = 0; query < 3; ++query) {
      auto [sx, sy] = Point(rng, map, whites);
      auto [gx, gy] = Point(rng, map, whites);
      // On maps wider than 65000, x is drawn across 65536, where the record's 16-bit x words wrap
      // to 0. y may also be -1, just outside the picture.
      if (map.width > 65000) {
        sx = rng.Between(65524, 65547), gx = rng.Between(65524, 65547);
        sy = rng.Between(-1, map.height), gy = rng.Between(-1, map.height);
      }
      // About one query in 25 makes the goal the start itself.
      if (rng.Percent(4)) std::tie(gx, gy) = std::pair{sx, sy};
      const Bytes expected = reference::FindPath(map.file, sx, sy, gx, gy);
      const auto [status, cells] = searcher.FindPath(opened, sx, sy, gx, gy);
      if (!expected.empty()) ++tally.found;
      // The status must be GRIDSEEK_OK exactly when the reference record is non-empty, and the
      // exact cells must abbreviate to that record.
      Check(tally, seed, index, map, "path " + Name(sx, sy) + " to " + Name(gx, gy),
            status == (expected.empty() ? GRIDSEEK_NOT_FOUND : GRIDSEEK_OK) && IsRecord(cells, expected, sx, sy),
            PathDetail(cells, status, expected));

      const ExactOre ore = ReferenceOre(map.file, sx, sy);
      std::int32_t hit[3] = {0, 0, 0};
      // hit receives x, y and code. On GRIDSEEK_NOT_FOUND its values are not compared.
      const int oreStatus = gridseek_find_ore(searcher.get(), opened.get(), sx, sy, hit);
      Check(tally, seed, index, map, "ore from " + Name(sx, sy),
            oreStatus == (ore.found ? GRIDSEEK_OK : GRIDSEEK_NOT_FOUND) &&
                (!ore.found || (hit[0] == ore.x && hit[1] == ore.y && hit[2] == ore.code)),
            "expected " + (ore.found ? Name(ore.x, ore.y) + " code " + std::to_string(ore.code) : "nothing") +
                ", actual status " + std::to_string(oreStatus) + " " + Name(hit[0], hit[1]) + " code " +
                std::to_string(hit[2]) + "\n");
    }
  });
  Summarise("search library path/ore", seed, tally);
}

TEST_P(SearchLibraryRandom, TreeWalksArePathsToEveryGoal) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  // The ore test that follows uses the same searcher-per-test arrangement, with its own stream
  // constant.
  testsearch::Searcher searcher;
  ForEveryMap(
      "tree", seed, 0x73EE, tally,
      [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
        const auto whites = AllWhiteCells(map.file);
        const auto [sx, sy] = Point(rng, map, whites);
        // A path tree from the start. Any status other than GRIDSEEK_OK counts as one mismatch and
        // ends the case.
        const testsearch::Tree tree = searcher.SearchTree(opened, sx, sy, GRIDSEEK_TREE_PATH);
        if (tree.status != GRIDSEEK_OK) {
          Check(tally, seed, index, map, "tree from " + Name(sx, sy), false, "status " + std::to_string(tree.status));
          return;
        }
        // Every cell of a small picture as a goal (a sample of a large one),
        // and a few outside it.
        std::vector<std::pair<std::int32_t, std::int32_t>> goals;
        // Computed in 64 bits so width times height cannot overflow on a wide map.
        const std::int64_t pictureCells = std::int64_t{tree.width} * tree.height;
        // A 17 by 17 picture (289 cells) uses every cell as a goal. A 20 by 20 one (400 cells)
        // gets 100 random cells instead.
        const std::int64_t sampled = pictureCells <= 300 ? pictureCells : 100;
        for (std::int64_t i = 0; i < sampled; ++i) {
          const std::int64_t at = pictureCells <= 300 ? i : rng.Below(static_cast<std::uint32_t>(pictureCells));
          // Row-major index to cell: at 45 with width 17 gives (11,2).
          goals.push_back({static_cast<std::int32_t>(at % tree.width), static_cast<std::int32_t>(at / tree.width)});
        }
        // The start itself, the cell just left of the picture, and the cell just right of the last
        // row.
        goals.push_back({sx, sy});
        goals.push_back({-1, 0});
        goals.push_back({tree.width, tree.height - 1});
        // The path search reaches the start and every white cell joined to
        // it by eight-way steps over white cells.
        const std::vector<std::int32_t> distances = testsearch::BreadthFirstDepths(map.file, sx, sy);
        const auto reached = static_cast<std::uint64_t>(
            std::count_if(distances.begin(), distances.end(), [](std::int32_t d) { return d >= 0; }));
        for (std::size_t g = 0; g < goals.size(); ++g) {
          const auto [gx, gy] = goals[g];
          const Bytes expected = reference::FindPath(map.file, sx, sy, gx, gy);
          // The tree's walk from the goal back to the start, compared with a fresh reference
          // search for the same goal.
          const auto [status, cells] = searcher.TreePath(tree, sx, sy, gx, gy);
          const bool inPicture = gx >= 0 && gx < tree.width && gy >= 0 && gy < tree.height;
          bool same = status == (expected.empty() ? GRIDSEEK_NOT_FOUND : GRIDSEEK_OK) &&
                      IsRecord(cells, expected, sx, sy);
          if (inPicture) {
            const std::size_t at = static_cast<std::size_t>(gy) * static_cast<std::size_t>(tree.width) +
                                   static_cast<std::size_t>(gx);
            const bool isStart = gx == sx && gy == sy;
            // A reached goal's depth is its record length in cells minus one, so a 16-byte record
            // gives depth 3. The start is special-cased because its record may hold it twice,
            // which would give 1.
            const std::int32_t depth = expected.empty() ? -1 : isStart ? 0 : static_cast<std::int32_t>(expected.size() / 4 - 1);
            // The parent code is 0 exactly for unreached cells and the start.
            same = same && tree.depth[at] == depth && (tree.parent[at] == 0) == (expected.empty() || isStart);
          }
          if (!expected.empty()) ++tally.found;
          Check(tally, seed, index, map, "tree from " + Name(sx, sy) + " to " + Name(gx, gy), same,
                PathDetail(cells, status, expected));
        }
        // The tree's reached count must equal the number of cells breadth-first search reaches
        // from the start.
        Check(tally, seed, index, map, "tree from " + Name(sx, sy) + ": reached count", reached == tree.reached,
              "reached " + std::to_string(tree.reached) + ", expected " + std::to_string(reached) + "\n");
      },
      3);
  Summarise("search library tree", seed, tally);
}

// The ore search's flood, covering everything: each cell's depth is its
// least number of eight-way steps over white cells from the start, and its
// parent one step nearer.
TEST_P(SearchLibraryRandom, OreTreeDepthsAreBreadthFirstDistances) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  testsearch::Searcher searcher;
  ForEveryMap(
      "ore tree", seed, 0x0E7EE, tally,
      [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
        const auto whites = AllWhiteCells(map.file);
        const auto [sx, sy] = Point(rng, map, whites);
        const testsearch::Tree tree = searcher.SearchTree(opened, sx, sy, GRIDSEEK_TREE_ORE);
        const std::vector<std::int32_t> expected = testsearch::BreadthFirstDepths(map.file, sx, sy);
        // The whole depth vector must equal the breadth-first depths; parents are then checked one
        // by one until the first failure.
        bool same = tree.status == GRIDSEEK_OK && tree.depth == expected;
        for (std::size_t at = 0; same && at < expected.size(); ++at) {
          const std::int32_t x = static_cast<std::int32_t>(at % static_cast<std::size_t>(tree.width));
          const std::int32_t y = static_cast<std::int32_t>(at / static_cast<std::size_t>(tree.width));
          const std::uint8_t code = tree.parent[at];
          // The start (depth 0) and unreached cells (-1) must have parent code 0.
          if (expected[at] <= 0) {
            same = code == 0;
            continue;
          }
          // The parent is one step nearer the start (or the start outside the picture).
          const gridseek::Neighbour* step = gridseek::NeighbourOfCode(code);
          if (step == nullptr) {
            same = false;
            continue;
          }
          const std::int32_t px = x + step->dx, py = y + step->dy;
          const bool parentInPicture = px >= 0 && px < tree.width && py >= 0 && py < tree.height;
          // Inside the picture the parent's depth must be one less. Outside it, only a depth-1
          // cell may point there, and only at the start: start (-1,0), cell (0,0), step (-1,0).
          same = (parentInPicture ? expected[static_cast<std::size_t>(py) * static_cast<std::size_t>(tree.width) +
                                             static_cast<std::size_t>(px)] == expected[at] - 1
                                  : expected[at] == 1 && px == sx && py == sy);
        }
        // The grid is written out only when something differed, one picture row per line.
        // max(width, 1) keeps the modulo away from zero.
        std::string detail = "status " + std::to_string(tree.status) + "\ndepth (expected/actual, parent):\n";
        for (std::size_t at = 0; !same && at < expected.size(); ++at) {
          detail += std::to_string(expected[at]) + "/" + std::to_string(tree.depth[at]) + "," +
                    std::to_string(tree.parent[at]) +
                    ((at + 1) % static_cast<std::size_t>(std::max(tree.width, 1)) == 0 ? "\n" : " ");
        }
        Check(tally, seed, index, map, "ore tree from " + Name(sx, sy), same, detail);
      },
      3);
  Summarise("search library ore tree", seed, tally);
}

TEST_P(SearchLibraryRandom, ManyGoalsAreTheSingleCalls) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  testsearch::Searcher searcher;
  // One result set is reused across every map, so each call must replace the previous contents.
  testsearch::Paths paths;
  ForEveryMap(
      "many goals", seed, 0x6A15, tally,
      [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
        const auto whites = AllWhiteCells(map.file);
        const auto [sx, sy] = Point(rng, map, whites);
        std::vector<std::int32_t> goals;
        // Zero goals is included, so an empty request must still succeed with a count of 0.
        const int count = static_cast<int>(rng.Between(0, 12));
        for (int i = 0; i < count; ++i) {
          auto [gx, gy] = Point(rng, map, whites);
          // Some goals equal the start, and from the second goal on some repeat the first.
          // Duplicates must each get their own answer.
          if (rng.Percent(8)) std::tie(gx, gy) = std::pair{sx, sy};
          if (i > 0 && rng.Percent(10)) std::tie(gx, gy) = std::pair{goals[0], goals[1]};
          goals.push_back(gx);
          goals.push_back(gy);
        }
        const int status = gridseek_find_paths(searcher.get(), opened.get(), sx, sy, goals.data(),
                                               goals.size() / 2, 0, paths.get());
        bool same = status == GRIDSEEK_OK && gridseek_paths_count(paths.get()) == goals.size() / 2;
        std::string detail;
        // Stops at the first differing goal, keeping its detail. found counts only the goals
        // checked up to that point.
        for (std::size_t i = 0; same && i < goals.size() / 2; ++i) {
          const Bytes expected = reference::FindPath(map.file, sx, sy, goals[2 * i], goals[2 * i + 1]);
          const auto [answer, cells] = paths.Get(i);
          same = answer == (expected.empty() ? GRIDSEEK_NOT_FOUND : GRIDSEEK_OK) && IsRecord(cells, expected, sx, sy);
          if (!same) detail = "goal " + std::to_string(i) + " " + Name(goals[2 * i], goals[2 * i + 1]) + ": " +
                              PathDetail(cells, answer, expected);
          if (!expected.empty()) ++tally.found;
        }
        Check(tally, seed, index, map, "many goals from " + Name(sx, sy), same,
              detail + "\nstatus " + std::to_string(status) + "\n");
      },
      2);
  Summarise("search library many goals", seed, tally);
}

// The brute-force model of the nearest reachable cell: every cell the
// literal search takes, in its order, with its cost; the least Chebyshev
// distance to the goal wins, then the least cost, then the first taken.
std::pair<std::int32_t, std::int32_t> NearestByBruteForce(const Bytes& file, std::int32_t sx, std::int32_t sy,
                                                          std::int32_t gx, std::int32_t gy) {
  // options.taken collects every node the literal search takes, in order, with its cost.
  std::vector<reference::Node> taken;
  reference::Options options;
  options.taken = &taken;
  reference::PathSearch(file, sx, sy, gx, gy, options);
  // The start is the answer when nothing else is taken.
  std::pair<std::int32_t, std::int32_t> best{sx, sy};
  std::int64_t bestDistance = INT64_MAX, bestCost = INT64_MAX;
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
  for (const reference::Node& node : taken) {
    const std::pair cell{node.x, node.y};
    // Only the first taking of a cell counts.
    if (std::find(seen.begin(), seen.end(), cell) != seen.end()) continue;  // the start, taken again
    seen.push_back(cell);
    const std::int64_t distance =
        std::max(std::llabs(std::int64_t{node.x} - gx), std::llabs(std::int64_t{node.y} - gy));
    // Strict comparisons keep the earlier cell on a full tie. With goal (5,5), (3,3) at cost 20
    // and (7,4) at cost 10 are both at distance 2, and (7,4) wins on cost.
    if (distance < bestDistance || (distance == bestDistance && node.cost < bestCost)) {
      best = cell;
      bestDistance = distance;
      bestCost = node.cost;
    }
  }
  return best;
}

TEST_P(SearchLibraryRandom, NearestReachableIsTheBruteForcePick) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  testsearch::Searcher searcher;
  ForEveryMap(
      "nearest", seed, 0x4EA2, tally,
      [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
        if (map.width > 65000) return;  // the brute force takes every cell of a wide map
        const auto whites = AllWhiteCells(map.file);
        for (int query = 0; query < 2; ++query) {
          const auto [sx, sy] = Point(rng, map, whites);
          const auto [gx, gy] = Point(rng, map, whites);
          const Bytes direct = reference::FindPath(map.file, sx, sy, gx, gy);
          Bytes expected = direct;
          // When the goal is unreachable, the expected path leads to the brute-force pick and the
          // status must be GRIDSEEK_NEAREST_ONLY.
          if (direct.empty()) {
            const auto [nx, ny] = NearestByBruteForce(map.file, sx, sy, gx, gy);
            expected = reference::FindPath(map.file, sx, sy, nx, ny);
          } else {
            ++tally.found;
          }
          const auto [status, cells] = searcher.FindPath(opened, sx, sy, gx, gy, GRIDSEEK_NEAREST);
          Check(tally, seed, index, map, "nearest " + Name(sx, sy) + " to " + Name(gx, gy),
                status == (direct.empty() ? GRIDSEEK_NEAREST_ONLY : GRIDSEEK_OK) &&
                    IsRecord(cells, expected, sx, sy),
                PathDetail(cells, status, expected));
        }
      },
      2);
  Summarise("search library nearest", seed, tally);
}

TEST_P(SearchLibraryRandom, BatchesAreTheSingleCallsOnAnyNumberOfThreads) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  // Up to three searchers run the batch. The first also answers the single calls afterwards.
  testsearch::Searcher searchers[3];
  testsearch::Paths paths;
  ForEveryMap(
      "batch", seed, 0xBA7C, tally,
      [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
        const auto whites = AllWhiteCells(map.file);
        std::vector<std::int32_t> pairs;
        const int count = static_cast<int>(rng.Between(0, 10));
        for (int i = 0; i < count; ++i) {
          const auto [sx, sy] = Point(rng, map, whites);
          const auto [gx, gy] = Point(rng, map, whites);
          pairs.insert(pairs.end(), {sx, sy, gx, gy});
        }
        // The nearest flag is used on about 30% of batches, and never on wide maps.
        const unsigned flags = rng.Percent(30) && map.width < 65000 ? GRIDSEEK_NEAREST : 0u;
        // One to three threads, each given its own searcher handle.
        const std::size_t threads = 1 + rng.Below(3);
        gridseek_searcher* handles[3] = {searchers[0].get(), searchers[1].get(), searchers[2].get()};
        const int status =
            gridseek_find_many(handles, threads, opened.get(), pairs.data(), pairs.size() / 4, flags, paths.get());
        bool same = status == GRIDSEEK_OK && gridseek_paths_count(paths.get()) == pairs.size() / 4;
        std::string detail;
        for (std::size_t i = 0; same && i < pairs.size() / 4; ++i) {
          const std::int32_t* p = pairs.data() + 4 * i;
          // The single call comes after the batch, with the same flags, and its status and cells
          // must equal the batch's entry.
          const auto single = searchers[0].FindPath(opened, p[0], p[1], p[2], p[3], flags);
          const auto batch = paths.Get(i);
          same = single == batch;
          if (!same) detail = "pair " + std::to_string(i) + ": single " + Text(single.second) + ", batch " + Text(batch.second);
        }
        Check(tally, seed, index, map, "batch of " + std::to_string(pairs.size() / 4) + " on " +
                                           std::to_string(threads) + " threads",
              same, detail + "\nstatus " + std::to_string(status) + "\n");
      },
      2);
  Summarise("search library batch", seed, tally);
}

// Cells changed in place: the map's bytes afterwards are what 位图 makes of
// the same writes, and queries search the changed map.
TEST_P(SearchLibraryRandom, ChangedCellsAreSearchedAsChanged) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  testsearch::Searcher searcher;
  // Only 0xFFFFFF reads as white in AllWhiteCells. The other values make cells non-white or test
  // what the format can store.
  const std::uint32_t colours[] = {0xFFFFFF, 0, 0x808080, 0xFF, 0xFEFFFF, 0x00FF00};
  ForEveryMap(
      "edits", seed, 0xED17, tally,
      [&](const RandomMap& map, testsearch::Map& opened, Rng& rng, int index) {
        // Wide maps are skipped, like in the nearest test.
        if (map.width > 65000) return;
        gridseek::位图 model;
        // A failed assertion here ends only this map's case.
        ASSERT_TRUE(model.载入数据(map.file));
        const auto whites = AllWhiteCells(map.file);
        bool same = true;
        std::string detail;
        const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(map.file);
        gridseek::BmpHeader header;
        gridseek::CheckBmpHeader(map.file, header);
        // The colour table counts where pixels index it.
        const std::uint64_t tableEnd =
            header.colourTableOffset +
            (view->BitsPerPixel() <= 8 ? std::uint64_t{header.colourCount} * header.colourEntrySize : 0);
        // A pixel whose bytes are the file's headers too is not written: that
        // would change what the map is.
        const auto inHeaders = [&](std::int32_t x, std::int32_t y) {
          // Locate gives the pixel's byte offset within the pixel data, or nothing for a cell
          // outside the picture, which is then not in the headers.
          const auto at = view->geometry.Locate(x, y);
          return at && header.pixelOffset + *at < tableEnd;
        };
        for (int edit = 0; edit < 12 && same; ++edit) {
          const auto [x, y] = Point(rng, map, whites);
          const std::uint32_t colour = colours[rng.Below(6)];
          // Short-circuit: the model is not written for a pixel that overlaps the headers, though
          // the library is still asked to write it.
          const bool written = !inHeaders(x, y) && model.WritePixel(x, y, colour);
          const int status = gridseek_map_set_pixel(opened.get(), x, y, colour);
          // The readback must match the model's pixel whether or not the write succeeded.
          std::uint32_t read = 1;
          gridseek_map_get_pixel(opened.get(), x, y, &read);
          // The library succeeds exactly when the model wrote, and otherwise fails only with
          // GRIDSEEK_OUTSIDE_MAP or GRIDSEEK_NOT_STORABLE.
          same = (status == GRIDSEEK_OK) == written && read == model.ReadPixel(x, y) &&
                 (written || status == GRIDSEEK_OUTSIDE_MAP || status == GRIDSEEK_NOT_STORABLE);
          if (!same) detail = "write " + std::to_string(colour) + " at " + Name(x, y) + ": status " + std::to_string(status);
        }
        // The reference searches the library's current bytes, so queries are judged against the
        // map as edited.
        const Bytes changed = opened.CurrentBytes();
        const auto changedWhites = AllWhiteCells(changed);
        for (int query = 0; query < 3 && same; ++query) {
          // Points are drawn from the white cells after the edits.
          const auto [sx, sy] = Point(rng, map, changedWhites);
          const auto [gx, gy] = Point(rng, map, changedWhites);
          const Bytes expected = reference::FindPath(changed, sx, sy, gx, gy);
          const auto [status, cells] = searcher.FindPath(opened, sx, sy, gx, gy);
          same = status == (expected.empty() ? GRIDSEEK_NOT_FOUND : GRIDSEEK_OK) && IsRecord(cells, expected, sx, sy);
          if (!same) detail = "path " + Name(sx, sy) + " to " + Name(gx, gy) + ": " + PathDetail(cells, status, expected);
          const ExactOre ore = ReferenceOre(changed, sx, sy);
          std::int32_t hit[3] = {0, 0, 0};
          const int oreStatus = gridseek_find_ore(searcher.get(), opened.get(), sx, sy, hit);
          // Both the path and the ore answer must agree. The loop stops at the first query that
          // differs.
          same = same && oreStatus == (ore.found ? GRIDSEEK_OK : GRIDSEEK_NOT_FOUND) &&
                 (!ore.found || (hit[0] == ore.x && hit[1] == ore.y && hit[2] == ore.code));
        }
        Check(tally, seed, index, map, "changed map", same, detail + "\n");
      },
      3);
  Summarise("search library edits", seed, tally);
}

// Each test runs once per seed.
INSTANTIATE_TEST_SUITE_P(Seeds, SearchLibraryRandom, ::testing::Values(1u, 2u));
