// The in-place view of a BMP file that the searches classify from: it loads
// exactly the files 位图 loads, and what it says a write reads back as is what
// 位图 reads after really writing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_view.h"
#include "support/bmp_writer.h"
#include "support/random_maps.h"

namespace {

using testbmp::Bytes;
using Colour = std::uint32_t;

std::span<const std::uint8_t> View(const Bytes& b) { return {b.data(), b.size()}; }

// The first addressable pixel, if any.
std::optional<std::pair<std::int32_t, std::int32_t>> AddressablePixel(const gridseek::位图& map) {
  // Only a 40 × 40 corner is scanned, row by row from y = 0. A negative biWidth or biHeight runs
  // no iterations and gives nullopt.
  const std::int32_t w = map.Header().biWidth, h = map.Header().biHeight;
  for (std::int32_t y = 0; y < h && y < 40; ++y)
    for (std::int32_t x = 0; x < w && x < 40; ++x)
      if (map.Geometry().Locate(x, y)) return std::make_pair(x, y);
  return std::nullopt;
}

TEST(BmpView, LoadsExactlyWhat位图LoadsAndWritesReadBackAsItSays) {
  // A fixed seed makes the 4000 generated maps identical on every run.
  testrandom::Rng rng(20261212);
  int loaded = 0, failedWrites = 0;
  for (int i = 0; i < 4000; ++i) {
    const testrandom::RandomMap random = testrandom::SmallMap(rng);
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(View(random.file));
    gridseek::位图 map;
    const bool loads = map.载入数据(View(random.file));
    // The view must exist exactly when 位图 accepts the file.
    ASSERT_EQ(view.has_value(), loads) << random.description;
    if (!loads) continue;
    ++loaded;
    EXPECT_EQ(view->geometry.AddressableRows(), map.Geometry().AddressableRows()) << random.description;
    EXPECT_EQ(view->geometry.AddressablePixelsInRow(0), map.Geometry().AddressablePixelsInRow(0));
    // All 256 indices are compared, including those beyond a short table or above the depth.
    for (std::uint32_t index = 0; index < 256; ++index) ASSERT_EQ(view->ColourOfIndex(index), map.ColourOfIndex(index));

    const auto pixel = AddressablePixel(map);
    if (!pixel) continue;
    const auto [x, y] = *pixel;
    // Each pass loads a fresh object, so one colour's write cannot change the `before` value of
    // the next.
    for (const Colour colour : {Colour{255}, Colour{0}, Colour{0xFFFFFF}, Colour{rng.Below(1u << 24)}}) {
      gridseek::位图 fresh;
      ASSERT_TRUE(fresh.载入数据(View(random.file)));
      const Colour before = fresh.ReadPixel(x, y);
      const std::optional<Colour> expected = view->ReadBackOfWrite(colour);
      const bool written = fresh.WritePixel(x, y, colour);
      ASSERT_EQ(written, expected.has_value()) << random.description << " colour " << colour;
      // A refused write must leave the pixel as it read before the attempt.
      EXPECT_EQ(fresh.ReadPixel(x, y), written ? *expected : before) << random.description << " colour " << colour;
      if (!written) ++failedWrites;
    }
  }
  // The generator must reach both loading maps and palettes whose writes fail.
  EXPECT_GT(loaded, 1000);
  // Without at least one refused write, the no-value branch of ReadBackOfWrite would go unchecked.
  EXPECT_GT(failedWrites, 0);
}

struct MarkCase {
  const char* name;
  std::uint16_t bits;
  std::vector<Colour> palette;
  std::optional<Colour> paintedRed;  // what a write of pure red reads back as
};

// At 16 bits, 255 keeps its top five bits, which gives 248. On the grey ramp, red is 44673 from
// 0x404040 but 65025 from black and 48897 from 0x808080. In the last case the exact match is index
// 2, which a 1-bit pixel cannot hold, so there is no read-back.
TEST(BmpView, WhatAWriteOfPureRedReadsBackAs) {
  const MarkCase cases[] = {
      {"24 bits keep the colour", 24, {}, 255},
      {"32 bits keep the colour", 32, {}, 255},
      {"16 bits keep 5 bits a channel", 16, {}, 248},
      {"black and white: red is nearer black", 1, {0x000000, 0xFFFFFF}, 0},
      {"only white", 1, {0xFFFFFF}, 0xFFFFFF},
      {"a grey ramp", 4, {0x000000, 0x404040, 0x808080, 0xC0C0C0}, 0x404040},
      {"red itself", 8, {0xFFFFFF, 0x000000, 0x0000FF}, 255},
      {"the nearest index does not fit 1 bit", 1, {0xFFFFFF, 0xFFFFFF, 0x0000FF}, std::nullopt},
  };
  for (const MarkCase& c : cases) {
    testbmp::Image image(2, 2, c.bits);
    image.palette = c.palette;
    const Bytes file = testbmp::Write(image);
    const auto view = gridseek::ViewBmp(View(file));
    ASSERT_TRUE(view.has_value()) << c.name;
    EXPECT_EQ(view->ReadBackOfWrite(255), c.paintedRed) << c.name;
  }
}

}  // namespace
