// 位图's error texts: the exact GBK bytes of the four messages, the empty
// state of a new object, and that every operation starts by emptying the
// text and leaves its own message when it fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bitmap/messages.h"
#include "bitmap_files.h"

namespace bitmaptest {

// ---------------------------------------------------------------------------
// Messages

TEST(BitmapMessages, TableHoldsTheExactGbkBytes) {
  EXPECT_EQ(std::string(gridseek::messages::kUnsupportedData), kLoadFailed);
  EXPECT_EQ(std::string(gridseek::messages::kNoImage), kNoImage);
  EXPECT_EQ(std::string(gridseek::messages::kOutOfBounds), kOutOfBounds);
  EXPECT_EQ(std::string(gridseek::messages::kBadColourIndex), kBadIndex);
  EXPECT_EQ(kLoadFailed.size(), 38u);
  EXPECT_EQ(kNoImage.size(), 26u);
  EXPECT_EQ(kOutOfBounds.size(), 14u);
  EXPECT_EQ(kBadIndex.size(), 12u);
}

// ---------------------------------------------------------------------------
// Create and the empty state

TEST(BitmapCreate, NewObjectHasNoImageAndEmptyErrorText) {
  位图 map;
  EXPECT_FALSE(map.HasImage());
  EXPECT_EQ(Text(map), "");
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);
  EXPECT_EQ(Text(map), kNoImage);
  EXPECT_FALSE(map.WritePixel(0, 0, 0xFFFFFF));
  EXPECT_EQ(Text(map), kNoImage);
}

// ---------------------------------------------------------------------------
// errorText is emptied at the start of each operation

TEST(BitmapErrorText, EveryOperationStartsByEmptyingIt) {
  位图 map;
  EXPECT_FALSE(map.载入数据(View(Bytes(10, 0))));
  ASSERT_EQ(Text(map), kLoadFailed);
  EXPECT_TRUE(map.载入数据(View(TwoByTwo24())));
  EXPECT_EQ(Text(map), "");

  EXPECT_EQ(map.ReadPixel(5, 5), 0u);
  ASSERT_EQ(Text(map), kOutOfBounds);
  EXPECT_EQ(map.ReadPixel(0, 0), 0x010203u);
  EXPECT_EQ(Text(map), "");

  EXPECT_FALSE(map.WritePixel(-1, 0, 0));
  ASSERT_EQ(Text(map), kOutOfBounds);
  EXPECT_TRUE(map.WritePixel(0, 0, 0));
  EXPECT_EQ(Text(map), "");

  EXPECT_FALSE(map.WritePixel(2, 0, 0));
  ASSERT_EQ(Text(map), kOutOfBounds);
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);  // black, and no failure
  EXPECT_EQ(Text(map), "");

  EXPECT_EQ(map.ReadPixel(0, 2), 0u);
  ASSERT_EQ(Text(map), kOutOfBounds);
  EXPECT_TRUE(map.载入数据(ToSequence(TwoByTwo24())));
  EXPECT_EQ(Text(map), "");

  // A failed load replaces the read's message with its own, then a read
  // replaces that.
  EXPECT_EQ(map.ReadPixel(0, 2), 0u);
  EXPECT_FALSE(map.载入数据(View(Bytes())));
  EXPECT_EQ(Text(map), kLoadFailed);
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);
  EXPECT_EQ(Text(map), kNoImage);
}

TEST(BitmapErrorText, BadIndexMessageIsReplacedByTheNextOperation) {
  testbmp::Image image(8, 1, 1);
  image.palette = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00};  // biClrUsed 4
  位图 map;
  ASSERT_TRUE(Load(map, Padded(testbmp::Write(image), 64)));
  EXPECT_FALSE(map.WritePixel(0, 0, 0x0000FF));
  ASSERT_EQ(Text(map), kBadIndex);
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);
  EXPECT_EQ(Text(map), "");
}

}  // namespace bitmaptest
