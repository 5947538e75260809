// Both exports against the literal reference on thousands of small random
// maps. Every case is a pure function of (seed, case number); a mismatch
// prints everything needed to replay it: the coordinates, what each pixel
// reads as, the whole file in hex, and both results.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bitmap/bitmap.h"
#include "search/ore_search.h"
#include "search/path_search.h"
#include "support/library_handle.h"
#include "support/random_maps.h"
#include "reference/reference_search.h"
#include "support/result_bytes.h"

namespace {

using testrandom::Bytes;
using testrandom::CellList;
using testrandom::RandomMap;
using testrandom::Point;
using testrandom::Rng;
using testrandom::WhiteCells;

const testlib::Library& Lib() {
  static const testlib::Library library;
  return library;
}

using testrandom::Maps;

constexpr int kDetailedFailures = 3;

std::string Reproducer(std::uint64_t seed, int index, const RandomMap& map, const std::string& call,
                       const Bytes& expected, const Bytes& actual) {
  std::ostringstream out;
  out << "seed " << seed << ", case " << index << ": " << call << "\nmap: " << map.description << "\n"
      << testresult::MapText(map.file) << "file (" << map.file.size() << " bytes):\n"
      << (map.file.size() <= 4096 ? testresult::Hex(map.file) : std::string("(too long to print)")) << "\n"
      << "expected: " << testresult::Hex(expected) << "  " << testresult::Pairs(expected) << "\n"
      << "actual:   " << testresult::Hex(actual) << "  " << testresult::Pairs(actual);
  return out.str();
}

struct Tally {
  int cases = 0, nonEmpty = 0, mismatches = 0;
};

void Compare(Tally& tally, std::uint64_t seed, int index, const RandomMap& map, const std::string& call,
             const Bytes& expected, const Bytes& actual) {
  ++tally.cases;
  if (!expected.empty()) ++tally.nonEmpty;
  if (expected == actual) return;
  if (++tally.mismatches <= kDetailedFailures) ADD_FAILURE() << Reproducer(seed, index, map, call, expected, actual);
}

void Summarise(const char* what, std::uint64_t seed, const Tally& tally) {
  std::cout << what << " seed " << seed << ": " << tally.cases << " cases, " << tally.nonEmpty << " non-empty, "
            << tally.mismatches << " mismatches\n";
  EXPECT_EQ(tally.mismatches, 0) << tally.mismatches << " of " << tally.cases << " cases differ";
}

std::string PathCall(std::int32_t sx, std::int32_t sy, std::int32_t gx, std::int32_t gy) {
  return "path search from (" + std::to_string(sx) + "," + std::to_string(sy) + ") to (" + std::to_string(gx) + "," +
         std::to_string(gy) + ")";
}

std::string OreCall(std::int32_t x, std::int32_t y) {
  return "ore search from (" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// Every cell of the decoded map that reads white.
CellList AllWhiteCells(const Bytes& file) {
  gridseek::位图 map;
  CellList cells;
  if (!map.载入数据(file)) return cells;
  for (std::int32_t y = 0; y < map.Header().biHeight; ++y)
    for (std::int32_t x = 0; x < map.Header().biWidth; ++x)
      if (map.ReadPixel(x, y) == 0xFFFFFF) cells.push_back({x, y});
  return cells;
}

// A path search from (sx, sy) to (gx, gy), and an ore search from (sx, sy).
struct Query {
  std::int32_t sx, sy, gx, gy;
};

// A start and a goal, each one of `whites` about half the time, else anywhere
// on or around the map (Point).
Query AnyQuery(Rng& rng, const RandomMap& map, const CellList& whites) {
  const auto [sx, sy] = Point(rng, map, whites);
  const auto [gx, gy] = Point(rng, map, whites);
  return {sx, sy, gx, gy};
}

// The same, with the goal on the start now and then.
Query AnyQueryOrGoalOnStart(Rng& rng, const RandomMap& map, const CellList& whites) {
  Query q = AnyQuery(rng, map, whites);
  if (rng.Percent(4)) std::tie(q.gx, q.gy) = std::pair{q.sx, q.sy};
  return q;
}

// Starts and goals on both sides of x = 65536, where the coordinate words
// wrap to 0, and on the rows just outside the map.
Query AcrossTheWordBoundary(Rng& rng, const RandomMap& map, const CellList&) {
  const std::int32_t sx = rng.Between(65524, 65547), gx = rng.Between(65524, 65547);
  const std::int32_t sy = rng.Between(-1, map.height), gy = rng.Between(-1, map.height);
  return {sx, sy, gx, gy};
}

CellList NoCells(const Bytes&) { return {}; }

// One comparison of both searches with the reference: its maps, drawn from
// the seed xored with `stream`, and the queries on each.
struct RandomRun {
  const char* what;  // its name in the summary
  std::uint64_t stream;
  int mapsPerSeed;  // times the scale (Maps)
  int queriesPerMap;
  RandomMap (*makeMap)(Rng&);
  CellList (*whiteCells)(const Bytes&);
  Query (*query)(Rng&, const RandomMap&, const CellList&);
};

void CompareBothSearches(const RandomRun& run, std::uint64_t seed) {
  Tally tally;
  const int maps = Maps(run.mapsPerSeed);
  for (int index = 0; index < maps; ++index) {
    Rng rng(testrandom::CaseSeed(seed ^ run.stream, static_cast<std::uint64_t>(index)));
    const RandomMap map = run.makeMap(rng);
    const auto whites = run.whiteCells(map.file);
    for (int query = 0; query < run.queriesPerMap; ++query) {
      const auto [sx, sy, gx, gy] = run.query(rng, map, whites);
      Compare(tally, seed, index, map, PathCall(sx, sy, gx, gy), reference::FindPath(map.file, sx, sy, gx, gy),
              Lib().FindPath(map.file, sx, sy, gx, gy));
      Compare(tally, seed, index, map, OreCall(sx, sy), reference::FindOre(map.file, sx, sy),
              Lib().FindOre(map.file, sx, sy));
    }
  }
  Summarise(run.what, seed, tally);
}

class SearchRandom : public ::testing::TestWithParam<std::uint64_t> {};

}  // namespace

// Small maps of every kind (random_maps.h), starts and goals mostly in their
// top rows.
TEST_P(SearchRandom, SmallMapsMatchLiteralReference) {
  CompareBothSearches({"small", 0, 2500, 2, testrandom::SmallMap, WhiteCells, AnyQueryOrGoalOnStart}, GetParam());
}

// Maps about 65536 cells wide: paths and reported cells on both sides of
// x = 65536, whose coordinate words wrap to 0.
TEST_P(SearchRandom, WideMapsMatchLiteralReference) {
  CompareBothSearches({"wide", 0xA11CE, 12, 4, testrandom::WideMap, NoCells, AcrossTheWordBoundary}, GetParam());
}

// Maps that span many tiles of the search grid both ways, with starts and
// goals anywhere on them: searches that cross tile edges in every direction,
// start on them, and end beside them.
TEST_P(SearchRandom, TiledMapsMatchLiteralReference) {
  CompareBothSearches({"tiled", 0x711E5, 500, 3, testrandom::TiledMap, AllWhiteCells, AnyQuery}, GetParam());
}

// Maps whose rows are classified many pixels at a time: runs of one kind of
// pixel, and 8-bit maps with every kind of colour table (few or many white
// and black entries, short tables whose missing entries read black).
TEST_P(SearchRandom, RunsAndPalettesMatchLiteralReference) {
  CompareBothSearches({"runs", 0x9A1E77E, 500, 3, testrandom::RunsMap, AllWhiteCells, AnyQuery}, GetParam());
}

Bytes ToBytes(const gridseek::ByteSequence& bytes) { return Bytes(bytes.span().begin(), bytes.span().end()); }

// Maps large enough that a search runs on a window around its cells first,
// and queries near and far: the exports' results against searches on the
// grid of the whole map, and against the literal reference where that ends
// within a bound. Starts and goals near one another stay in the window;
// floods that reach past it, and goals beyond it, are run again.
TEST_P(SearchRandom, WindowedSearchesMatchWholeMapAndReference) {
  const std::uint64_t seed = GetParam();
  Tally tally;
  int referenced = 0;
  const reference::Options bounded{true, 40000};
  const int maps = Maps(12);
  for (int index = 0; index < maps; ++index) {
    Rng rng(testrandom::CaseSeed(seed ^ 0xB16, static_cast<std::uint64_t>(index)));
    const RandomMap map = testrandom::BigMap(rng);
    const auto whites = AllWhiteCells(map.file);
    for (int query = 0; query < 8; ++query) {
      auto [sx, sy] = Point(rng, map, whites);
      const std::int32_t reach = rng.Percent(80) ? rng.Between(1, 200) : rng.Between(200, 1500);
      // Near the start, wrapping around at the 32-bit extremes as the searches' own sums do.
      const auto near = [&](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) +
                                         static_cast<std::uint32_t>(rng.Between(-reach, reach)));
      };
      std::int32_t gx = near(sx), gy = near(sy);
      if (!whites.empty() && rng.Percent(40)) {
        // A white goal near the start, so that the path is found.
        for (int tries = 0; tries < 50; ++tries) {
          const auto cell = whites[rng.Below(static_cast<std::uint32_t>(whites.size()))];
          if (std::abs(std::int64_t{cell.first} - sx) <= reach && std::abs(std::int64_t{cell.second} - sy) <= reach) {
            std::tie(gx, gy) = cell;
            break;
          }
        }
      }
      const std::span<const std::uint8_t> file(map.file);
      const Bytes path = Lib().FindPath(map.file, sx, sy, gx, gy);
      Compare(tally, seed, index, map, PathCall(sx, sy, gx, gy),
              ToBytes(gridseek::FindPath(file, sx, sy, gx, gy, gridseek::SearchScope::wholeMap)),
              path);
      const Bytes ore = Lib().FindOre(map.file, sx, sy);
      Compare(tally, seed, index, map, OreCall(sx, sy),
              ToBytes(gridseek::FindOre(file, sx, sy, gridseek::SearchScope::wholeMap)),
              ore);
      if (const auto expected = reference::PathSearch(map.file, sx, sy, gx, gy, bounded)) {
        Compare(tally, seed, index, map, PathCall(sx, sy, gx, gy), *expected, path);
        ++referenced;
      }
      if (const auto expected = reference::OreSearch(map.file, sx, sy, bounded)) {
        Compare(tally, seed, index, map, OreCall(sx, sy), *expected, ore);
        ++referenced;
      }
    }
  }
  std::cout << "windowed seed " << seed << ": " << referenced << " compared with the reference too\n";
  Summarise("windowed", seed, tally);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SearchRandom, ::testing::Values(1u, 2u, 3u, 4u));

// Whether every white cell of the map stops reading white once painted.
bool MarksStick(const Bytes& file, gridseek::Colour mark) {
  gridseek::位图 map;
  if (!map.载入数据(file)) return true;
  const std::int32_t w = map.Header().biWidth, h = map.Header().biHeight;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      if (map.ReadPixel(x, y) == 0xFFFFFF) {
        map.WritePixel(x, y, mark);
        if (map.ReadPixel(x, y) == 0xFFFFFF) return false;
      }
  return true;
}

// The remembered-cell guard of the reference changes nothing where it has
// nothing to mend: for the path search on images whose marks stick, and for
// the ore search wherever the unguarded flood ends.
TEST(ReferenceSearch, GuardChangesNothingWhereTheLiteralSearchEnds) {
  int comparedPaths = 0, comparedOres = 0;
  for (int index = 0; index < 800; ++index) {
    Rng rng(testrandom::CaseSeed(77, static_cast<std::uint64_t>(index)));
    const RandomMap map = testrandom::SmallMap(rng);
    const auto whites = WhiteCells(map.file);
    const auto [sx, sy] = Point(rng, map, whites);
    const auto [gx, gy] = Point(rng, map, whites);
    // Where the marks stick, no cell but the start is taken twice.
    const std::size_t cells = static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
    const reference::Options literal{false, cells + 4};
    if (MarksStick(map.file, 0)) {
      const auto path = reference::PathSearch(map.file, sx, sy, gx, gy, literal);
      ASSERT_TRUE(path.has_value()) << map.description;
      const Bytes guarded = reference::FindPath(map.file, sx, sy, gx, gy);
      EXPECT_EQ(*path, guarded) << Reproducer(77, index, map, PathCall(sx, sy, gx, gy), *path, guarded);
      ++comparedPaths;
    }
    if (const auto ore = reference::OreSearch(map.file, sx, sy, literal)) {
      const Bytes guarded = reference::FindOre(map.file, sx, sy);
      EXPECT_EQ(*ore, guarded) << Reproducer(77, index, map, OreCall(sx, sy), *ore, guarded);
      ++comparedOres;
    }
  }
  EXPECT_GT(comparedPaths, 600);
  EXPECT_GT(comparedOres, 700);
}
