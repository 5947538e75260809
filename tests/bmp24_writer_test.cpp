// The 24-bit BMP writer: the files it writes, field by field, and that the
// library reads each pixel back as the colour it was set to.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp24_writer.h"
#include "bitmap/map_report.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using gridseek::Bmp24Writer;

// Reads a little-endian 32-bit value. `at` throws on a short file instead of reading past its end.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
         static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}
// Two bytes are followed by two zero bytes and read through U32.
std::uint32_t U16(const Bytes& b, std::size_t at) { return U32(Bytes{b.at(at), b.at(at + 1), 0, 0}, 0); }

// The product wraps modulo 2^32 in unsigned arithmetic, and the mask keeps the low 24 bits, so
// every result is a colour a 24-bit file can hold.
gridseek::Colour PatternColour(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint32_t>(x * 37 + y * 101) * 2654435761u) & 0xFFFFFF;
}

// Row size is 3 × width rounded up to a multiple of 4. For example, width 5 gives 15, padded to
// 16, and width 7 gives 21, padded to 24.
struct SizeCase {
  std::int32_t width;
  std::int32_t height;
  std::size_t rowSize;  // 3 bytes a pixel, padded to a multiple of 4
};

TEST(Bmp24Writer, HeadersRowPaddingAndSizes) {
  // A zero width or zero height yields a file of exactly the 54 header bytes and no pixel data.
  const SizeCase cases[] = {{0, 0, 0}, {1, 1, 4}, {2, 3, 8}, {3, 2, 12}, {4, 1, 12}, {5, 4, 16}, {0, 3, 0}, {7, 0, 24}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const Bmp24Writer writer(c.width, c.height);
    const Bytes& b = writer.bytes();
    ASSERT_EQ(b.size(), 54 + c.rowSize * static_cast<std::size_t>(c.height));
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());         // bfSize
    EXPECT_EQ(U32(b, 6), 0u);               // reserved
    EXPECT_EQ(U32(b, 10), 54u);             // bfOffBits
    EXPECT_EQ(U32(b, 14), 40u);             // biSize
    EXPECT_EQ(U32(b, 18), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(U32(b, 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(U16(b, 26), 1u);              // biPlanes
    EXPECT_EQ(U16(b, 28), 24u);             // biBitCount
    EXPECT_EQ(U32(b, 30), 0u);              // biCompression
    EXPECT_EQ(U32(b, 34), b.size() - 54);   // biSizeImage
    EXPECT_EQ(U32(b, 38), 2835u);           // 72 dpi
    EXPECT_EQ(U32(b, 42), 2835u);
    EXPECT_EQ(U32(b, 46), 0u);              // biClrUsed
    EXPECT_EQ(U32(b, 50), 0u);              // biClrImportant
    for (std::size_t i = 54; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << "a new picture is black, padding 0";
  }
}

// With width 2 each row is 6 colour bytes plus 2 padding bytes.
TEST(Bmp24Writer, StoresRowsBottomFirstInBlueGreenRed) {
  Bmp24Writer writer(2, 2);
  writer.Set(0, 0, 0x030201);  // red 1, green 2, blue 3, top left
  writer.Set(1, 1, 0x0C0B0A);  // red 10, green 11, blue 12, bottom right
  const Bytes& b = writer.bytes();
  // Row size 8: the bottom row (y = 1) at 54, the top row at 62.
  EXPECT_EQ((Bytes{b.begin() + 54, b.end()}), (Bytes{0, 0, 0, 12, 11, 10, 0, 0, 3, 2, 1, 0, 0, 0, 0, 0}));
}

// The widths cover each padding amount: 1 needs 1 padding byte, 5 needs 1, 16 needs none and 33
// needs 1. ReportMap must find no problem and no notes before the pixels are compared.
TEST(Bmp24Writer, TheLibraryReadsEveryPixelAsSet) {
  for (const auto& [width, height] : {std::pair{1, 1}, {5, 3}, {16, 9}, {33, 2}}) {
    Bmp24Writer writer(width, height);
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) writer.Set(x, y, PatternColour(x, y));
    // The span refers to the writer's own buffer, so the writer must stay alive while the file is
    // loaded.
    const std::span<const std::uint8_t> file(writer.bytes());
    EXPECT_EQ(gridseek::ReportMap(file).problem, gridseek::HeaderProblem::none);
    EXPECT_EQ(gridseek::ReportMap(file).notes, 0u);
    gridseek::位图 map;
    ASSERT_TRUE(map.载入数据(file));
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) ASSERT_EQ(map.ReadPixel(x, y), PatternColour(x, y)) << x << ", " << y;
  }
}

// After Take, the writer holds no bytes and reports zero sides.
TEST(Bmp24Writer, TakeHandsTheFileOver) {
  Bmp24Writer writer(3, 1);
  writer.Set(2, 0, 0xFFFFFF);
  const Bytes before = writer.bytes();
  const Bytes taken = writer.Take();
  EXPECT_EQ(taken, before);
  EXPECT_TRUE(writer.bytes().empty());
  EXPECT_EQ(writer.width(), 0);
  EXPECT_EQ(writer.height(), 0);
}

TEST(Bmp24Writer, RefusesNegativeSidesAndFilesBeyondMemory) {
  EXPECT_THROW(Bmp24Writer(-1, 1), std::invalid_argument);
  EXPECT_THROW(Bmp24Writer(1, -1), std::invalid_argument);
  // About 2^65 bytes: more than any address space holds.
  EXPECT_THROW(Bmp24Writer(INT32_MAX, INT32_MAX), std::length_error);
}

}  // namespace
