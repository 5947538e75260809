// The colour reader over a BmpView: a pixel and a whole row read as 位图
// reads them, on random maps of every depth, header and damage, around and
// beyond the picture's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_view.h"
#include "bitmap/pixel_colours.h"
#include "support/random_maps.h"

namespace {

TEST(PixelColours, ReadAs位图ReadsThem) {
  testrandom::Rng rng(31337);
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    const testrandom::RandomMap map = i % 2 == 0 ? testrandom::SmallMap(rng) : testrandom::TiledMap(rng);
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(map.file);
    gridseek::位图 bitmap;
    if (!bitmap.载入数据(map.file)) continue;
    ASSERT_TRUE(view) << map.description;
    ++compared;
    const std::int32_t w = bitmap.Header().biWidth, h = bitmap.Header().biHeight;
    const std::int32_t across = (w < 0 ? -w : w) + 2, down = (h < 0 ? -h : h) + 2;
    std::vector<gridseek::Colour> row(static_cast<std::size_t>(across) + rng.Below(3));
    for (std::int32_t y = -1; y <= down; ++y) {
      std::fill(row.begin(), row.end(), 0x123456u);
      gridseek::ReadRowColours(*view, y, row);
      for (std::int32_t x = 0; x < static_cast<std::int32_t>(row.size()); ++x) {
        const gridseek::Colour expected = bitmap.ReadPixel(x, y);
        ASSERT_EQ(row[static_cast<std::size_t>(x)], expected) << map.description << " row " << y << ", x " << x;
        ASSERT_EQ(gridseek::ColourAt(*view, x, y), expected) << map.description << " (" << x << ", " << y << ")";
      }
      ASSERT_EQ(gridseek::ColourAt(*view, -1, y), 0u);
      ASSERT_EQ(gridseek::ColourAt(*view, INT32_MIN, y), 0u);
      ASSERT_EQ(gridseek::ColourAt(*view, INT32_MAX, y), 0u);
    }
  }
  EXPECT_GT(compared, 2000);
}

}  // namespace
