// gridseek_tree_path on parent arrays that callers hand in, broken ones
// above all: cycles, codes past 8, a 0 that is not the start, walks that
// leave the picture. Each ends with a status, within width x height steps,
// reading nothing past the array (the arrays here are exactly as large as
// the picture, so the sanitizer and valgrind suites see any stray read).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gridseek_search.h"
#include "support/bmp_writer.h"
#include "support/case_name.h"
#include "support/search_library.h"

namespace {

using testsearch::Cells;

// Direction codes: the parent of a cell lies that way.
enum Code : std::uint8_t {
  kNone = 0,
  kLowerLeft = 1,
  kBelow = 2,
  kLowerRight = 3,
  kRight = 4,
  kUpperRight = 5,
  kAbove = 6,
  kUpperLeft = 7,
  kLeft = 8,
};

struct TreeCase {
  const char* what;
  std::int32_t width, height;
  // Cells with a code; every other cell holds 0.
  std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, std::uint8_t>> codes;
  std::pair<std::int32_t, std::int32_t> start, goal;
  int status;
  Cells path;  // when found
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.what; }

const TreeCase kTrees[] = {
    {"a chain to the start", 4, 3, {{{2, 0}, kLeft}, {{1, 0}, kLeft}}, {0, 0}, {2, 0}, GRIDSEEK_OK,
     {{0, 0}, {1, 0}, {2, 0}}},
    {"diagonals", 4, 3, {{{3, 2}, kUpperLeft}, {{2, 1}, kUpperLeft}}, {1, 0}, {3, 2}, GRIDSEEK_OK,
     {{1, 0}, {2, 1}, {3, 2}}},
    {"the start's own code is not followed", 4, 3, {{{0, 0}, kRight}, {{1, 0}, kLeft}}, {0, 0}, {1, 0},
     GRIDSEEK_OK, {{0, 0}, {1, 0}}},
    {"a start outside the picture, reached", 4, 3, {{{0, 1}, kLeft}}, {-1, 1}, {0, 1}, GRIDSEEK_OK,
     {{-1, 1}, {0, 1}}},
    {"a start far outside the picture, reached from a corner", 4, 3, {{{3, 2}, kLowerRight}, {{2, 1}, kLowerRight}},
     {4, 3}, {2, 1}, GRIDSEEK_OK, {{4, 3}, {3, 2}, {2, 1}}},
    {"the goal is the start", 4, 3, {}, {2, 2}, {2, 2}, GRIDSEEK_OK, {{2, 2}, {2, 2}}},
    {"the goal is the start, outside the picture", 4, 3, {}, {-5, 70}, {-5, 70}, GRIDSEEK_OK, {{-5, 70}, {-5, 70}}},
    {"the goal is not reached", 4, 3, {{{1, 0}, kLeft}}, {0, 0}, {2, 0}, GRIDSEEK_NOT_FOUND, {}},
    {"the goal is outside the picture", 4, 3, {{{1, 0}, kLeft}}, {0, 0}, {4, 0}, GRIDSEEK_NOT_FOUND, {}},
    {"the goal is above the picture", 4, 3, {}, {0, 0}, {0, -1}, GRIDSEEK_NOT_FOUND, {}},
    {"two cells that are each other's parent", 4, 3, {{{2, 0}, kLeft}, {{1, 0}, kRight}}, {0, 0}, {2, 0},
     GRIDSEEK_BROKEN_TREE, {}},
    {"a cycle the goal leads into", 4, 3,
     {{{3, 2}, kUpperLeft}, {{2, 1}, kAbove}, {{2, 0}, kLeft}, {{1, 0}, kBelow}, {{1, 1}, kRight}}, {0, 0}, {3, 2},
     GRIDSEEK_BROKEN_TREE, {}},
    {"a cycle of two off the goal's way", 4, 3,
     {{{0, 1}, kRight}, {{1, 1}, kUpperRight}, {{2, 0}, kLowerLeft}}, {3, 2}, {0, 1}, GRIDSEEK_BROKEN_TREE, {}},
    {"code 9 on the way", 4, 3, {{{2, 0}, kLeft}, {{1, 0}, 9}}, {0, 0}, {2, 0}, GRIDSEEK_BROKEN_TREE, {}},
    {"code 255 at the goal", 4, 3, {{{2, 0}, 255}}, {0, 0}, {2, 0}, GRIDSEEK_BROKEN_TREE, {}},
    {"a 0 on the way that is not the start", 4, 3, {{{2, 0}, kLeft}}, {0, 0}, {2, 0}, GRIDSEEK_BROKEN_TREE, {}},
    {"leaving on the left", 4, 3, {{{0, 1}, kLeft}}, {0, 0}, {0, 1}, GRIDSEEK_BROKEN_TREE, {}},
    {"leaving at the bottom", 4, 3, {{{1, 2}, kBelow}}, {0, 0}, {1, 2}, GRIDSEEK_BROKEN_TREE, {}},
    {"leaving at the top", 4, 3, {{{3, 0}, kAbove}}, {0, 0}, {3, 0}, GRIDSEEK_BROKEN_TREE, {}},
    {"leaving past the right edge", 4, 3, {{{3, 1}, kRight}}, {0, 0}, {3, 1}, GRIDSEEK_BROKEN_TREE, {}},
    {"leaving through a corner", 4, 3, {{{3, 2}, kLowerRight}}, {0, 0}, {3, 2}, GRIDSEEK_BROKEN_TREE, {}},
    {"leaving towards a start outside, but another cell", 4, 3, {{{0, 1}, kLeft}}, {-1, 0}, {0, 1},
     GRIDSEEK_BROKEN_TREE, {}},
    {"one row: a step down leaves it", 3, 1, {{{1, 0}, kBelow}}, {0, 0}, {1, 0}, GRIDSEEK_BROKEN_TREE, {}},
    {"one column: a cycle of two", 1, 5, {{{0, 3}, kAbove}, {{0, 2}, kBelow}}, {0, 0}, {0, 3},
     GRIDSEEK_BROKEN_TREE, {}},
    {"width 0: nothing but the start", 0, 3, {}, {0, 0}, {0, 1}, GRIDSEEK_NOT_FOUND, {}},
    {"negative width", -4, 3, {}, {0, 0}, {0, 1}, GRIDSEEK_NOT_FOUND, {}},
    {"negative height", 4, -3, {}, {0, 0}, {0, 1}, GRIDSEEK_NOT_FOUND, {}},
};

std::vector<std::uint8_t> ParentArray(const TreeCase& c) {
  if (c.width < 1 || c.height < 1) return {};
  std::vector<std::uint8_t> parent(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), kNone);
  for (const auto& [cell, code] : c.codes) {
    parent.at(static_cast<std::size_t>(cell.second) * static_cast<std::size_t>(c.width) +
              static_cast<std::size_t>(cell.first)) = code;
  }
  return parent;
}

class SearchLibraryTreePath : public testing::TestWithParam<TreeCase> {};

TEST_P(SearchLibraryTreePath, WalksHandedInParentsOrSaysWhyNot) {
  const TreeCase& c = GetParam();
  const std::vector<std::uint8_t> parent = ParentArray(c);
  testsearch::Searcher searcher;
  // A first answer in the searcher, which a failure must not hand back.
  const std::uint8_t line[2] = {kNone, kLeft};
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  ASSERT_EQ(gridseek_tree_path(searcher.get(), line, 2, 1, 0, 0, 1, 0, &cells, &count), GRIDSEEK_OK);

  const int status = gridseek_tree_path(searcher.get(), parent.empty() ? nullptr : parent.data(), c.width, c.height,
                                        c.start.first, c.start.second, c.goal.first, c.goal.second, &cells, &count);
  EXPECT_EQ(status, c.status) << gridseek_status_text(status);
  EXPECT_EQ(testsearch::CellsOf(cells, count), c.path);
  if (status != GRIDSEEK_OK) {
    EXPECT_EQ(cells, nullptr);
    EXPECT_EQ(count, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, SearchLibraryTreePath, testing::ValuesIn(kTrees), testcase::NameOf<TreeCase>);

// A cycle far from the start in a large array: the walk gives up after
// width x height steps instead of going round for ever.
TEST(SearchLibraryTreePath, ALongCycleEndsAfterAsManyStepsAsCells) {
  const std::int32_t width = 1000, height = 1000;
  const auto columns = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> parent(columns * static_cast<std::size_t>(height), kRight);
  // Every row runs right into its last cell, which points back left.
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) parent[y * columns + columns - 1] = kLeft;
  testsearch::Searcher searcher;
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  EXPECT_EQ(gridseek_tree_path(searcher.get(), parent.data(), width, height, 0, 0, 0, 500, &cells, &count),
            GRIDSEEK_BROKEN_TREE);
  EXPECT_EQ(count, 0u);
  // The same searcher walks a sound tree afterwards: a row pointing left to
  // the start at its left end.
  for (std::size_t x = 1; x < columns; ++x) parent[x] = kLeft;
  EXPECT_EQ(gridseek_tree_path(searcher.get(), parent.data(), width, height, 0, 0, width - 1, 0, &cells, &count),
            GRIDSEEK_OK);
  EXPECT_EQ(count, static_cast<std::size_t>(width));
}

// A tree the library made, walked from every cell, is the path search's; and
// a tree of one start walked from another start is broken or not found,
// never a path that does not begin there.
TEST(SearchLibraryTreePath, ATreeWalkedFromTheWrongStartIsNoPath) {
  const testbmp::Bytes file = testbmp::Write(testbmp::FromText({
      "......",
      ".##.#.",
      "...B..",
  }));
  testsearch::Map map(file);
  testsearch::Searcher searcher;
  const testsearch::Tree tree = searcher.SearchTree(map, 0, 0, GRIDSEEK_TREE_PATH);
  ASSERT_EQ(tree.status, GRIDSEEK_OK);
  for (std::int32_t y = 0; y < tree.height; ++y) {
    for (std::int32_t x = 0; x < tree.width; ++x) {
      EXPECT_EQ(searcher.TreePath(tree, 0, 0, x, y), searcher.FindPath(map, 0, 0, x, y)) << x << "," << y;
      const auto [status, cells] = searcher.TreePath(tree, 5, 0, x, y);
      if (status == GRIDSEEK_OK) {
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), std::make_pair(5, 0)) << x << "," << y;
      } else {
        EXPECT_TRUE(status == GRIDSEEK_BROKEN_TREE || status == GRIDSEEK_NOT_FOUND) << status;
      }
    }
  }
}

}  // namespace
