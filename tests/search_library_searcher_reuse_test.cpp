// One searcher kept across maps of very different sizes and shapes (large
// and windowed, tiny, wide, without a cell, palette and true colour), going
// back and forth between them: every answer is the one a new searcher gives,
// so nothing of one map's query leaks into the next (grid storage larger
// than needed, tiles classified for another map, queues left over).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gridseek_search.h"
#include "support/bmp_writer.h"
#include "support/random_maps.h"
#include "support/search_library.h"

namespace {

using testsearch::Cells;

// Everything asked of one map, in the order asked, so reused and fresh searchers can be compared
// field by field.
struct Answers {
  std::vector<std::pair<int, Cells>> paths;
  std::vector<std::vector<std::int32_t>> ore;
  std::vector<testsearch::Tree> trees;
  // The status of gridseek_find_paths with no cells, then each of its paths, then the status of
  // gridseek_find_many with no cells, then each of its paths.
  std::vector<std::pair<int, Cells>> lists;
};

// Two trees are equal only if status, size, every depth, every parent and the reached count all
// match.
bool operator==(const testsearch::Tree& a, const testsearch::Tree& b) {
  return a.status == b.status && a.width == b.width && a.height == b.height && a.depth == b.depth &&
         a.parent == b.parent && a.reached == b.reached;
}

// The queries asked of each map: near and far paths (a window, then the
// whole map), the nearest cell of a goal outside, ore, both trees, many
// goals and a batch.
Answers Ask(const testsearch::Map& map, const testrandom::RandomMap& made, gridseek_searcher* const searchers[2],
            std::uint64_t seed) {
  // Reused and fresh searchers get the same seed, so they are asked identical questions.
  testrandom::Rng rng(seed);
  const testrandom::CellList whites = testrandom::WhiteCells(made.file);
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
  for (int i = 0; i < 6; ++i) points.push_back(testrandom::Point(rng, made, whites));
  // Besides six random points: the last cell of the picture, and a point three columns right of it
  // and two rows above the top edge.
  points.push_back({made.width - 1, made.height - 1});
  points.push_back({made.width + 3, -2});

  Answers out;
  // Every single path query goes through the first searcher.
  const auto path = [&](std::pair<std::int32_t, std::int32_t> s, std::pair<std::int32_t, std::int32_t> g,
                        unsigned flags) {
    const std::int32_t* cells = nullptr;
    std::size_t count = 0;
    const int status = gridseek_find_path(searchers[0], map.get(), s.first, s.second, g.first, g.second, flags,
                                          &cells, &count);
    out.paths.push_back({status, testsearch::CellsOf(cells, count)});
  };
  // A random pair, a path to the far corner, the nearest cell toward the point outside the
  // picture, and a return trip.
  path(points[0], points[1], 0);
  path(points[0], points[6], 0);
  path(points[2], points[7], GRIDSEEK_NEAREST);
  path(points[6], points[0], 0);
  for (const auto& p : points) {
    // hit starts at -9, so fields a call leaves unwritten compare equal only if both searchers
    // leave them.
    std::int32_t hit[3] = {-9, -9, -9};
    const int status = gridseek_find_ore(searchers[0], map.get(), p.first, p.second, hit);
    out.ore.push_back({status, hit[0], hit[1], hit[2]});
  }
  for (const unsigned kind : {unsigned{GRIDSEEK_TREE_PATH}, unsigned{GRIDSEEK_TREE_ORE}}) {
    testsearch::Tree tree;
    gridseek_map_size(map.get(), &tree.width, &tree.height, nullptr);
    // A map with no cell gets empty depth and parent arrays.
    if (tree.width < 1 || tree.height < 1) tree.width = tree.height = 0;
    const std::size_t cells = static_cast<std::size_t>(tree.width) * static_cast<std::size_t>(tree.height);
    // Filler values, so entries the search leaves alone must be left alone by both searchers
    // alike.
    tree.depth.assign(cells, 12345);
    tree.parent.assign(cells, 99);
    tree.status = gridseek_search_tree(searchers[0], map.get(), points[3].first, points[3].second, kind,
                                       tree.depth.data(), tree.parent.data(), &tree.reached);
    out.trees.push_back(std::move(tree));
  }
  testsearch::Paths paths;
  std::vector<std::int32_t> goals, pairs;
  for (const auto& p : points) goals.insert(goals.end(), {p.first, p.second});
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    pairs.insert(pairs.end(), {points[i].first, points[i].second, points[i + 1].first, points[i + 1].second});
  // The same result set serves both calls, so the second must replace the first's paths.
  out.lists.push_back({gridseek_find_paths(searchers[0], map.get(), points[4].first, points[4].second, goals.data(),
                                           goals.size() / 2, 0, paths.get()),
                       {}});
  for (std::size_t i = 0; i < gridseek_paths_count(paths.get()); ++i) out.lists.push_back(paths.Get(i));
  out.lists.push_back(
      {gridseek_find_many(searchers, 2, map.get(), pairs.data(), pairs.size() / 4, GRIDSEEK_NEAREST, paths.get()), {}});
  for (std::size_t i = 0; i < gridseek_paths_count(paths.get()); ++i) out.lists.push_back(paths.Get(i));
  return out;
}

struct Made {
  std::string name;
  testrandom::RandomMap map;
};

// The next map of a kind that opens (random maps may have broken headers).
testrandom::RandomMap Opening(testrandom::RandomMap (*make)(testrandom::Rng&), testrandom::Rng& rng) {
  // Retries until a map opens. Each refused map still consumes the generator, so the choice
  // depends on every draw before it.
  for (;;) {
    testrandom::RandomMap made = make(rng);
    gridseek_map* map = nullptr;
    // Opened only to test the bytes, then closed. Each step of the test opens the map again.
    if (gridseek_map_open(made.file.data(), made.file.size(), GRIDSEEK_MAP_COPY, &map) == GRIDSEEK_OK) {
      gridseek_map_close(map);
      return made;
    }
  }
}

std::vector<Made> Maps() {
  std::vector<Made> maps;
  // A fixed seed makes the list of maps the same on every run.
  testrandom::Rng rng(0x5EA2C4E2);
  maps.push_back({"big", Opening(testrandom::BigMap, rng)});
  maps.push_back({"small", Opening(testrandom::SmallMap, rng)});
  maps.push_back({"wide", Opening(testrandom::WideMap, rng)});
  maps.push_back({"tiled", Opening(testrandom::TiledMap, rng)});
  maps.push_back({"runs", Opening(testrandom::RunsMap, rng)});
  // A 4 by 4 white picture with its width field set to 0. The test still requires it to open.
  testrandom::RandomMap celless;
  celless.file = testbmp::Write(testbmp::Image(4, 4, 24, 0xFFFFFF));
  testbmp::PutU32(celless.file, testbmp::field::biWidth, 0);
  maps.push_back({"no cell", celless});
  // Three columns by 3000 rows, 1 bit per pixel, with a black-and-white palette.
  testrandom::RandomMap tall;
  tall.width = 3;
  tall.height = 3000;
  testbmp::Image image(3, 3000, 1, 1);
  image.palette = {0, 0xFFFFFF};
  // Every seventh row from row 5 gets one cell set to palette entry 0. Even rows use column 0 and
  // odd rows column 2, so row 5 uses column 2 and row 12 column 0.
  for (std::int32_t y = 5; y < 3000; y += 7) image.at(y % 2 == 0 ? 0 : 2, y) = 0;
  tall.file = testbmp::Write(image);
  maps.push_back({"tall 1-bit", tall});
  maps.push_back({"small again", Opening(testrandom::SmallMap, rng)});
  return maps;
}

TEST(SearchLibrarySearcherReuse, AnswersAcrossMapsOfEverySizeAreANewSearchersAnswers) {
  const std::vector<Made> maps = Maps();
  testsearch::Searcher kept[2];
  gridseek_searcher* keptHandles[2] = {kept[0].get(), kept[1].get()};
  // Twice through the maps, then backwards, with the same two searchers.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < maps.size(); ++i) order.push_back(i);
  for (std::size_t i = 0; i < maps.size(); ++i) order.push_back(i);
  for (std::size_t i = maps.size(); i-- > 0;) order.push_back(i);
  std::size_t step = 0;
  for (const std::size_t i : order) {
    const Made& made = maps[i];
    SCOPED_TRACE(made.name + ", step " + std::to_string(step));
    testsearch::Map map(made.map.file);
    ASSERT_EQ(map.status(), GRIDSEEK_OK) << made.map.description;
    // The seed follows the map's index, so each revisit asks the same questions as before.
    const std::uint64_t seed = 1000 + i;
    const Answers reused = Ask(map, made.map, keptHandles, seed);
    // New searchers each step give the answers the kept pair must reproduce.
    testsearch::Searcher fresh[2];
    gridseek_searcher* freshHandles[2] = {fresh[0].get(), fresh[1].get()};
    const Answers anew = Ask(map, made.map, freshHandles, seed);
    EXPECT_EQ(reused.paths, anew.paths);
    EXPECT_EQ(reused.ore, anew.ore);
    ASSERT_EQ(reused.trees.size(), anew.trees.size());
    for (std::size_t t = 0; t < anew.trees.size(); ++t) EXPECT_TRUE(reused.trees[t] == anew.trees[t]) << "tree " << t;
    EXPECT_EQ(reused.lists, anew.lists);
    ++step;
  }
}

}  // namespace
