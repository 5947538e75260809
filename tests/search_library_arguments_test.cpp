// Every function of the search library with null or invalid arguments: the
// status it answers, and the outputs it clears so that a caller who ignores
// the status reads no stale answer. None of these calls may touch memory it
// should not (the sanitizer and valgrind suites run them too).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gridseek_search.h"
#include "support/bmp_writer.h"
#include "support/case_name.h"
#include "support/search_library.h"

namespace {

using testbmp::Bytes;

// A small open map, a searcher, a list of paths, and what calls write to.
struct Fixture {
  // A 5x3 map. Its goal cell (4, 2) can be reached from (0, 0) around the middle row's walls.
  Bytes file = testbmp::Write(testbmp::FromText({
      ".....",
      ".###.",
      "..B..",
  }));
  testsearch::Map map{file};
  testsearch::Searcher searcher;
  testsearch::Paths paths;
  // The null second entry serves the "a null searcher in the list" case, which passes a count of
  // 2.
  gridseek_searcher* handles[2] = {searcher.get(), nullptr};
  // Two goals, (4, 0) and (0, 2), at two words per goal. The wrap case's count relies on that
  // size.
  const std::int32_t goals[4] = {4, 0, 0, 2};
  // One pair, (0, 0) to (4, 2), at four words per pair.
  const std::int32_t pairs[4] = {0, 0, 4, 2};
  // One key of three words. The key-count wrap case relies on three words per key.
  const std::uint32_t key[3] = {0xFFFFFF, 0, GRIDSEEK_FLOOR};
  // 15 entries: one per cell of the 5x3 map.
  std::vector<std::int32_t> depth = std::vector<std::int32_t>(15);
  std::vector<std::uint8_t> parent = std::vector<std::uint8_t>(15);
  // Set to garbage before each call, so that a call that clears them shows.
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  gridseek_map* opened = nullptr;
  std::uint64_t reached = 0;
};

// Never dereferenced, only compared. It is nonzero so that a call that resets the output to null
// can be told apart from one that left it alone.
const std::int32_t* const kGarbageCells = reinterpret_cast<const std::int32_t*>(std::uintptr_t{0x10});
constexpr std::size_t kGarbageCount = 77;
gridseek_map* const kGarbageMap = reinterpret_cast<gridseek_map*>(std::uintptr_t{0x20});

// `what` names the case for PrintTo and the test name. `call` gets a fresh Fixture per case, and
// `expected` is the status it must return.
struct Call {
  const char* what;
  int expected;
  std::function<int(Fixture&)> call;
  // What the call must leave in the fixture's outputs.
  enum Clears { nothing, cellsAndCount, openedMap, reachedCount } clears = nothing;
};

// COPY accepts null bytes with size 0 as an empty file and answers MAP_TOO_SHORT. BORROW of null
// bytes is refused outright.
const Call kCalls[] = {
    // Maps.
    {"map_open: null map pointer", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open(f.file.data(), f.file.size(), GRIDSEEK_MAP_COPY, nullptr); }},
    {"map_open: unknown flag 2", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open(f.file.data(), f.file.size(), 2u, &f.opened); }, Call::openedMap},
    {"map_open: BORROW with an unknown flag", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       return gridseek_map_open(f.file.data(), f.file.size(), GRIDSEEK_MAP_BORROW | 0x80000000u, &f.opened);
     },
     Call::openedMap},
    {"map_open: null bytes with a size", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open(nullptr, 54, GRIDSEEK_MAP_COPY, &f.opened); }, Call::openedMap},
    {"map_open: BORROW of null bytes", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open(nullptr, 0, GRIDSEEK_MAP_BORROW, &f.opened); }, Call::openedMap},
    {"map_open: COPY of null bytes of size 0 is the empty file", GRIDSEEK_MAP_TOO_SHORT,
     [](Fixture& f) { return gridseek_map_open(nullptr, 0, GRIDSEEK_MAP_COPY, &f.opened); }, Call::openedMap},
    {"map_get_pixel: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture&) {
       // Preset only so the pointer is valid; the case checks nothing but the status.
       std::uint32_t colour = 1;
       return gridseek_map_get_pixel(nullptr, 0, 0, &colour);
     }},
    {"map_get_pixel: null colour", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_get_pixel(f.map.get(), 0, 0, nullptr); }},
    {"map_set_pixel: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture&) { return gridseek_map_set_pixel(nullptr, 0, 0, 0xFFFFFF); }},

    // Reading pictures.
    {"map_open_read: null map pointer", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open_read(f.file.data(), f.file.size(), nullptr, 0, 0, 0, nullptr); }},
    {"map_open_read: null bytes with a size", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open_read(nullptr, 54, nullptr, 0, 0, 0, &f.opened); }, Call::openedMap},
    {"map_open_read: null keys with a count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_map_open_read(f.file.data(), f.file.size(), nullptr, 1, 0, 0, &f.opened); },
     Call::openedMap},
    // Three times the count would wrap: the keys must not be read at all.
    {"map_open_read: a key count whose size wraps", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // With a 64-bit size_t, (SIZE_MAX / 3 + 1) × 3 is 2^64 + 2, which wraps to 2. That is fewer
       // words than f.key holds, so only a check made before multiplying refuses it.
       return gridseek_map_open_read(f.file.data(), f.file.size(), f.key, SIZE_MAX / 3 + 1, 0, 0, &f.opened);
     },
     Call::openedMap},
    {"map_open_read: null bytes of size 0 is the empty file", GRIDSEEK_MAP_TOO_SHORT,
     [](Fixture& f) { return gridseek_map_open_read(nullptr, 0, nullptr, 0, 0, 0, &f.opened); }, Call::openedMap},

    // Searchers and paths objects.
    {"searcher_new: null", GRIDSEEK_INVALID_ARGUMENT, [](Fixture&) { return gridseek_searcher_new(nullptr); }},
    {"paths_new: null", GRIDSEEK_INVALID_ARGUMENT, [](Fixture&) { return gridseek_paths_new(nullptr); }},

    // Path and ore.
    {"find_path: null searcher", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_path(nullptr, f.map.get(), 0, 0, 4, 0, 0, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"find_path: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_path(f.searcher.get(), nullptr, 0, 0, 4, 0, 0, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"find_path: null cells", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_path(f.searcher.get(), f.map.get(), 0, 0, 4, 0, 0, nullptr, &f.count); }},
    {"find_path: null count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_path(f.searcher.get(), f.map.get(), 0, 0, 4, 0, 0, &f.cells, nullptr); }},
    {"find_path: unknown flag 2", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_path(f.searcher.get(), f.map.get(), 0, 0, 4, 0, 2u, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"find_path: NEAREST with an unknown flag", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // A known flag combined with an unknown high bit must still be refused, not masked off.
       return gridseek_find_path(f.searcher.get(), f.map.get(), 0, 0, 4, 0, GRIDSEEK_NEAREST | 0x80000000u, &f.cells,
                                 &f.count);
     },
     Call::cellsAndCount},
    {"find_ore: null searcher", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // Left unset. A refused call is expected to return before it writes anything.
       std::int32_t hit[3];
       return gridseek_find_ore(nullptr, f.map.get(), 0, 0, hit);
     }},
    {"find_ore: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       std::int32_t hit[3];
       return gridseek_find_ore(f.searcher.get(), nullptr, 0, 0, hit);
     }},
    {"find_ore: null hit", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_ore(f.searcher.get(), f.map.get(), 0, 0, nullptr); }},

    // Trees.
    {"search_tree: null searcher", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       return gridseek_search_tree(nullptr, f.map.get(), 0, 0, GRIDSEEK_TREE_PATH, f.depth.data(), f.parent.data(),
                                   &f.reached);
     },
     Call::reachedCount},
    {"search_tree: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       return gridseek_search_tree(f.searcher.get(), nullptr, 0, 0, GRIDSEEK_TREE_PATH, f.depth.data(),
                                   f.parent.data(), &f.reached);
     },
     Call::reachedCount},
    {"search_tree: unknown kind 2", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       return gridseek_search_tree(f.searcher.get(), f.map.get(), 0, 0, 2u, f.depth.data(), f.parent.data(),
                                   &f.reached);
     },
     Call::reachedCount},
    {"search_tree: unknown kind UINT_MAX", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // ~0u checks that every unknown kind is refused, not just the next one after the known
       // kinds.
       return gridseek_search_tree(f.searcher.get(), f.map.get(), 0, 0, ~0u, f.depth.data(), f.parent.data(),
                                   &f.reached);
     },
     Call::reachedCount},
    {"tree_path: null searcher", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_tree_path(nullptr, f.parent.data(), 5, 3, 0, 0, 1, 0, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"tree_path: null parent of a picture with cells", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_tree_path(f.searcher.get(), nullptr, 5, 3, 0, 0, 1, 0, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"tree_path: null cells", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_tree_path(f.searcher.get(), f.parent.data(), 5, 3, 0, 0, 1, 0, nullptr, &f.count); }},
    {"tree_path: null count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_tree_path(f.searcher.get(), f.parent.data(), 5, 3, 0, 0, 1, 0, &f.cells, nullptr); }},
    // A picture without cells needs no parent array: nothing but the start is in it.
    {"tree_path: null parent, width 0", GRIDSEEK_NOT_FOUND,
     [](Fixture& f) { return gridseek_tree_path(f.searcher.get(), nullptr, 0, 3, 0, 0, 1, 0, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"tree_path: null parent, negative height", GRIDSEEK_NOT_FOUND,
     [](Fixture& f) { return gridseek_tree_path(f.searcher.get(), nullptr, 5, -3, 0, 0, 1, 0, &f.cells, &f.count); },
     Call::cellsAndCount},

    // Lists of paths.
    {"paths_get: null paths", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_paths_get(nullptr, 0, &f.cells, &f.count); }, Call::cellsAndCount},
    {"paths_get: index 0 of an empty list", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_paths_get(f.paths.get(), 0, &f.cells, &f.count); }, Call::cellsAndCount},
    {"paths_get: index SIZE_MAX", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_paths_get(f.paths.get(), SIZE_MAX, &f.cells, &f.count); },
     Call::cellsAndCount},
    {"find_paths: null searcher", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_paths(nullptr, f.map.get(), 0, 0, f.goals, 2, 0, f.paths.get()); }},
    {"find_paths: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_paths(f.searcher.get(), nullptr, 0, 0, f.goals, 2, 0, f.paths.get()); }},
    {"find_paths: null paths", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, f.goals, 2, 0, nullptr); }},
    {"find_paths: null goals with a count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, nullptr, 1, 0, f.paths.get()); }},
    {"find_paths: a goal count whose size wraps", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // (SIZE_MAX / 2 + 1) × 2 wraps to 0 with a 64-bit size_t, so a naive size check would see
       // no goals at all.
       return gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, f.goals, SIZE_MAX / 2 + 1, 0, f.paths.get());
     }},
    {"find_paths: NEAREST is refused", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       return gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, f.goals, 2, GRIDSEEK_NEAREST, f.paths.get());
     }},
    {"find_paths: unknown flag 2", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, f.goals, 2, 2u, f.paths.get()); }},
    {"find_paths: null goals, no goal", GRIDSEEK_OK,
     [](Fixture& f) { return gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, nullptr, 0, 0, f.paths.get()); }},
    {"find_many: null searchers", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(nullptr, 1, f.map.get(), f.pairs, 1, 0, f.paths.get()); }},
    {"find_many: no searcher", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 0, f.map.get(), f.pairs, 1, 0, f.paths.get()); }},
    {"find_many: a null searcher in the list", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 2, f.map.get(), f.pairs, 1, 0, f.paths.get()); }},
    {"find_many: one searcher twice", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // The same searcher passed twice is refused even though neither entry is null.
       gridseek_searcher* twice[2] = {f.searcher.get(), f.searcher.get()};
       return gridseek_find_many(twice, 2, f.map.get(), f.pairs, 1, 0, f.paths.get());
     }},
    {"find_many: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 1, nullptr, f.pairs, 1, 0, f.paths.get()); }},
    {"find_many: null paths", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 1, f.map.get(), f.pairs, 1, 0, nullptr); }},
    {"find_many: null pairs with a count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 1, f.map.get(), nullptr, 1, 0, f.paths.get()); }},
    {"find_many: a pair count whose size wraps", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 1, f.map.get(), f.pairs, SIZE_MAX / 4 + 1, 0, f.paths.get()); }},
    {"find_many: unknown flag 2", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_find_many(f.handles, 1, f.map.get(), f.pairs, 1, 2u, f.paths.get()); }},
    {"find_many: null pairs, no pair", GRIDSEEK_OK,
     [](Fixture& f) { return gridseek_find_many(f.handles, 1, f.map.get(), nullptr, 0, 0, f.paths.get()); }},

    // Waypoints.
    {"waypoints: null map", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       std::int32_t out[4];
       return gridseek_waypoints(nullptr, f.pairs, 2, out, &f.count);
     }},
    {"waypoints: null out count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       std::int32_t out[4];
       return gridseek_waypoints(f.map.get(), f.pairs, 1, out, nullptr);
     }},
    {"waypoints: null cells with a count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       std::int32_t out[4];
       return gridseek_waypoints(f.map.get(), nullptr, 1, out, &f.count);
     }},
    {"waypoints: null out with a count", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) { return gridseek_waypoints(f.map.get(), f.pairs, 1, nullptr, &f.count); }},
    {"waypoints: a count whose size wraps", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       std::int32_t out[4];
       // (SIZE_MAX / 2 + 1) × 2 wraps to 0, as in the find_paths case, so the count must be
       // checked before the size is formed.
       return gridseek_waypoints(f.map.get(), f.pairs, SIZE_MAX / 2 + 1, out, &f.count);
     }},
    {"waypoints: cells that are not neighbours", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // (1, 0) and (3, 0) are two columns apart, so the path breaks between its second and third
       // cells.
       const std::int32_t jump[6] = {0, 0, 1, 0, 3, 0};
       std::int32_t out[6];
       return gridseek_waypoints(f.map.get(), jump, 3, out, &f.count);
     }},
    {"waypoints: one cell twice that is not a start-twice path", GRIDSEEK_INVALID_ARGUMENT,
     [](Fixture& f) {
       // A repeated cell is accepted only as the whole two-cell start-twice path that the searches
       // return for start equal to goal. Here a third cell follows.
       const std::int32_t stay[6] = {0, 0, 0, 0, 1, 0};
       std::int32_t out[6];
       return gridseek_waypoints(f.map.get(), stay, 3, out, &f.count);
     }},
    {"waypoints: the empty path", GRIDSEEK_OK,
     [](Fixture& f) { return gridseek_waypoints(f.map.get(), nullptr, 0, nullptr, &f.count); }},
};

// googletest prints a parameter with this, so a failing case shows its text.
void PrintTo(const Call& call, std::ostream* out) { *out << call.what; }

class SearchLibraryArguments : public testing::TestWithParam<Call> {};

// Each case gets a fresh Fixture, and every output is preset to a garbage value. A call that must
// clear an output is caught if it leaves the garbage in place.
TEST_P(SearchLibraryArguments, AreRefusedWithAStatusAndClearedOutputs) {
  const Call& call = GetParam();
  Fixture f;
  f.cells = kGarbageCells;
  f.count = kGarbageCount;
  f.opened = kGarbageMap;
  f.reached = kGarbageCount;
  // On failure, prints the text of the status that was expected.
  EXPECT_EQ(call.call(f), call.expected) << gridseek_status_text(call.expected);
  switch (call.clears) {
    case Call::nothing: break;
    case Call::cellsAndCount:
      EXPECT_EQ(f.cells, nullptr);
      EXPECT_EQ(f.count, 0u);
      break;
    case Call::openedMap: EXPECT_EQ(f.opened, nullptr); break;
    case Call::reachedCount: EXPECT_EQ(f.reached, 0u); break;
  }
  // Whatever was refused, the fixture's map, searcher and list still work.
  const auto [status, path] = f.searcher.FindPath(f.map, 0, 0, 4, 2);
  EXPECT_EQ(status, GRIDSEEK_OK);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), std::make_pair(4, 2));
}

// NameOf turns each Call into the instance's test name.
INSTANTIATE_TEST_SUITE_P(Calls, SearchLibraryArguments, testing::ValuesIn(kCalls), testcase::NameOf<Call>);

// Functions without a status take null handles quietly.
TEST(SearchLibraryArguments, NullHandlesAreIgnoredOrGiveEmptyAnswers) {
  // Freeing or closing a null handle must be a no-op.
  gridseek_map_close(nullptr);
  gridseek_searcher_free(nullptr);
  gridseek_paths_free(nullptr);

  std::int32_t width = 5, height = 5;
  std::uint32_t bits = 5;
  // With a null map, every output that is given is set to 0. A null output is simply skipped, as
  // the next call shows.
  gridseek_map_size(nullptr, &width, &height, &bits);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(bits, 0u);
  gridseek_map_size(nullptr, nullptr, nullptr, nullptr);

  std::size_t size = 5;
  // A null map gives no bytes and a size of 0. The size pointer may be null too.
  EXPECT_EQ(gridseek_map_bytes(nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(gridseek_map_bytes(nullptr, nullptr), nullptr);

  EXPECT_EQ(gridseek_paths_count(nullptr), 0u);
  EXPECT_EQ(gridseek_paths_cells(nullptr), nullptr);
  EXPECT_EQ(gridseek_paths_offsets(nullptr), nullptr);
}

// Each output pointer of the map's size may be null on its own.
TEST(SearchLibraryArguments, MapSizeFillsWhateverItIsGiven) {
  // A 6x4 16-bit image. Its size and bit depth must come back unchanged.
  const Bytes file = testbmp::Write(testbmp::Image(6, 4, 16));
  testsearch::Map map(file);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  std::int32_t width = 0, height = 0;
  std::uint32_t bits = 0;
  gridseek_map_size(map.get(), &width, nullptr, nullptr);
  gridseek_map_size(map.get(), nullptr, &height, nullptr);
  gridseek_map_size(map.get(), nullptr, nullptr, &bits);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 4);
  EXPECT_EQ(bits, 16u);
  std::size_t size = 0;
  // The bytes come back even when no size is asked for.
  EXPECT_NE(gridseek_map_bytes(map.get(), nullptr), nullptr);
  gridseek_map_bytes(map.get(), &size);
  // The map reports exactly the file's size.
  EXPECT_EQ(size, file.size());
}

// A list refused by find_paths or find_many holds no answer of an earlier
// query: "else a failure and the list is empty".
//
// Disabled: both functions return GRIDSEEK_INVALID_ARGUMENT before they touch
// the list, which keeps the previous query's answers (reported to the lead).
TEST(SearchLibraryArguments, RefusedListQueriesLeaveTheListEmpty) {
  Fixture f;
  // An ASSERT inside the lambda returns from fill only. A failed fill therefore does not end the
  // test.
  const auto fill = [&] {
    ASSERT_EQ(gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, f.goals, 2, 0, f.paths.get()), GRIDSEEK_OK);
    ASSERT_EQ(gridseek_paths_count(f.paths.get()), 2u);
  };
  fill();
  // NEAREST is refused by find_paths, as in kCalls. The list filled just before must then read as
  // empty.
  EXPECT_EQ(gridseek_find_paths(f.searcher.get(), f.map.get(), 0, 0, f.goals, 2, GRIDSEEK_NEAREST, f.paths.get()),
            GRIDSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(gridseek_paths_count(f.paths.get()), 0u);
  fill();
  // Zero searchers is refused. The list from the second fill must read as empty as well.
  EXPECT_EQ(gridseek_find_many(f.handles, 0, f.map.get(), f.pairs, 1, 0, f.paths.get()), GRIDSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(gridseek_paths_count(f.paths.get()), 0u);
}

}  // namespace
