// gridseek_map_open_read through the C interface: which options it takes
// (tolerance 0..127, key tolerance 0..255, kinds floor and ore, clearance
// 0..65535) and a few exact classifications of pixels into floor, ore and
// wall. The rules themselves are compared with a literal model on random
// maps in picture_reading_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gridseek_search.h"
#include "support/bmp_writer.h"
#include "support/case_name.h"
#include "support/search_library.h"

namespace {

using testbmp::Bytes;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kWall = 0x808080;
constexpr std::uint32_t kRed = 0x0000FF;

struct Key {
  std::uint32_t colour, tolerance, kind;
};

// Opens `file` read with the options; the map (null when refused) and status.
struct ReadMap {
  ReadMap(const Bytes& file, const std::vector<Key>& keys, std::int32_t tolerance, std::int32_t clearance) {
    std::vector<std::uint32_t> flat;
    for (const Key& k : keys) flat.insert(flat.end(), {k.colour, k.tolerance, k.kind});
    map = reinterpret_cast<gridseek_map*>(std::uintptr_t{0x40});
    status = gridseek_map_open_read(file.data(), file.size(), flat.empty() ? nullptr : flat.data(), keys.size(),
                                    tolerance, clearance, &map);
  }
  ~ReadMap() {
    if (status == GRIDSEEK_OK) gridseek_map_close(map);
  }
  ReadMap(const ReadMap&) = delete;
  ReadMap& operator=(const ReadMap&) = delete;

  // The map's cells as text: '.' floor, 'B' ore, '#' wall, '?' anything else.
  std::vector<std::string> Text() const {
    std::int32_t width = 0, height = 0;
    gridseek_map_size(map, &width, &height, nullptr);
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < height; ++y) {
      std::string row;
      for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t colour = 1;
        gridseek_map_get_pixel(map, x, y, &colour);
        row += colour == kWhite ? '.' : colour == 0 ? 'B' : colour == kWall ? '#' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  gridseek_map* map = nullptr;
  int status = GRIDSEEK_OK;
};

// ---- Options ----------------------------------------------------------------

struct OptionCase {
  const char* what;
  std::vector<Key> keys;
  std::int32_t tolerance;
  std::int32_t clearance;
  int expected;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.what; }

const OptionCase kOptions[] = {
    {"exact rule", {}, 0, 0, GRIDSEEK_OK},
    {"tolerance 127", {}, 127, 0, GRIDSEEK_OK},
    {"tolerance 128", {}, 128, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"tolerance -1", {}, -1, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"tolerance INT32_MIN", {}, INT32_MIN, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"tolerance INT32_MAX", {}, INT32_MAX, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"clearance 65535", {}, 0, 65535, GRIDSEEK_OK},
    {"clearance 65536", {}, 0, 65536, GRIDSEEK_INVALID_ARGUMENT},
    {"clearance -1", {}, 0, -1, GRIDSEEK_INVALID_ARGUMENT},
    {"clearance INT32_MIN", {}, 0, INT32_MIN, GRIDSEEK_INVALID_ARGUMENT},
    {"key tolerance 255", {{kRed, 255, GRIDSEEK_FLOOR}}, 0, 0, GRIDSEEK_OK},
    {"key tolerance 256", {{kRed, 256, GRIDSEEK_FLOOR}}, 0, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"key tolerance UINT32_MAX", {{kRed, UINT32_MAX, GRIDSEEK_ORE}}, 0, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"key kind ore", {{kRed, 0, GRIDSEEK_ORE}}, 0, 0, GRIDSEEK_OK},
    {"key kind 0", {{kRed, 0, 0}}, 0, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"key kind 3 (floor | ore)", {{kRed, 0, 3}}, 0, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"key kind UINT32_MAX", {{kRed, 0, UINT32_MAX}}, 0, 0, GRIDSEEK_INVALID_ARGUMENT},
    {"a bad key after good ones", {{kRed, 0, GRIDSEEK_ORE}, {kWhite, 9, GRIDSEEK_FLOOR}, {0, 0, 7}}, 0, 0,
     GRIDSEEK_INVALID_ARGUMENT},
    {"a key colour with bits 24-31 set", {{0xFF000000 | kRed, 0, GRIDSEEK_ORE}}, 0, 0, GRIDSEEK_OK},
    {"every option at its largest", {{kRed, 255, GRIDSEEK_ORE}}, 127, 65535, GRIDSEEK_OK},
};

class SearchLibraryOpenReadOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(SearchLibraryOpenReadOptions, AreTakenOrRefused) {
  const OptionCase& c = GetParam();
  const Bytes file = testbmp::Write(testbmp::FromText({"..R", ".B#"}));
  const ReadMap read(file, c.keys, c.tolerance, c.clearance);
  EXPECT_EQ(read.status, c.expected) << gridseek_status_text(read.status);
  EXPECT_EQ(read.map == nullptr, read.status != GRIDSEEK_OK);
}

INSTANTIATE_TEST_SUITE_P(Options, SearchLibraryOpenReadOptions, testing::ValuesIn(kOptions),
                         testcase::NameOf<OptionCase>);

// ---- Classifications ----------------------------------------------------------

// One row of colours, read under each rule.
const std::vector<std::uint32_t> kColours = {
    kWhite,    // 0
    0xFEFEFE,  // 1: one below white in every channel
    0x010101,  // 2: one above black
    0,         // 3: black
    kRed,      // 4
    0x909090,  // 5: 16 above the wall grey
    0x918080,  // 6: 17 above it in blue
    kWall,     // 7
    0x7F7F7F,  // 8: 127 from black
};

struct ClassCase {
  const char* what;
  std::vector<Key> keys;
  std::int32_t tolerance;
  const char* cells;  // one per colour above
};

void PrintTo(const ClassCase& c, std::ostream* out) { *out << c.what; }

const ClassCase kClasses[] = {
    {"exact rule", {}, 0, ".##B#####"},
    {"tolerance 1", {}, 1, "..BB#####"},
    {"tolerance 127", {}, 127, "..BB#...B"},
    {"red as ore", {{kRed, 0, GRIDSEEK_ORE}}, 0, ".##BB####"},
    {"the first matching key wins", {{kRed, 10, GRIDSEEK_FLOOR}, {kRed, 0, GRIDSEEK_ORE}}, 0, ".##B.####"},
    {"a key's tolerance holds in every channel", {{kWall, 16, GRIDSEEK_FLOOR}}, 0, ".##B#.#.."},
    {"keys before the tolerance", {{0x010101, 0, GRIDSEEK_FLOOR}}, 1, "...B#####"},
    {"black as floor", {{0, 0, GRIDSEEK_FLOOR}}, 0, ".##.#####"},
    {"key tolerance 255 takes every colour", {{kRed, 255, GRIDSEEK_ORE}}, 0, "BBBBBBBBB"},
};

class SearchLibraryOpenReadClasses : public testing::TestWithParam<ClassCase> {};

TEST_P(SearchLibraryOpenReadClasses, PixelsBecomeFloorOreOrWall) {
  const ClassCase& c = GetParam();
  testbmp::Image image(static_cast<std::int32_t>(kColours.size()), 1, 24);
  image.pixels = kColours;
  for (const std::uint16_t bits : {std::uint16_t{24}, std::uint16_t{32}}) {
    image.bitCount = bits;
    const ReadMap read(testbmp::Write(image), c.keys, c.tolerance, 0);
    ASSERT_EQ(read.status, GRIDSEEK_OK);
    EXPECT_EQ(read.Text(), std::vector<std::string>{c.cells}) << bits << " bits";
    std::uint32_t bitsOut = 0;
    gridseek_map_size(read.map, nullptr, nullptr, &bitsOut);
    EXPECT_EQ(bitsOut, 24u);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, SearchLibraryOpenReadClasses, testing::ValuesIn(kClasses),
                         testcase::NameOf<ClassCase>);

// A palette map is read by the colours its indices stand for.
TEST(SearchLibraryOpenRead, PaletteMapsAreReadByTheirColours) {
  testbmp::Image image(4, 1, 4);
  image.palette = {0xFEFEFE, 0x000001, kRed, 0x123456};
  image.pixels = {0, 1, 2, 3};
  const ReadMap read(testbmp::Write(image), {{0x123456, 0, GRIDSEEK_FLOOR}}, 1, 0);
  ASSERT_EQ(read.status, GRIDSEEK_OK);
  EXPECT_EQ(read.Text(), std::vector<std::string>{".B#."});
}

// The agent's square: ore in it makes ore, else a wall in it or the edge of
// the picture makes wall.
TEST(SearchLibraryOpenRead, ClearanceKeepsTheAgentsSquareOffWallsAndEdges) {
  const Bytes file = testbmp::Write(testbmp::FromText({
      ".........",
      ".........",
      "..B......",
      ".........",
      ".........",
      ".........",
      "......#..",
      ".........",
      ".........",
  }));
  const ReadMap one(file, {}, 0, 1);
  ASSERT_EQ(one.status, GRIDSEEK_OK);
  EXPECT_EQ(one.Text(), (std::vector<std::string>{
                            "#########",
                            "#BBB....#",
                            "#BBB....#",
                            "#BBB....#",
                            "#.......#",
                            "#....####",
                            "#....####",
                            "#....####",
                            "#########",
                        }));
  const ReadMap huge(file, {}, 0, 65535);
  ASSERT_EQ(huge.status, GRIDSEEK_OK);
  EXPECT_EQ(huge.Text(), std::vector<std::string>(9, "BBBBBBBBB")) << "every square holds the ore";
}

// Cells past a short pixel area read black: ore, unless a key makes black
// something else.
TEST(SearchLibraryOpenRead, CellsTheFileDoesNotHoldReadBlack) {
  Bytes file = testbmp::Write(testbmp::Image(4, 3, 24, kWhite));
  file.resize(54 + 12 + 6);  // the bottom row and two pixels of the middle one
  testbmp::PutU32(file, testbmp::field::bfSize, 0);
  const ReadMap exact(file, {}, 0, 0);
  ASSERT_EQ(exact.status, GRIDSEEK_OK);
  EXPECT_EQ(exact.Text(), (std::vector<std::string>{"BBBB", "..BB", "...."}));
  const ReadMap blackFloor(file, {{0, 0, GRIDSEEK_FLOOR}}, 0, 0);
  ASSERT_EQ(blackFloor.status, GRIDSEEK_OK);
  EXPECT_EQ(blackFloor.Text(), (std::vector<std::string>{"....", "....", "...."}));
}

// The read map is an ordinary map of its own: its cells change in place and
// the searches walk it.
TEST(SearchLibraryOpenRead, TheReadMapIsSearchedAndChangedLikeAnyOther) {
  const Bytes file = testbmp::Write(testbmp::FromText({"..R..", "..R..", "..R.."}));
  const ReadMap read(file, {{kRed, 0, GRIDSEEK_ORE}}, 0, 0);
  ASSERT_EQ(read.status, GRIDSEEK_OK);
  std::size_t size = 0;
  EXPECT_NE(gridseek_map_bytes(read.map, &size), file.data());
  testsearch::Searcher searcher;
  std::int32_t hit[3] = {};
  ASSERT_EQ(gridseek_find_ore(searcher.get(), read.map, 0, 1, hit), GRIDSEEK_OK);
  EXPECT_EQ(std::vector<std::int32_t>(hit, hit + 3), (std::vector<std::int32_t>{0, 1, 1})) << "the edge reads black";
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  EXPECT_EQ(gridseek_find_path(searcher.get(), read.map, 0, 0, 4, 0, 0, &cells, &count), GRIDSEEK_NOT_FOUND);
  ASSERT_EQ(gridseek_map_set_pixel(read.map, 2, 0, kWhite), GRIDSEEK_OK);
  EXPECT_EQ(gridseek_find_path(searcher.get(), read.map, 0, 0, 4, 0, 0, &cells, &count), GRIDSEEK_OK);
  EXPECT_EQ(count, 5u);
}

}  // namespace
