// Reading and writing cells of a map: what a write stores at every depth and
// reads back as, which bytes it touches (its pixel's, nothing else), and the
// writes that are refused: outside the map, a colour the palette cannot
// store, a pixel whose bytes are also the headers or the colour table.
#include <gtest/gtest.h>

#include <climits>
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

using testbmp::Bytes;
using testbmp::GetU32;
using testbmp::PutU32;
namespace field = testbmp::field;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kRed = 0x0000FF;

// 9 columns, so that a 1-bit row spans two bytes and a 4-bit row ends on a
// high nibble; 3 rows.
constexpr std::int32_t kWidth = 9;
constexpr std::int32_t kHeight = 3;

std::vector<std::uint32_t> Palette(std::uint16_t bits) {
  if (bits == 1) return {0x000000, kWhite};
  std::vector<std::uint32_t> palette = {0x000000, kWhite, kGrey, kRed};
  for (std::uint32_t i = 4; i < (1u << bits); ++i) palette.push_back(0x010000u * (i % 7 + 1) + 0x000100u * (i % 5) + 0x20);
  return palette;
}

testbmp::Image ImageAt(std::uint16_t bits, bool core = false) {
  testbmp::Image image(kWidth, kHeight, bits, bits <= 8 ? 1u : bits == 16 ? 0x7FFFu : kWhite);
  if (bits <= 8) image.palette = Palette(bits);
  image.coreHeader = core;
  image.fourthByte = 0xA5;
  return image;
}

struct Write {
  std::uint32_t colour;
  std::uint32_t readsAs;
};

struct DepthCase {
  const char* what;
  std::uint16_t bits;
  bool core;
  std::vector<Write> writes;
};

void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.what; }

const DepthCase kDepths[] = {
    {"1 bit", 1, false, {{kWhite, kWhite}, {0, 0}, {0xFEFEFE, kWhite}, {kRed, 0}, {kGrey, kWhite}, {0x7F7F7F, 0}}},
    {"4 bits", 4, false, {{kWhite, kWhite}, {0, 0}, {kRed, kRed}, {0x0000F0, kRed}, {0x818181, kGrey}, {0xFF000000 | kWhite, kWhite}}},
    {"8 bits", 8, false, {{kWhite, kWhite}, {0, 0}, {kRed, kRed}, {0x7F8081, kGrey}, {0xFEFFFF, kWhite}}},
    {"4 bits, 12-byte header", 4, true, {{kWhite, kWhite}, {0, 0}, {kRed, kRed}, {0x7F8081, kGrey}}},
    // Five bits a channel, read back as multiples of 8: no write reads white.
    {"16 bits", 16, false, {{kWhite, 0xF8F8F8}, {0, 0}, {0x123456, 0x103050}, {0x070707, 0}, {0xFF000000, 0}}},
    {"24 bits", 24, false, {{kWhite, kWhite}, {0, 0}, {0x123456, 0x123456}, {0xFF123456, 0x123456}, {kRed, kRed}}},
    {"24 bits, 12-byte header", 24, true, {{kWhite, kWhite}, {0x010203, 0x010203}}},
    {"32 bits", 32, false, {{kWhite, kWhite}, {0, 0}, {0x123456, 0x123456}, {0xFF123456, 0x123456}}},
};

// Where pixel (x, y) lies in the file and which bits of its bytes are its own.
struct PixelBytes {
  std::size_t first = 0;
  std::size_t count = 0;
  std::uint8_t mask = 0xFF;  // of the first byte, for 1 and 4 bits
};

PixelBytes Locate(const testbmp::Image& image, std::size_t pixelOffset, std::int32_t x, std::int32_t y) {
  const std::size_t row = testbmp::RowSize(image.width, image.bitCount) * static_cast<std::size_t>(image.height - 1 - y);
  const auto ux = static_cast<std::size_t>(x);
  PixelBytes p;
  p.first = pixelOffset + row + ux * image.bitCount / 8;
  p.count = image.bitCount < 8 ? 1 : image.bitCount / 8u;
  if (image.bitCount == 1) p.mask = static_cast<std::uint8_t>(0x80u >> (ux % 8));
  if (image.bitCount == 4) p.mask = ux % 2 == 0 ? 0xF0 : 0x0F;
  if (image.bitCount == 32) p.count = 3;  // the fourth byte is never written
  return p;
}

class SearchLibraryPixelDepth : public testing::TestWithParam<DepthCase> {};

// Every write to every cell reads back as the table says and changes the
// bits of that pixel alone.
TEST_P(SearchLibraryPixelDepth, WritesStoreWhatReadsBackAndTouchOnlyTheirPixel) {
  const DepthCase& c = GetParam();
  const testbmp::Image image = ImageAt(c.bits, c.core);
  const Bytes file = testbmp::Write(image);
  const std::size_t pixelOffset = testbmp::PixelOffset(image);
  testsearch::Map map(file);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      for (const Write& w : c.writes) {
        SCOPED_TRACE(testing::Message() << "(" << x << "," << y << ") colour " << std::hex << w.colour);
        const Bytes before = map.CurrentBytes();
        ASSERT_EQ(gridseek_map_set_pixel(map.get(), x, y, w.colour), GRIDSEEK_OK);
        std::uint32_t colour = 1;
        ASSERT_EQ(gridseek_map_get_pixel(map.get(), x, y, &colour), GRIDSEEK_OK);
        EXPECT_EQ(colour, w.readsAs);
        const Bytes after = map.CurrentBytes();
        ASSERT_EQ(after.size(), before.size());
        const PixelBytes own = Locate(image, pixelOffset, x, y);
        for (std::size_t i = 0; i < after.size(); ++i) {
          const bool inPixel = i >= own.first && i < own.first + own.count;
          const std::uint8_t changed = static_cast<std::uint8_t>(after[i] ^ before[i]);
          const std::uint8_t allowed = !inPixel ? 0 : i == own.first ? own.mask : 0xFF;
          ASSERT_EQ(changed & ~allowed, 0) << "byte " << i << " changed, pixel at " << own.first;
        }
      }
    }
  }
  if (c.bits == 32) {
    const Bytes bytes = map.CurrentBytes();
    for (std::size_t at = pixelOffset + 3; at < bytes.size(); at += 4) ASSERT_EQ(bytes[at], 0xA5) << at;
  }
}

// Positions the map does not hold: refused, nothing written, black read.
TEST_P(SearchLibraryPixelDepth, PositionsOutsideTheMapAreRefused) {
  const DepthCase& c = GetParam();
  const Bytes file = testbmp::Write(ImageAt(c.bits, c.core));
  testsearch::Map map(file);
  const std::pair<std::int32_t, std::int32_t> outside[] = {
      {-1, 0}, {0, -1}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}, {INT32_MIN, 0}, {0, INT32_MIN},
      {INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {kWidth + 7, 1}};
  for (const auto& [x, y] : outside) {
    std::uint32_t colour = 0x123456;
    EXPECT_EQ(gridseek_map_get_pixel(map.get(), x, y, &colour), GRIDSEEK_OUTSIDE_MAP) << x << "," << y;
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(gridseek_map_set_pixel(map.get(), x, y, 0), GRIDSEEK_OUTSIDE_MAP) << x << "," << y;
  }
  EXPECT_EQ(map.CurrentBytes(), file);
}

INSTANTIATE_TEST_SUITE_P(Depths, SearchLibraryPixelDepth, testing::ValuesIn(kDepths), testcase::NameOf<DepthCase>);

// A file whose pixel area ends inside a row: the rows it holds are written,
// the rest of the picture is outside the map.
TEST(SearchLibraryPixels, CellsPastAShortPixelAreaAreOutsideTheMap) {
  Bytes file = testbmp::Write(testbmp::Image(4, 3, 24, kWhite));
  // Keep the bottom row and the first two pixels of the middle one.
  file.resize(54 + 12 + 6);
  PutU32(file, field::bfSize, 0);
  testsearch::Map map(file);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      const bool held = y == 2 || (y == 1 && x < 2);
      std::uint32_t colour = 0;
      EXPECT_EQ(gridseek_map_get_pixel(map.get(), x, y, &colour), held ? GRIDSEEK_OK : GRIDSEEK_OUTSIDE_MAP);
      EXPECT_EQ(colour, held ? kWhite : 0u);
      EXPECT_EQ(gridseek_map_set_pixel(map.get(), x, y, kGrey), held ? GRIDSEEK_OK : GRIDSEEK_OUTSIDE_MAP);
    }
  }
}

// A palette whose nearest entry to the colour has an index the pixel cannot
// hold: the write is refused and nothing changes.
struct UnstorableCase {
  const char* what;
  std::uint16_t bits;
  std::vector<std::uint32_t> palette;
  std::uint32_t colour;
  int status;
};

void PrintTo(const UnstorableCase& c, std::ostream* out) { *out << c.what; }

const UnstorableCase kUnstorable[] = {
    {"1 bit, red third in a three-entry table", 1, {0, kWhite, kRed}, kRed, GRIDSEEK_NOT_STORABLE},
    {"1 bit, near red", 1, {0, kWhite, kRed}, 0x1010F0, GRIDSEEK_NOT_STORABLE},
    {"1 bit, white is storable", 1, {0, kWhite, kRed}, kWhite, GRIDSEEK_OK},
    {"4 bits, red seventeenth", 4,
     {0, kWhite, kGrey, 0x101010, 0x202020, 0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x909090, 0xA0A0A0,
      0xB0B0B0, 0xC0C0C0, 0xD0D0D0, 0xE0E0E0, kRed},
     kRed, GRIDSEEK_NOT_STORABLE},
    {"4 bits, grey sixteenth", 4,
     {0, kWhite, kGrey, 0x101010, 0x202020, 0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x909090, 0xA0A0A0,
      0xB0B0B0, 0xC0C0C0, 0xD0D0D0, 0xE0E0E0, kRed},
     0xE1E1E1, GRIDSEEK_OK},
};

class SearchLibraryUnstorable : public testing::TestWithParam<UnstorableCase> {};

TEST_P(SearchLibraryUnstorable, AColourThePaletteCannotStoreIsRefused) {
  const UnstorableCase& c = GetParam();
  testbmp::Image image(kWidth, kHeight, c.bits, 1);
  image.palette = c.palette;
  const Bytes file = testbmp::Write(image);
  testsearch::Map map(file);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  for (std::int32_t x = 0; x < kWidth; ++x) {
    EXPECT_EQ(gridseek_map_set_pixel(map.get(), x, 1, c.colour), c.status) << x;
  }
  if (c.status != GRIDSEEK_OK) {
    EXPECT_EQ(map.CurrentBytes(), file);
  }
}

INSTANTIATE_TEST_SUITE_P(Palettes, SearchLibraryUnstorable, testing::ValuesIn(kUnstorable),
                         testcase::NameOf<UnstorableCase>);

// bfOffBits that points into the headers or the colour table: the pixels
// whose first byte lies before the table's end are refused, with the headers
// left as they are; every later pixel is written.
struct OverlapCase {
  const char* what;
  std::uint16_t bits;
  std::uint32_t pixelOffset;
};

void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.what; }

const OverlapCase kOverlaps[] = {
    {"24 bits, pixels from the info header's middle", 24, 34},
    {"24 bits, pixels from the file header", 24, 0},
    {"24 bits, pixels from byte 53", 24, 53},
    {"8 bits, pixels from the colour table's middle", 8, 54 + 8},
    {"8 bits, pixels from the table's last byte", 8, 54 + 15},
    {"4 bits, pixels from the info header", 4, 40},
    {"1 bit, pixels from the table", 1, 56},
    {"32 bits, pixels from byte 2", 32, 2},
};

class SearchLibraryPixelsInHeaders : public testing::TestWithParam<OverlapCase> {};

TEST_P(SearchLibraryPixelsInHeaders, ArePastTheMapForWrites) {
  const OverlapCase& c = GetParam();
  testbmp::Image image(6, 8, c.bits, c.bits <= 8 ? 1u : kWhite);
  if (c.bits <= 8) image.palette = c.bits == 1 ? Palette(1) : std::vector<std::uint32_t>{0, kWhite, kGrey, kRed};
  Bytes file = testbmp::Write(image);
  const std::size_t tableEnd = testbmp::PixelOffset(image);
  PutU32(file, field::bfOffBits, c.pixelOffset);
  testsearch::Map map(file);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  std::int32_t width = 0, height = 0;
  gridseek_map_size(map.get(), &width, &height, nullptr);
  const Bytes headers(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(tableEnd));
  int refused = 0, written = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const PixelBytes at = Locate(image, c.pixelOffset, x, y);
      if (at.first + at.count > file.size()) continue;  // past the file: outside the map anyway
      const bool inHeaders = at.first < tableEnd;
      const int status = gridseek_map_set_pixel(map.get(), x, y, kGrey);
      EXPECT_EQ(status, inHeaders ? GRIDSEEK_OUTSIDE_MAP : GRIDSEEK_OK) << x << "," << y;
      (inHeaders ? refused : written) += 1;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(written, 0);
  const Bytes after = map.CurrentBytes();
  EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(tableEnd)), headers)
      << "a write changed the headers or the colour table";
  // The map is what it was: same size, same report.
  std::int32_t widthAfter = 0, heightAfter = 0;
  gridseek_map_size(map.get(), &widthAfter, &heightAfter, nullptr);
  EXPECT_EQ(std::make_pair(widthAfter, heightAfter), std::make_pair(width, height));
}

INSTANTIATE_TEST_SUITE_P(Offsets, SearchLibraryPixelsInHeaders, testing::ValuesIn(kOverlaps),
                         testcase::NameOf<OverlapCase>);

// A 24-bit map carries a colour table (biClrUsed 10) that none of its pixels
// index: pixels over that table are written, only those over the headers are
// refused.
TEST(SearchLibraryPixelsInHeaders, AnUnusedColourTableIsNoHeader) {
  testbmp::Image image(6, 8, 24, kWhite);
  Bytes file = testbmp::Write(image);
  PutU32(file, field::biClrUsed, 10);
  file.insert(file.begin() + 54, 40, 0);  // the table, before the pixels
  PutU32(file, field::bfSize, static_cast<std::uint32_t>(file.size()));
  PutU32(file, field::bfOffBits, 54);     // the pixels start over the table
  testsearch::Map map(file);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  // Pixel (0, 7), the bottom row's first, lies at 54: over the table alone.
  EXPECT_EQ(gridseek_map_set_pixel(map.get(), 0, 7, kGrey), GRIDSEEK_OK);
  std::uint32_t colour = 0;
  ASSERT_EQ(gridseek_map_get_pixel(map.get(), 0, 7, &colour), GRIDSEEK_OK);
  EXPECT_EQ(colour, kGrey);
}

// The next query sees a change at once, also on a searcher that is warm from
// the same map.
TEST(SearchLibraryPixels, TheNextQuerySeesTheChange) {
  const Bytes file = testbmp::Write(testbmp::FromText({
      "#######",
      "#.....#",
      "#.###.#",
      "#.#B#.#",
      "#.###.#",
      "#.....#",
      "#######",
  }));
  testsearch::Map map(file);
  testsearch::Searcher searcher;
  using testsearch::Cells;
  std::int32_t hit[3] = {};
  ASSERT_EQ(gridseek_find_ore(searcher.get(), map.get(), 1, 1, hit), GRIDSEEK_NOT_FOUND);
  ASSERT_EQ(searcher.FindPath(map, 1, 1, 3, 3).first, GRIDSEEK_NOT_FOUND);
  // Open the pocket's roof: the ore lies below (3, 2).
  ASSERT_EQ(gridseek_map_set_pixel(map.get(), 3, 2, kWhite), GRIDSEEK_OK);
  EXPECT_EQ(gridseek_find_ore(searcher.get(), map.get(), 1, 1, hit), GRIDSEEK_OK);
  EXPECT_EQ(std::vector<std::int32_t>(hit, hit + 3), (std::vector<std::int32_t>{3, 2, 2}));
  EXPECT_EQ(searcher.FindPath(map, 1, 1, 3, 3).first, GRIDSEEK_NOT_FOUND) << "ore is never walked on";
  // Turn the ore into floor: now it is a goal.
  ASSERT_EQ(gridseek_map_set_pixel(map.get(), 3, 3, kWhite), GRIDSEEK_OK);
  const auto [status, cells] = searcher.FindPath(map, 1, 1, 3, 3);
  EXPECT_EQ(status, GRIDSEEK_OK);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.back(), std::make_pair(3, 3));
  // And wall the start in.
  for (const auto& [x, y] : Cells{{2, 1}, {1, 2}}) ASSERT_EQ(gridseek_map_set_pixel(map.get(), x, y, kGrey), GRIDSEEK_OK);
  EXPECT_EQ(searcher.FindPath(map, 1, 1, 3, 3).first, GRIDSEEK_NOT_FOUND);
  EXPECT_EQ(searcher.FindPath(map, 1, 1, 3, 3, GRIDSEEK_NEAREST),
            std::make_pair(GRIDSEEK_NEAREST_ONLY, Cells{{1, 1}, {1, 1}}));
}

}  // namespace
