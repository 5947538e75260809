// The list of paths that gridseek_find_paths and gridseek_find_many fill:
// its count, its answers one by one and all at once (cells and count + 1
// offsets), indices past its end, and a list refilled with fewer answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "gridseek_search.h"
#include "support/bmp_writer.h"
#include "support/search_library.h"

namespace {

using testsearch::Cells;

// The 8 by 5 map every test here searches: x counts columns and y counts rows from the top, so the
// wall ring at rows 1 to 3 walls off (2, 2) and (3, 2) from the start (0, 0).
testbmp::Bytes Map() {
  return testbmp::Write(testbmp::FromText({
      "........",
      ".####.#.",
      ".#..#.#.",
      ".####..B",
      "......#.",
  }));
}

// Every answer through gridseek_paths_get and through the arrays agrees, and
// each is the single query's.
void ExpectListOfSingleAnswers(const testsearch::Paths& paths, const std::vector<std::pair<int, Cells>>& singles) {
  // The count must match the expected answers before any index is read, since offsets is indexed
  // up to count.
  const std::size_t count = gridseek_paths_count(paths.get());
  ASSERT_EQ(count, singles.size());
  const std::size_t* offsets = gridseek_paths_offsets(paths.get());
  const std::int32_t* all = gridseek_paths_cells(paths.get());
  ASSERT_NE(offsets, nullptr);
  EXPECT_EQ(offsets[0], 0u);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const std::int32_t* cells = nullptr;
    // 77 is a marker: the call must overwrite it, so a stale value cannot pass as the answer's
    // length.
    std::size_t n = 77;
    const int status = gridseek_paths_get(paths.get(), i, &cells, &n);
    EXPECT_EQ(std::make_pair(status, testsearch::CellsOf(cells, n)), singles[i]);
    // Checked first so that the difference below cannot wrap around in size_t.
    ASSERT_LE(offsets[i], offsets[i + 1]);
    EXPECT_EQ(offsets[i + 1] - offsets[i], n);
    if (n > 0) {
      // Offsets count cells, and each cell is two int32 values (x, y), so answer i starts at all +
      // 2 * offsets[i]; offsets[i] = 3 gives all + 6.
      EXPECT_EQ(cells, all + 2 * offsets[i]);
    } else {
      EXPECT_EQ(cells, nullptr);
    }
  }
  // count + 1 and SIZE_MAX must be refused like count itself, not wrap around to a valid index.
  for (const std::size_t past : {count, count + 1, SIZE_MAX}) {
    // cells starts non-null so the test sees that a refused call still clears it.
    const std::int32_t* cells = all;
    std::size_t n = 77;
    EXPECT_EQ(gridseek_paths_get(paths.get(), past, &cells, &n), GRIDSEEK_INVALID_ARGUMENT) << past;
    EXPECT_EQ(cells, nullptr);
    EXPECT_EQ(n, 0u);
  }
}

// With no query run, the list still has an offsets array holding its single 0.
TEST(SearchLibraryPathsList, ANewListIsEmptyWithOneOffset) {
  testsearch::Paths paths;
  EXPECT_EQ(gridseek_paths_count(paths.get()), 0u);
  ASSERT_NE(gridseek_paths_offsets(paths.get()), nullptr);
  EXPECT_EQ(gridseek_paths_offsets(paths.get())[0], 0u);
  ExpectListOfSingleAnswers(paths, {});
}

TEST(SearchLibraryPathsList, ManyGoalsGiveOneAnswerEachInOrder) {
  testsearch::Map map(Map());
  testsearch::Searcher searcher, single;
  testsearch::Paths paths;
  // Reached, walled off, a wall, the start, outside, ore, reached again.
  const std::vector<std::int32_t> goals = {7, 4, 2, 2, 1, 1, 0, 0, -1, -1, 7, 3, 3, 4, 7, 4};
  ASSERT_EQ(gridseek_find_paths(searcher.get(), map.get(), 0, 0, goals.data(), goals.size() / 2, 0, paths.get()),
            GRIDSEEK_OK);
  std::vector<std::pair<int, Cells>> singles;
  // A separate searcher gives the answer each goal would get alone, which the list must repeat in
  // goal order.
  for (std::size_t i = 0; i < goals.size(); i += 2) singles.push_back(single.FindPath(map, 0, 0, goals[i], goals[i + 1]));
  EXPECT_EQ(singles[0].first, GRIDSEEK_OK);
  EXPECT_EQ(singles[1].first, GRIDSEEK_NOT_FOUND);
  // The start as its own goal is a success, not a refusal.
  EXPECT_EQ(singles[3], std::make_pair(GRIDSEEK_OK, Cells{{0, 0}, {0, 0}}));
  ExpectListOfSingleAnswers(paths, singles);

  // Refilled with fewer answers: the earlier ones are gone.
  const std::int32_t one[2] = {2, 2};
  ASSERT_EQ(gridseek_find_paths(searcher.get(), map.get(), 0, 0, one, 1, 0, paths.get()), GRIDSEEK_OK);
  ExpectListOfSingleAnswers(paths, {single.FindPath(map, 0, 0, 2, 2)});
  // A null goal array with zero goals is accepted and leaves the list empty.
  ASSERT_EQ(gridseek_find_paths(searcher.get(), map.get(), 0, 0, nullptr, 0, 0, paths.get()), GRIDSEEK_OK);
  ExpectListOfSingleAnswers(paths, {});
}

TEST(SearchLibraryPathsList, ABatchGivesEachPairsAnswerInOrder) {
  testsearch::Map map(Map());
  testsearch::Searcher a, b, c, single;
  testsearch::Paths paths;
  // Four values per query: start x, start y, goal x, goal y. That makes 8 queries, including a
  // walled-off goal, an outside start, a goal equal to its start, and an ore goal.
  const std::vector<std::int32_t> pairs = {0, 0, 7, 4,  2, 2, 2, 2,  0, 0, 2, 2,  5, 0, 7, 0,
                                           -3, 9, 0, 0, 7, 0, 0, 4,  3, 2, 3, 2,  7, 4, 7, 3};
  // Whatever the flags and however many searchers share the batch, the list must hold the answers
  // in query order.
  for (const unsigned flags : {0u, unsigned{GRIDSEEK_NEAREST}}) {
    for (std::size_t threads = 1; threads <= 3; ++threads) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", " << threads << " searchers");
      // Only the first `threads` handles are passed to the batch.
      gridseek_searcher* handles[3] = {a.get(), b.get(), c.get()};
      ASSERT_EQ(gridseek_find_many(handles, threads, map.get(), pairs.data(), pairs.size() / 4, flags, paths.get()),
                GRIDSEEK_OK);
      std::vector<std::pair<int, Cells>> singles;
      for (std::size_t i = 0; i < pairs.size(); i += 4)
        singles.push_back(single.FindPath(map, pairs[i], pairs[i + 1], pairs[i + 2], pairs[i + 3], flags));
      ExpectListOfSingleAnswers(paths, singles);
      // The third query targets the walled-off (2, 2): with GRIDSEEK_NEAREST it gets a
      // nearest-only answer, otherwise none.
      EXPECT_EQ(singles[2].first, flags != 0 ? GRIDSEEK_NEAREST_ONLY : GRIDSEEK_NOT_FOUND);
    }
  }
  // More searchers than pairs, and no pair at all.
  gridseek_searcher* handles[3] = {a.get(), b.get(), c.get()};
  // Three searchers with a single query: the unused ones must not add answers.
  ASSERT_EQ(gridseek_find_many(handles, 3, map.get(), pairs.data(), 1, 0, paths.get()), GRIDSEEK_OK);
  ExpectListOfSingleAnswers(paths, {single.FindPath(map, 0, 0, 7, 4)});
  ASSERT_EQ(gridseek_find_many(handles, 3, map.get(), nullptr, 0, 0, paths.get()), GRIDSEEK_OK);
  ExpectListOfSingleAnswers(paths, {});
}

// The answers of a list live in the list: the searchers that made them go
// on to other queries without changing them.
TEST(SearchLibraryPathsList, AnswersOutliveTheSearchersNextQueries) {
  testsearch::Map map(Map());
  testsearch::Searcher searcher;
  testsearch::Paths paths;
  const std::int32_t goals[4] = {7, 4, 7, 0};
  ASSERT_EQ(gridseek_find_paths(searcher.get(), map.get(), 0, 0, goals, 2, 0, paths.get()), GRIDSEEK_OK);
  // Copies taken now, before the same searcher runs a path, a tree search and a batch into another
  // list.
  const auto first = paths.Get(0), second = paths.Get(1);
  searcher.FindPath(map, 7, 4, 0, 0);
  searcher.SearchTree(map, 3, 4, GRIDSEEK_TREE_ORE);
  gridseek_searcher* handles[1] = {searcher.get()};
  testsearch::Paths other;
  ASSERT_EQ(gridseek_find_many(handles, 1, map.get(), goals, 1, 0, other.get()), GRIDSEEK_OK);
  // The stored answers must be unchanged by those later queries.
  EXPECT_EQ(paths.Get(0), first);
  EXPECT_EQ(paths.Get(1), second);
}

}  // namespace
