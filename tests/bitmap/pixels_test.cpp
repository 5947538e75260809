// Every depth with both header kinds: reads of every pixel of the pattern,
// and a write of each pixel that changes no other.
#include <gtest/gtest.h>

#include <cstdint>

#include "bitmap_files.h"

namespace bitmaptest {

TEST_P(BitmapPattern, ReadsEveryPixel) {
  EXPECT_EQ(map.Header().biBitCount, GetParam().bits);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) {
      EXPECT_EQ(map.ReadPixel(x, y), Expected(image, image.at(x, y))) << "(" << x << ", " << y << ")";
      EXPECT_EQ(Text(map), "");
    }
  }
}

TEST_P(BitmapPattern, WritesEachPixelAndReadsItBack) {
  const DepthCase& d = GetParam();
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) {
      // A colour the image can hold exactly.
      Colour c = 0;
      const auto k = static_cast<std::uint32_t>(y * 5 + x);
      if (d.bits <= 8) {
        c = image.palette[(k + 1) % image.palette.size()];
      } else if (d.bits == 16) {
        c = Rgb((k * 8) & 0xF8, (k * 24) & 0xF8, (255 - k * 8) & 0xF8);
      } else {
        c = Rgb(k * 11, 255 - k, k * 17);
      }
      ASSERT_TRUE(map.WritePixel(x, y, c));
      EXPECT_EQ(Text(map), "");
      EXPECT_EQ(map.ReadPixel(x, y), c);
      if (d.bits <= 8) {
        image.at(x, y) = (k + 1) % static_cast<std::uint32_t>(image.palette.size());
      } else if (d.bits == 16) {
        image.at(x, y) = (c & 0xFF) >> 3 << 10 | (c >> 8 & 0xFF) >> 3 << 5 | (c >> 16 & 0xFF) >> 3;
      } else {
        image.at(x, y) = c;
      }
      // Every other pixel is as it was.
      for (std::int32_t yy = 0; yy < 3; ++yy) {
        for (std::int32_t xx = 0; xx < 5; ++xx) {
          ASSERT_EQ(map.ReadPixel(xx, yy), Expected(image, image.at(xx, yy)))
              << "after writing (" << x << ", " << y << "), pixel (" << xx << ", " << yy << ")";
        }
      }
    }
  }
}

}  // namespace bitmaptest
