// Positions outside the picture, or in a pixel area that does not hold
// them, fail reads and writes like a position outside the picture, and
// nothing outside the area is touched.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "bitmap_files.h"

namespace bitmaptest {

// ---------------------------------------------------------------------------
// Bounds

TEST_P(BitmapPattern, PositionsOutsideThePictureFailReadsAndWrites) {
  const Bytes before = Area(map);
  const std::int32_t w = 5, h = 3;
  const std::pair<std::int32_t, std::int32_t> outside[] = {
      {w, 0},       {-1, 0},      {0, h},       {0, -1},      {w, h},       {-1, -1},     {w - 1, h},
      {w, h - 1},   {INT32_MIN, 0}, {0, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MAX, INT32_MAX},
      {INT32_MIN, INT32_MIN}, {w + 1000, 0}, {0, h + 1000}};
  for (auto [x, y] : outside) {
    SCOPED_TRACE("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    EXPECT_EQ(map.ReadPixel(x, y), 0u);
    EXPECT_EQ(Text(map), kOutOfBounds);
    EXPECT_FALSE(map.WritePixel(x, y, 0xFFFFFF));
    EXPECT_EQ(Text(map), kOutOfBounds);
    EXPECT_FALSE(map.WritePixel(x, y, 0));
    EXPECT_EQ(Text(map), kOutOfBounds);
  }
  EXPECT_EQ(Area(map), before);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
    EXPECT_EQ(map.ReadPixel(x, y), Expected(image, image.at(x, y)));
    EXPECT_EQ(Text(map), "");
  }
}

// Rows are stored bottom-up, so in a 3 x 2 picture the first stored row is y = 1 and its last
// pixel (2, 1) is the only one that sees bytes 60..62.
TEST(BitmapBounds, LastPixelOfTheFirstStoredRowIsTheBottomRight) {
  testbmp::Image image(3, 2, 24);
  Bytes file = testbmp::Write(image);
  // Row size 12; the first stored row (y = 1) starts at 54, its last pixel at 60.
  file[60] = 0x01;
  // Bytes 60, 61, 62 are blue, green and red; Rgb packs red into the low byte, so they read as
  // Rgb(0x03, 0x02, 0x01), i.e. 0x010203.
  file[61] = 0x02;
  file[62] = 0x03;
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.ReadPixel(2, 1), Rgb(0x03, 0x02, 0x01));
  // The other five pixels still read 0, which shows the three bytes belong to no other position.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    EXPECT_EQ(map.ReadPixel(x, y), 0u);
  }
}

TEST(BitmapBounds, ZeroWidthOrHeightLoadsAndEveryPositionFails) {
  for (const std::uint16_t bits : kDepths) {
    for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(w) + " x " + std::to_string(h));
      testbmp::Image image(w, h, bits);
      // Depths of 8 bits or fewer get a full table of 2^bits entries, e.g. 256 for 8 bits.
      if (bits <= 8) image.palette = DistinctTable(std::size_t{1} << bits);
      位图 map;
      // 1100 bytes leaves room for the colour-table check at every depth; 8 bits with a 40-byte
      // header needs 54 + 4 x 256 = 1078.
      ASSERT_TRUE(Load(map, Padded(testbmp::Write(image), 1100)));
      // The scan runs from -1 to 3 on both axes, so it includes (0, 0) and positions inside a 3 x
      // 3 picture; with a side of zero, every one of them must fail.
      for (std::int32_t y = -1; y <= 3; ++y) {
        for (std::int32_t x = -1; x <= 3; ++x) {
          EXPECT_EQ(map.ReadPixel(x, y), 0u);
          EXPECT_EQ(Text(map), kOutOfBounds);
          EXPECT_FALSE(map.WritePixel(x, y, 0));
          EXPECT_EQ(Text(map), kOutOfBounds);
        }
      }
    }
  }
}

TEST(BitmapBounds, NegativeHeightLoadsAndEveryPositionFails) {
  // Heights include INT32_MIN, which has no positive counterpart in 32 bits.
  for (std::int32_t height : {-1, -2, -3, INT32_MIN}) {
    SCOPED_TRACE(height);
    testbmp::Image image(3, 2, 24, 0xFFFFFF);
    // The negative height goes into the field as its two's-complement bit pattern, e.g. -1 becomes
    // 0xFFFFFFFF.
    const Bytes file = With32(testbmp::Write(image), testbmp::field::biHeight, static_cast<std::uint32_t>(height));
    位图 map;
    ASSERT_TRUE(Load(map, file));
    const Bytes before = Area(map);
    // y runs from -3 to 3, so it covers the rows a height of |height| would make valid as well as
    // negative rows.
    for (std::int32_t y = -3; y <= 3; ++y) {
      for (std::int32_t x = -1; x <= 3; ++x) {
        EXPECT_EQ(map.ReadPixel(x, y), 0u);
        EXPECT_EQ(Text(map), kOutOfBounds);
        EXPECT_FALSE(map.WritePixel(x, y, 0));
        EXPECT_EQ(Text(map), kOutOfBounds);
      }
    }
    // No failed write may have changed a byte of the loaded pixel area.
    EXPECT_EQ(Area(map), before);
  }
}

TEST(BitmapBounds, NegativeWidthLoadsAndEveryPositionFails) {
  testbmp::Image image(3, 2, 24, 0xFFFFFF);
  // -3 is stored as 0xFFFFFFFD.
  const Bytes file = With32(testbmp::Write(image), testbmp::field::biWidth, static_cast<std::uint32_t>(-3));
  位图 map;
  ASSERT_TRUE(Load(map, file));
  for (std::int32_t y = -1; y <= 2; ++y) {
    // x runs from -3 to 3, covering both the columns a width of 3 would allow and their negatives.
    for (std::int32_t x = -3; x <= 3; ++x) {
      EXPECT_EQ(map.ReadPixel(x, y), 0u);
      EXPECT_EQ(Text(map), kOutOfBounds);
      EXPECT_FALSE(map.WritePixel(x, y, 0));
    }
  }
}

// ---------------------------------------------------------------------------
// Pixel areas that do not hold every pixel: such a pixel fails like a
// position outside the picture, and nothing outside the area is touched.
TEST(BitmapPartialArea, PixelsBeyondTheLoadedBytesFailAsOutOfBounds) {
  // Each PartialCase gives a file whose pixel area stops short of some pixels, and lists positions
  // inside and outside the bytes present.
  for (const PartialCase& c : PartialAreas()) {
    SCOPED_TRACE(c.name);
    位图 map;
    ASSERT_TRUE(Load(map, c.file));
    const Bytes before = Area(map);
    // A position past the loaded bytes must fail with the same 0 result and the same out-of-bounds
    // text as one outside the picture.
    for (auto [x, y] : c.unaddressable) {
      SCOPED_TRACE("unaddressable (" + std::to_string(x) + ", " + std::to_string(y) + ")");
      EXPECT_EQ(map.ReadPixel(x, y), 0u);
      EXPECT_EQ(Text(map), kOutOfBounds);
      EXPECT_FALSE(map.WritePixel(x, y, 0xFFFFFF));
      EXPECT_EQ(Text(map), kOutOfBounds);
      EXPECT_FALSE(map.WritePixel(x, y, 0));
      EXPECT_EQ(Text(map), kOutOfBounds);
    }
    // The failed writes must have left every byte of the shortened pixel area as it was.
    EXPECT_EQ(Area(map), before);
    for (auto [x, y] : c.addressable) {
      SCOPED_TRACE("addressable (" + std::to_string(x) + ", " + std::to_string(y) + ")");
      // Only the error text matters here; the colour read back depends on each case's bytes.
      map.ReadPixel(x, y);
      EXPECT_EQ(Text(map), "");
      // At 8 bits or fewer, table entry 0 is written, so the colour is in the table and must read
      // back exactly. At higher depths 0 is written, which every direct encoding stores without
      // loss.
      const Colour c0 = map.Header().biBitCount <= 8 ? map.TableColour(0) : 0;
      EXPECT_TRUE(map.WritePixel(x, y, c0));
      EXPECT_EQ(Text(map), "");
      EXPECT_EQ(map.ReadPixel(x, y), c0);
    }
  }
}

TEST(BitmapPartialArea, AddressedBytesFollowThePlanesFactorInTheRowSize) {
  // 24-bit, 1 x 2, biPlanes 2: row size 8, so y = 0 (stored second) is the
  // 3 bytes at pixel-area offset 8.
  testbmp::Image image(1, 2, 24);
  // With biPlanes 2 the row size is 8, so y = 0 needs area bytes 8..10, i.e. file bytes 62..64.
  // Padding to 66 makes sure those bytes exist.
  Bytes file = Padded(With16(testbmp::Write(image), testbmp::field::biPlanes, 2), 66);
  file[54 + 8] = 0x01;
  file[54 + 9] = 0x02;
  file[54 + 10] = 0x03;
  // If planes were ignored, this 0xEE byte would be the pixel's blue.
  file[54 + 4] = 0xEE;  // where a row size of 4 would put it
  位图 map;
  ASSERT_TRUE(Load(map, file));
  // The row size is 24 bits x 1 pixel x 2 planes = 48 bits = 6 bytes, rounded up to a multiple of
  // 4, which gives 8.
  EXPECT_EQ(map.Geometry().rowSize(), 8u);
  EXPECT_EQ(map.ReadPixel(0, 0), Rgb(0x03, 0x02, 0x01));
}

}  // namespace bitmaptest
