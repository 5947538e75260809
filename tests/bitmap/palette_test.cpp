// Writes to palette images: the nearest table entry by squared distance,
// ties, indices the depth cannot hold, and indices beyond the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_files.h"

namespace bitmaptest {
namespace {

// An 8-bit image of one row whose table is `table` (biClrUsed its size).
Bytes EightBitWithTable(const std::vector<Colour>& table, std::int32_t width = 4) {
  // One row of `width` 8-bit pixels; each table entry is written as a palette entry, and biClrUsed
  // comes out as the table size.
  testbmp::Image image(width, 1, 8);
  image.palette = table;
  // The length asked for covers the 54 header bytes, four bytes per table entry and one 4-byte
  // row, which is enough for widths up to 4 at 8 bits.
  return Padded(testbmp::Write(image), 54 + 4 * table.size() + 4);
}

// The index that a write of `colour` stores into an 8-bit image with `table`.
int StoredIndex(const std::vector<Colour>& table, Colour colour) {
  位图 map;
  // The failure results are -2 for a refused load and -1 for a refused write; they lie outside
  // 0..255, so a failure shows up as a mismatch against any expected index.
  if (!map.载入数据(View(EightBitWithTable(table)))) return -2;
  if (!map.WritePixel(0, 0, colour)) return -1;
  // The image has one row at 8 bits, so byte 0 of the pixel area is the whole of pixel (0, 0),
  // which is the stored index.
  return map.PixelArea()[0];
}

}  // namespace

// Colours are 0x00BBGGRR, so 0x0000FF is pure red. For red 0x80, the distance to red is 127² =
// 16129 and the distance to black is 128² = 16384, so red wins; red 0x7F reverses the two. For
// Rgb(10,190,20), entry 1 scores 100+100+400 = 600, while the other two score 68600 and 72600.
TEST(BitmapPalette, WriteStoresTheNearestEntryBySquaredDistance) {
  struct Case {
    std::string name;
    std::vector<Colour> table;
    Colour colour;
    int index;
  };
  const std::vector<Case> cases = {
      {"red 128 is nearer red than black", {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF}, 0x000080, 1},
      {"red 127 is nearer black than red", {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF}, 0x00007F, 0},
      {"grey 0x808080 is nearer white", {0x000000, 0xFFFFFF}, 0x808080, 1},
      {"grey 0x7F7F7F is nearer black", {0x000000, 0xFFFFFF}, 0x7F7F7F, 0},
      // Squared: (10,10,0) is 200 from black, (0,0,16) is 256; a sum of
      // differences would pick the second (20 against 16).
      {"squared, not summed", {Rgb(0, 0, 16), Rgb(10, 10, 0)}, 0x000000, 1},
      // Squared: (12,0,0) is 144, (9,9,9) is 243; the largest difference
      // would pick the second (12 against 9).
      {"squared, not the largest channel", {Rgb(9, 9, 9), Rgb(12, 0, 0)}, 0x000000, 1},
      {"all three channels count", {Rgb(0, 0, 200), Rgb(0, 200, 0), Rgb(200, 0, 0)}, Rgb(10, 190, 20), 1},
      {"pure red in a black-and-white table is black", {0x000000, 0xFFFFFF}, 0x0000FF, 0},
      {"pure red in a white-and-black table is black", {0xFFFFFF, 0x000000}, 0x0000FF, 1},
  };
  // SCOPED_TRACE adds the case name to any failure inside this iteration, so a failed expectation
  // names its table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoredIndex(c.table, c.colour), c.index);
  }
}

// In the third case every entry is 25 from black, so index 0 wins. In "later of two equal
// entries", 0x123450 is 36 from both copies of 0x123456, and the earlier copy, index 1, is kept. A
// duplicated exact match also resolves to its first position.
TEST(BitmapPalette, TiesGoToTheLowestIndex) {
  struct Case {
    std::string name;
    std::vector<Colour> table;
    Colour colour;
    int index;
  };
  const std::vector<Case> cases = {
      {"equidistant red levels", {Rgb(0x10, 0, 0), Rgb(0x30, 0, 0)}, Rgb(0x20, 0, 0), 0},
      {"equidistant red levels, reversed", {Rgb(0x30, 0, 0), Rgb(0x10, 0, 0)}, Rgb(0x20, 0, 0), 0},
      {"equidistant on different channels", {Rgb(0, 5, 0), Rgb(0, 0, 5), Rgb(5, 0, 0)}, 0x000000, 0},
      {"later of two equal entries loses", {0x808080, 0x123456, 0x123456}, 0x123450, 1},
      {"duplicate exact entries", {0x000000, 0x00FF00, 0xFFFFFF, 0x00FF00}, 0x00FF00, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoredIndex(c.table, c.colour), c.index);
  }
}

// Every entry is distinct, so a written colour is at distance 0 only from its own entry. Each
// write must therefore store exactly i and read back that entry.
TEST(BitmapPalette, AnEntryEqualToTheColourIsAlwaysChosen) {
  const std::vector<Colour> table = DistinctTable(256);
  位图 map;
  ASSERT_TRUE(Load(map, EightBitWithTable(table, 1)));
  for (std::size_t i = 0; i < 256; ++i) {
    ASSERT_TRUE(map.WritePixel(0, 0, table[i]));
    ASSERT_EQ(std::size_t{map.PixelArea()[0]}, i);
    ASSERT_EQ(map.ReadPixel(0, 0), table[i]);
  }
}

// Setting any of the top eight bits must not change the chosen index. This holds for exact matches
// and also for 0x123456 and 0x7F7F7F, which are not in the table and go through the nearest
// search.
TEST(BitmapPalette, BitsTwentyFourToThirtyOneOfTheColourAreIgnored) {
  const std::vector<Colour> table = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
  for (Colour c : {0x000000u, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu, 0x123456u, 0x7F7F7Fu}) {
    for (Colour high : {0x01000000u, 0x80000000u, 0xFF000000u}) {
      SCOPED_TRACE(c | high);
      EXPECT_EQ(StoredIndex(table, c | high), StoredIndex(table, c));
    }
  }
}

// A read answers with the table entry that was stored. 0xF0F0F0 is nearer white. Pure red (255) is
// 65025 from black and 130050 from white, so it stores black, and so does 0x101010.
TEST(BitmapPalette, ReadAfterAWriteAnswersTheEntryNotTheColourWritten) {
  testbmp::Image image(8, 1, 1);
  image.palette = {0x000000, 0xFFFFFF};
  位图 map;
  ASSERT_TRUE(Load(map, image));
  ASSERT_TRUE(map.WritePixel(0, 0, 0xF0F0F0));
  EXPECT_EQ(map.ReadPixel(0, 0), 0xFFFFFFu);
  ASSERT_TRUE(map.WritePixel(1, 0, 255));
  EXPECT_EQ(map.ReadPixel(1, 0), 0u);
  ASSERT_TRUE(map.WritePixel(2, 0, 0x101010));
  EXPECT_EQ(map.ReadPixel(2, 0), 0u);
}

// The ramp runs 0x00, 0x10, ..., 0xF0 on each channel, and its 16 entries take 64 bytes, so
// bfOffBits is 54 + 64. Every stored index must stay below 16 even though 8 bits could hold up to
// 255.
TEST(BitmapPalette, SixteenEntryTableOnAnEightBitImageStoresIndicesBelowSixteen) {
  std::vector<Colour> table;
  for (std::uint32_t i = 0; i < 16; ++i) table.push_back(Rgb(i * 16, i * 16, i * 16));
  testbmp::Image image(16, 1, 8);
  image.palette = table;
  const Bytes file = testbmp::Write(image);
  ASSERT_EQ(testbmp::GetU32(file, testbmp::field::biClrUsed), 16u);
  ASSERT_EQ(testbmp::GetU32(file, 10), 54u + 64u);
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.ColourCount(), 16u);
  const Colour colours[] = {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000, 0x808080, 0xF0F0F0, 0x7F7F7F, 0xEEEEEE};
  for (std::int32_t x = 0; x < 8; ++x) {
    ASSERT_TRUE(map.WritePixel(x, 0, colours[x]));
    EXPECT_LT(map.PixelArea()[x], 16);
  }
  // White is 15 from 0xF0 on each channel, so entry 15 is the nearest.
  EXPECT_EQ(map.PixelArea()[0], 15);  // white becomes the lightest grey
  EXPECT_EQ(map.ReadPixel(0, 0), 0xF0F0F0u);
  EXPECT_EQ(map.PixelArea()[1], 0);
}

// A 1-bit pixel can hold only indices 0 and 1, and a 4-bit pixel only 0..15. When the nearest
// entry lies beyond that, the write fails with kBadIndex and leaves the pixel bytes as they were.
TEST(BitmapPalette, NearestIndexThatDoesNotFitTheDepthFailsAndStoresNothing) {
  struct Case {
    std::string name;
    std::uint16_t bits;
    std::vector<Colour> table;
    Colour colour;
    bool stored;
  };
  std::vector<Colour> seventeen = DistinctTable(16);
  seventeen.push_back(0xABCDEF);
  const std::vector<Case> cases = {
      {"1 bit, entry 2", 1, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}, 0x0000FF, false},
      {"1 bit, entry 3", 1, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}, 0x00FF00, false},
      {"1 bit, near entry 2", 1, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}, 0x1010F0, false},
      {"1 bit, entry 0", 1, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}, 0x000000, true},
      {"1 bit, entry 1", 1, {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}, 0xFFFFFF, true},
      {"4 bits, entry 16", 4, seventeen, 0xABCDEF, false},
      {"4 bits, entry 15", 4, seventeen, seventeen[15], true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testbmp::Image image(8, 8, c.bits);
    image.palette = c.table;
    // Pixel (0, 0) starts at index 1, so after a refused write the check against `was` differs
    // from the later write of entry 0.
    image.at(0, 0) = 1;
    位图 map;
    ASSERT_TRUE(Load(map, Padded(testbmp::Write(image), 200)));
    ASSERT_EQ(map.ColourCount(), c.table.size());
    const Bytes before = Area(map);
    const Colour was = map.ReadPixel(0, 0);
    EXPECT_EQ(map.WritePixel(0, 0, c.colour), c.stored);
    EXPECT_EQ(Text(map), c.stored ? "" : kBadIndex);
    if (!c.stored) {
      EXPECT_EQ(Area(map), before);
      EXPECT_EQ(map.ReadPixel(0, 0), was);
      // The palette stays usable: a colour whose index fits is stored.
      EXPECT_TRUE(map.WritePixel(0, 0, c.table[0]));
      EXPECT_EQ(map.ReadPixel(0, 0), c.table[0]);
    }
  }
}

// Entry 10 is 15 from pure red on the red channel (225). The black entries are 255 away (65025),
// so index 10 is stored. The requested length of 1300 covers 54 + 1200 table bytes + one 4-byte
// row.
TEST(BitmapPalette, OnlyTheFirst256EntriesTakePart) {
  // biClrUsed 300 on an 8-bit image: entry 280 equals the colour written but
  // cannot be stored, so the nearest of entries 0..255 is.
  std::vector<Colour> table(300, 0x000000);
  table[10] = 0x0000F0;
  table[280] = 0x0000FF;
  testbmp::Image image(1, 1, 8);
  image.palette = table;
  位图 map;
  ASSERT_TRUE(Load(map, Padded(testbmp::Write(image), 1300)));
  ASSERT_EQ(map.ColourCount(), 300u);
  ASSERT_TRUE(map.WritePixel(0, 0, 0x0000FF));
  EXPECT_EQ(map.PixelArea()[0], 10);
  EXPECT_EQ(map.ReadPixel(0, 0), 0x0000F0u);
}

// A raw index at or above ColourCount reads as 0 and sets no error text. Pixel 1 keeps index 0,
// which is in the table and reads as white.
TEST(BitmapPalette, IndexNotBelowTheColourCountReadsAsZero) {
  struct Case {
    std::string name;
    std::uint16_t bits;
    std::size_t entries;
    std::uint32_t raw;
  };
  const Case cases[] = {
      {"1 bit, 1 entry, bit set", 1, 1, 1},  {"4 bits, 3 entries, nibble 3", 4, 3, 3},
      {"4 bits, 3 entries, nibble 15", 4, 3, 15}, {"8 bits, 2 entries, byte 2", 8, 2, 2},
      {"8 bits, 2 entries, byte 255", 8, 2, 255},  {"8 bits, 16 entries, byte 16", 8, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testbmp::Image image(2, 1, c.bits);
    image.palette.assign(c.entries, 0xFFFFFF);
    image.at(0, 0) = c.raw;
    位图 map;
    ASSERT_TRUE(Load(map, Padded(testbmp::Write(image), 64)));
    ASSERT_EQ(map.ColourCount(), c.entries);
    EXPECT_EQ(map.ReadPixel(0, 0), 0u);
    EXPECT_EQ(Text(map), "");
    EXPECT_EQ(map.ReadPixel(1, 0), 0xFFFFFFu);  // index 0, in the table
  }
}

// If entries from the earlier 256-entry table were still reachable, index 5 would read as white
// instead of 0.
TEST(BitmapPalette, IndexBeyondASmallTableReadsAsZeroAfterALargerTableWasLoaded) {
  // The same object first holds a full 256-entry white table; the next image's
  // two-entry table must not let index 5 reach the earlier entries.
  testbmp::Image large(1, 1, 8);
  large.palette.assign(256, 0xFFFFFF);
  testbmp::Image small(2, 1, 8);
  small.palette = {0x123456, 0x654321};
  small.at(0, 0) = 5;
  small.at(1, 0) = 1;
  位图 map;
  ASSERT_TRUE(Load(map, large));
  ASSERT_EQ(map.ReadPixel(0, 0), 0xFFFFFFu);
  ASSERT_TRUE(Load(map, small));
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);
  EXPECT_EQ(map.ReadPixel(1, 0), 0x654321u);
}

// In a 1-bit row the leftmost pixel is the top bit of byte 0. White is index 1 in the first table,
// giving 0x80. In the second table white is index 0, giving 0x00, and black is index 1, so setting
// x = 1 gives bit 6 (0x40).
TEST(BitmapPalette, EachLoadUsesItsOwnTable) {
  testbmp::Image first(8, 1, 1);
  first.palette = {0x000000, 0xFFFFFF};
  testbmp::Image second(8, 1, 1);
  second.palette = {0xFFFFFF, 0x000000};
  位图 map;
  ASSERT_TRUE(Load(map, first));
  ASSERT_TRUE(map.WritePixel(0, 0, 0xFFFFFF));
  EXPECT_EQ(map.PixelArea()[0], 0x80);
  ASSERT_TRUE(Load(map, second));
  ASSERT_TRUE(map.WritePixel(0, 0, 0xFFFFFF));
  EXPECT_EQ(map.PixelArea()[0], 0x00);
  ASSERT_TRUE(map.WritePixel(1, 0, 0x000000));
  EXPECT_EQ(map.PixelArea()[0], 0x40);
  EXPECT_EQ(map.ReadPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(map.ReadPixel(1, 0), 0u);
}

}  // namespace bitmaptest
