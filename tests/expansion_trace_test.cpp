// The order in which the searches report expanding their cells (what the
// playground animates) against the literal reference's order of taking nodes
// off its lists, on random maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/bitmap.h"
#include "search/expansion_trace.h"
#include "search/ore_search.h"
#include "search/path_search.h"
#include "support/random_maps.h"
#include "support/reference_search.h"

namespace {

using Cells = std::vector<std::pair<std::int32_t, std::int32_t>>;
using testrandom::RandomMap;
using testrandom::Rng;

// Turns the flat x, y array into pairs, reading only recorded() entries; with a limit set,
// recorded() can be smaller than total(), so the cells past it are never read.
Cells TraceCells(const gridseek::ExpansionTrace& trace) {
  Cells cells;
  for (std::size_t i = 0; i < trace.recorded(); ++i) cells.push_back({trace.cells()[2 * i], trace.cells()[2 * i + 1]});
  return cells;
}

// Loads the file into a fresh 位图 and tests the pixel against 0xFFFFFF. A file that fails to load
// counts as not white, which sends the test down the empty-trace branch.
bool ReadsWhite(const reference::Bytes& file, std::int32_t x, std::int32_t y) {
  gridseek::位图 map;
  return map.载入数据(file) && map.ReadPixel(x, y) == 0xFFFFFF;
}

std::string Describe(const RandomMap& map, std::int32_t sx, std::int32_t sy, std::int32_t gx, std::int32_t gy) {
  return map.description + ", from (" + std::to_string(sx) + "," + std::to_string(sy) + ") to (" +
         std::to_string(gx) + "," + std::to_string(gy) + ")";
}

// Each case takes one of three branches. When start and goal are the same cell, only the start is
// reported. When the goal does not read white, nothing is reported. Otherwise the trace is
// compared with the reference's order.
TEST(ExpansionTrace, PathSearchReportsTheReferenceOrderUpToTheGoalsParent) {
  int compared = 0;
  for (int index = 0; index < 3000; ++index) {
    Rng rng(testrandom::CaseSeed(91, static_cast<std::uint64_t>(index)));
    const RandomMap map = index % 4 == 0 ? testrandom::TiledMap(rng) : testrandom::SmallMap(rng);
    const auto whites = testrandom::WhiteCells(map.file);
    const auto [sx, sy] = testrandom::Point(rng, map, whites);
    const auto [gx, gy] = testrandom::Point(rng, map, whites);
    gridseek::ExpansionTrace trace;
    const gridseek::ByteSequence path = gridseek::FindPath(map.file, sx, sy, gx, gy, trace);
    const Cells reported = TraceCells(trace);
    // No limit is set here, so every reported expansion is also recorded, and the two counts must
    // match.
    ASSERT_EQ(trace.total(), reported.size());
    const std::string what = Describe(map, sx, sy, gx, gy);
    if (sx == gx && sy == gy) {
      EXPECT_EQ(reported, (Cells{{sx, sy}})) << what;
      continue;
    }
    if (!ReadsWhite(map.file, gx, gy)) {
      EXPECT_TRUE(reported.empty()) << what;
      continue;
    }
    Cells expected;
    reference::Options options;
    options.expanded = &expected;
    ASSERT_TRUE(reference::PathSearch(map.file, sx, sy, gx, gy, options).has_value());
    // The reference may take the start a second time; the library never queues it again.
    expected.erase(std::remove(expected.begin() + 1, expected.end(), std::pair{sx, sy}), expected.end());
    // When the library finds no path, it never stops early and expands everything the reference
    // takes, so the whole orders must match.
    if (path.empty()) {
      EXPECT_EQ(reported, expected) << what;
    } else {
      // The library stops when it generates the goal: its order is the
      // reference's up to the goal's parent, the path's last cell but one.
      ASSERT_LT(reported.size(), expected.size()) << what;
      EXPECT_TRUE(std::equal(reported.begin(), reported.end(), expected.begin())) << what;
      // Each path cell is 4 bytes, an x word and then a y word, little-endian. The 8th byte from
      // the end is where the last cell but one begins, and that cell is the goal's parent.
      const std::uint8_t* parent = path.data() + path.size() - 8;
      // The record keeps only the low 16 bits of each coordinate, so the reported cell is
      // truncated the same way before the two are compared.
      EXPECT_EQ(static_cast<std::uint16_t>(reported.back().first), parent[0] | parent[1] << 8) << what;
      EXPECT_EQ(static_cast<std::uint16_t>(reported.back().second), parent[2] | parent[3] << 8) << what;
    }
    ++compared;
  }
  // More than a third of the 3000 cases must reach the full comparison rather than one of the two
  // early branches.
  EXPECT_GT(compared, 1000);
}

// The ore search has no goal at which to stop early, so its whole trace must equal the reference's
// list of expanded nodes.
TEST(ExpansionTrace, OreSearchReportsTheReferenceOrder) {
  for (int index = 0; index < 3000; ++index) {
    Rng rng(testrandom::CaseSeed(92, static_cast<std::uint64_t>(index)));
    const RandomMap map = index % 4 == 0 ? testrandom::TiledMap(rng) : testrandom::SmallMap(rng);
    const auto whites = testrandom::WhiteCells(map.file);
    const auto [x, y] = testrandom::Point(rng, map, whites);
    gridseek::ExpansionTrace trace;
    gridseek::FindOre(map.file, x, y, trace);
    Cells expected;
    reference::Options options;
    options.expanded = &expected;
    ASSERT_TRUE(reference::OreSearch(map.file, x, y, options).has_value());
    EXPECT_EQ(TraceCells(trace), expected) << Describe(map, x, y, x, y);
  }
}

// A limit keeps the first cells and still counts them all.
TEST(ExpansionTrace, LimitKeepsTheFirstCellsAndCountsAll) {
  gridseek::ExpansionTrace whole;
  gridseek::ExpansionTrace limited;
  // With a limit of 5, only cells 0 to 4 are stored, while total() goes on counting all 20 calls.
  limited.SetLimit(5);
  for (gridseek::ExpansionTrace* trace : {&whole, &limited}) {
    trace->Reset();
    for (std::int32_t i = 0; i < 20; ++i) trace->Expanded(i, -i);
  }
  ASSERT_EQ(limited.recorded(), 5u);
  EXPECT_EQ(limited.total(), 20u);
  const Cells all = TraceCells(whole);
  EXPECT_EQ(TraceCells(limited), Cells(all.begin(), all.begin() + 5));
}

}  // namespace
