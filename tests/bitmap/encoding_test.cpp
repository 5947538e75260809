// The pixel encodings of every depth and both header kinds, byte by byte:
// where each pixel lies, how its bytes read, and what a write stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "bitmap_files.h"

namespace bitmaptest {

TEST(BitmapEncoding, TwoByTwo24BitExampleLayout) {
  Bytes file = TwoByTwo24();
  // 70 = 54 header bytes + 2 rows of 8 bytes (6 pixel bytes + 2 padding bytes each).
  ASSERT_EQ(file.size(), 70u);
  ASSERT_EQ(testbmp::GetU32(file, 10), 54u);
  // Pixel (0, 0) is bytes 62..64, pixel (1, 1) bytes 57..59.
  file[62] = 0x11;
  file[63] = 0x22;
  file[64] = 0x33;
  // Row y = 1 is stored first at 54..61, so pixel (1, 1) starts at 54 + 3 = 57.
  file[57] = 0x44;
  file[58] = 0x55;
  file[59] = 0x66;
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.Geometry().rowSize(), 8u);
  // A read puts red in bits 0-7, green in bits 8-15 and blue in bits 16-23, so file bytes 11 22 33
  // (blue, green, red) read as 0x112233.
  EXPECT_EQ(map.ReadPixel(0, 0), Rgb(0x33, 0x22, 0x11));
  EXPECT_EQ(map.ReadPixel(1, 1), Rgb(0x66, 0x55, 0x44));
  // These pixels keep the bytes TwoByTwo24 put there. With blue in bits 16-23, the value 0x040506
  // means bytes 65, 66 and 67 hold 04, 05 and 06.
  EXPECT_EQ(map.ReadPixel(1, 0), 0x040506u);  // bytes 65..67
  EXPECT_EQ(map.ReadPixel(0, 1), 0x070809u);  // bytes 54..56

  ASSERT_TRUE(map.WritePixel(0, 0, 0x0A0B0C));
  // Area starts at bfOffBits, so file offset 62 is area index 8.
  const Bytes area = Area(map);
  ASSERT_EQ(area.size(), 16u);
  // Writing 0x0A0B0C stores its red (0x0C) last and its bits 16-23 (0x0A) first, which is the
  // reverse of the integer's byte order.
  EXPECT_EQ(area[62 - 54], 0x0A);  // blue
  EXPECT_EQ(area[63 - 54], 0x0B);  // green
  EXPECT_EQ(area[64 - 54], 0x0C);  // red
  ASSERT_TRUE(map.WritePixel(1, 1, 0x010203));
  const Bytes after = Area(map);
  EXPECT_EQ(after[57 - 54], 0x01);
  EXPECT_EQ(after[58 - 54], 0x02);
  EXPECT_EQ(after[59 - 54], 0x03);
  // The row padding (bytes 60, 61 and 68, 69) is untouched.
  EXPECT_EQ(after[60 - 54], 0);
  EXPECT_EQ(after[61 - 54], 0);
  EXPECT_EQ(after[68 - 54], 0);
  EXPECT_EQ(after[69 - 54], 0);
}

TEST(BitmapEncoding, TwentyFourBitChannels) {
  struct Case {
    std::uint8_t blue, green, red;
    Colour reads;
  };
  // A red byte of 0xFF alone reads 255, and a blue byte of 0xFF alone reads 0xFF0000.
  const Case cases[] = {{0x00, 0x00, 0xFF, 255},       {0xFF, 0xFF, 0xFF, 0xFFFFFF}, {0x00, 0x00, 0x00, 0},
                        {0xFF, 0x00, 0x00, 0xFF0000}, {0x00, 0xFF, 0x00, 0x00FF00}, {0x12, 0x34, 0x56, 0x123456}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reads);
    Bytes file = testbmp::Write(testbmp::Image(1, 1, 24));
    file[54] = c.blue;
    file[55] = c.green;
    file[56] = c.red;
    位图 map;
    ASSERT_TRUE(Load(map, file));
    EXPECT_EQ(map.ReadPixel(0, 0), c.reads);
  }
  位图 map;
  ASSERT_TRUE(Load(map, testbmp::Image(1, 1, 24, 0xFFFFFF)));
  ASSERT_TRUE(map.WritePixel(0, 0, 255));
  // 00 00 FF is blue, green, red for colour 255; the fourth byte is row padding, since one 24-bit
  // pixel is 3 bytes rounded up to 4.
  EXPECT_EQ(Area(map), (Bytes{0x00, 0x00, 0xFF, 0x00}));
  ASSERT_TRUE(map.WritePixel(0, 0, 0xFF123456));  // bits 24-31 ignored
  EXPECT_EQ(Area(map), (Bytes{0x12, 0x34, 0x56, 0x00}));
  // The write dropped the top byte, so the read gives only the 24-bit colour.
  EXPECT_EQ(map.ReadPixel(0, 0), 0x123456u);
}

TEST(BitmapEncoding, SixteenBitReads) {
  struct Case {
    std::uint16_t word;
    Colour reads;
  };
  // Bits 0-4 of the word become the colour's bits 16-23, bits 5-9 its bits 8-15, and bits 10-14
  // its low byte, each shifted left by 3. Bit 15 is ignored. So 0x001F gives 31 << 3 = 0xF8 at the
  // top, 0x0421 gives 0x08 in every channel, and 0x8000 reads 0.
  const Case cases[] = {
      {0x7FFF, 0xF8F8F8}, {0xFFFF, 0xF8F8F8}, {0x0000, 0},        {0x8000, 0},        {0x001F, 0xF80000},
      {0x03E0, 0x00F800}, {0x7C00, 0x0000F8}, {0x0421, 0x080808}, {0x0001, 0x080000}, {0x0020, 0x000800},
      {0x0400, 0x000008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    testbmp::Image image(1, 1, 16, c.word);
    位图 map;
    ASSERT_TRUE(Load(map, image));
    EXPECT_EQ(map.ReadPixel(0, 0), c.reads);
  }
}

TEST(BitmapEncoding, SixteenBitWritesKeepTheTopFiveBitsAndClearBit15) {
  struct Case {
    Colour written;
    std::uint16_t stored;
    Colour reads;
  };
  // Each channel keeps its top five bits. 0x07 >> 3 = 0, so 0x070707 stores 0, while 0x0F >> 3 =
  // 1, so 0x0F0F0F stores 0x0421. For 0x102030, red 0x30 gives 6 << 10, green 0x20 gives 4 << 5
  // and blue 0x10 gives 2, which sum to 0x1882.
  const Case cases[] = {
      {0xFFFFFF, 0x7FFF, 0xF8F8F8}, {255, 0x7C00, 248},           {0, 0x0000, 0},
      {0xFF000000, 0x0000, 0},      {0xFFFFFFFF, 0x7FFF, 0xF8F8F8}, {0x070707, 0x0000, 0},
      {0x080808, 0x0421, 0x080808}, {0xFF0000, 0x001F, 0xF80000},  {0x00FF00, 0x03E0, 0x00F800},
      {0x0F0F0F, 0x0421, 0x080808}, {0x102030, 0x1882, 0x102030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Starting from 0xFFFF shows that a write clears bit 15, e.g. 0xFFFFFF stores 0x7FFF.
    testbmp::Image image(1, 1, 16, 0xFFFF);  // bit 15 set beforehand
    位图 map;
    ASSERT_TRUE(Load(map, image));
    ASSERT_TRUE(map.WritePixel(0, 0, c.written));
    const Bytes area = Area(map);
    // The stored word is little-endian: area[0] is the low byte.
    EXPECT_EQ(area[0] | area[1] << 8, c.stored);
    EXPECT_EQ(map.ReadPixel(0, 0), c.reads);
  }
}

TEST(BitmapEncoding, NoSixteenBitPixelEverReadsWhite) {
  // 256 x 256 pixels hold each 16-bit word exactly once (y * 256 + x runs from 0 to 65535),
  // including those with bit 15 set.
  testbmp::Image image(256, 256, 16);
  for (std::int32_t y = 0; y < 256; ++y) {
    for (std::int32_t x = 0; x < 256; ++x) image.at(x, y) = static_cast<std::uint32_t>(y * 256 + x);
  }
  位图 map;
  ASSERT_TRUE(Load(map, image));
  for (std::int32_t y = 0; y < 256; ++y) {
    // A 16-bit read tops out at 0xF8 per channel, so 0xFFFFFF can never come back.
    for (std::int32_t x = 0; x < 256; ++x) ASSERT_NE(map.ReadPixel(x, y), 0xFFFFFFu);
  }
}

TEST(BitmapEncoding, ThirtyTwoBitFourthByteIsNeitherReadNorChanged) {
  for (std::uint8_t fourth : {std::uint8_t{0x00}, std::uint8_t{0xAB}, std::uint8_t{0xFF}}) {
    SCOPED_TRACE(+fourth);
    testbmp::Image image(2, 1, 32, 0x123456);
    image.fourthByte = fourth;
    位图 map;
    ASSERT_TRUE(Load(map, image));
    EXPECT_EQ(map.ReadPixel(0, 0), 0x123456u);
    ASSERT_TRUE(map.WritePixel(0, 0, 0xFFFFFFFF));
    ASSERT_TRUE(map.WritePixel(1, 0, 0));
    // Each pixel is stored as blue, green, red, then the untouched fourth byte. Writing 0xFFFFFFFF
    // does not put 0xFF in the fourth byte.
    EXPECT_EQ(Area(map), (Bytes{0xFF, 0xFF, 0xFF, fourth, 0x00, 0x00, 0x00, fourth}));
    EXPECT_EQ(map.ReadPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(map.ReadPixel(1, 0), 0u);
  }
}

TEST(BitmapEncoding, OneBitLeftmostPixelIsTheMostSignificantBit) {
  testbmp::Image image(16, 1, 1);
  image.palette = {0x000000, 0xFFFFFF};
  Bytes file = testbmp::Write(image);
  // There is a single row, so the pixel area's first two bytes hold x = 0..7 and x = 8..15.
  const std::size_t at = testbmp::PixelOffset(image);
  file[at] = 0x80;      // x = 0
  file[at + 1] = 0x81;  // x = 8 and x = 15
  位图 map;
  ASSERT_TRUE(Load(map, file));
  for (std::int32_t x = 0; x < 16; ++x) {
    const bool set = x == 0 || x == 8 || x == 15;
    EXPECT_EQ(map.ReadPixel(x, 0), set ? 0xFFFFFFu : 0u) << x;
  }
  // A write stores the index of the table entry equal to the colour, here 0 for black and 1 for
  // white.
  ASSERT_TRUE(map.WritePixel(0, 0, 0));         // clears bit 7 of byte 0
  ASSERT_TRUE(map.WritePixel(3, 0, 0xFFFFFF));  // sets bit 4 of byte 0
  ASSERT_TRUE(map.WritePixel(9, 0, 0xFFFFFF));  // sets bit 6 of byte 1
  ASSERT_TRUE(map.WritePixel(15, 0, 0));        // clears bit 0 of byte 1
  ASSERT_TRUE(map.WritePixel(8, 0, 0xFFFFFF));  // already set
  const Bytes area = Area(map);
  // Byte 0 is left holding only bit 4 (x = 3), which is 0x10. Byte 1 holds bits 7 and 6 (x = 8 and
  // 9), which is 0xC0.
  EXPECT_EQ(area[0], 0x10);
  EXPECT_EQ(area[1], 0xC0);
  // Bytes 2 and 3 are row padding: 16 pixels take 2 bytes, rounded up to 4.
  EXPECT_EQ(area[2], 0x00);
  EXPECT_EQ(area[3], 0x00);
}

TEST(BitmapEncoding, OneBitReadsTheTableEntries) {
  testbmp::Image image(2, 1, 1);
  image.palette = {0x123456, 0x0000FF};
  image.at(1, 0) = 1;
  位图 map;
  ASSERT_TRUE(Load(map, image));
  EXPECT_EQ(map.ReadPixel(0, 0), 0x123456u);
  // Raw value 1 reads as table entry 1 and raw 0 as entry 0, whatever those colours are.
  EXPECT_EQ(map.ReadPixel(1, 0), 0x0000FFu);
}

TEST(BitmapEncoding, FourBitEvenPixelIsTheHighNibble) {
  testbmp::Image image(4, 1, 4);
  image.palette = DistinctTable(16);
  Bytes file = testbmp::Write(image);
  const std::size_t at = testbmp::PixelOffset(image);
  // In 0x3C the high nibble 3 is x = 0 and the low nibble 12 is x = 1.
  file[at] = 0x3C;
  file[at + 1] = 0x5A;
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.ReadPixel(0, 0), image.palette[3]);
  EXPECT_EQ(map.ReadPixel(1, 0), image.palette[12]);
  EXPECT_EQ(map.ReadPixel(2, 0), image.palette[5]);
  EXPECT_EQ(map.ReadPixel(3, 0), image.palette[10]);
  // A write to x = 0 replaces only the high nibble: 0x3C becomes 0x9C.
  ASSERT_TRUE(map.WritePixel(0, 0, image.palette[9]));
  EXPECT_EQ(Area(map)[0], 0x9C);
  // Then x = 1 changes the low nibble: 0x9C becomes 0x91.
  ASSERT_TRUE(map.WritePixel(1, 0, image.palette[1]));
  EXPECT_EQ(Area(map)[0], 0x91);
  // x = 3 is the low nibble of byte 1: 0x5A becomes 0x5F, and x = 2 then turns it into 0x0F.
  ASSERT_TRUE(map.WritePixel(3, 0, image.palette[15]));
  EXPECT_EQ(Area(map)[1], 0x5F);
  ASSERT_TRUE(map.WritePixel(2, 0, image.palette[0]));
  EXPECT_EQ(Area(map)[1], 0x0F);
}

TEST(BitmapEncoding, EightBitPixelIsOneByte) {
  testbmp::Image image(3, 1, 8);
  image.palette = DistinctTable(256);
  Bytes file = testbmp::Write(image);
  const std::size_t at = testbmp::PixelOffset(image);
  file[at] = 0;
  file[at + 1] = 200;
  file[at + 2] = 255;
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.ReadPixel(0, 0), image.palette[0]);
  EXPECT_EQ(map.ReadPixel(1, 0), image.palette[200]);
  EXPECT_EQ(map.ReadPixel(2, 0), image.palette[255]);
  // The write stores index 77 in byte 1 alone; its neighbours keep 0 and 255.
  ASSERT_TRUE(map.WritePixel(1, 0, image.palette[77]));
  EXPECT_EQ(Area(map)[1], 77);
  EXPECT_EQ(Area(map)[0], 0);
  EXPECT_EQ(Area(map)[2], 255);
}

TEST(BitmapEncoding, ReservedByteOfATableEntryIsDropped) {
  testbmp::Image image(1, 1, 8);
  image.palette = DistinctTable(256);
  Bytes file = testbmp::Write(image);
  // The table follows the 54 header bytes, and entry 0 occupies 54..57 as blue, green, red,
  // reserved.
  file[54 + 3] = 0xEE;  // reserved byte of entry 0
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.ReadPixel(0, 0), image.palette[0]);
  // The reserved byte does not show up in bits 24-31.
  EXPECT_EQ(map.ReadPixel(0, 0) >> 24, 0u);
}

TEST(BitmapEncoding, TwelveByteHeaderTableEntriesAreThreeBytes) {
  testbmp::Image image(8, 8, 1);
  image.coreHeader = true;
  image.palette = {0, 0};
  image.at(1, 0) = 1;
  Bytes file = testbmp::Write(image);
  // 14 file-header bytes + 12 header bytes + 2 entries x 3 bytes = 32.
  ASSERT_EQ(testbmp::PixelOffset(image), 32u);
  file[26] = 0x01;  // entry 0: blue, green, red
  file[27] = 0x02;
  file[28] = 0x03;
  file[29] = 0xA1;  // entry 1
  file[30] = 0xB2;
  file[31] = 0xC3;
  位图 map;
  ASSERT_TRUE(Load(map, file));
  // Byte +2 of an entry (red) lands in the low byte and byte +0 (blue) in bits 16-23.
  EXPECT_EQ(map.ReadPixel(0, 0), 0x03u + 0x02u * 256 + 0x01u * 65536);
  EXPECT_EQ(map.ReadPixel(1, 0), 0xC3u + 0xB2u * 256 + 0xA1u * 65536);
  // The 1-bit depth gives 2^1 = 2 colours.
  EXPECT_EQ(map.ColourCount(), 2u);
}

TEST(BitmapEncoding, TwelveByteHeaderEightBitTableEntryIAt26Plus3I) {
  testbmp::Image image(1, 1, 8);
  image.coreHeader = true;
  image.palette = DistinctTable(256);
  // The file needs padding to 1046 bytes to pass the load's colour-table check, even though the
  // written file is shorter.
  Bytes file = Padded(testbmp::Write(image), 1046);
  const std::size_t at = testbmp::PixelOffset(image);
  // Table entries are 3 bytes each, so 256 of them end at 26 + 768 = 794, where the pixel starts.
  ASSERT_EQ(at, 26u + 3u * 256u);
  for (std::size_t i : {0u, 1u, 100u, 255u}) {
    SCOPED_TRACE(i);
    file[at] = static_cast<std::uint8_t>(i);
    位图 map;
    ASSERT_TRUE(Load(map, file));
    const Colour c = map.ReadPixel(0, 0);
    EXPECT_EQ(c, file[26 + 3 * i + 2] + file[26 + 3 * i + 1] * 256u + file[26 + 3 * i] * 65536u);
    EXPECT_EQ(c, image.palette[i]);
  }
}

TEST(BitmapEncoding, TwelveByteHeaderIsWidenedToAFortyByteOne) {
  testbmp::Image image(5, 3, 24);
  image.coreHeader = true;
  Bytes file = Padded(testbmp::Write(image), 120);
  // Every byte from 26 on is set to 0xEE, covering where a 40-byte header's later fields would
  // lie; none of them may reach the widened header.
  for (std::size_t i = 26; i < file.size(); ++i) file[i] = 0xEE;  // bytes where a 40-byte header would be
  // In a 12-byte header, 18 is width, 20 height, 22 planes and 24 bit count (all 16-bit).
  testbmp::PutU16(file, 22, 7);                                   // planes copied as they are
  位图 map;
  ASSERT_TRUE(Load(map, file));
  const gridseek::InfoHeader& h = map.Header();
  // Fields a 12-byte header lacks come out as zero, and biSize becomes 40.
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biPlanes, 7u);
  EXPECT_EQ(h.biBitCount, 24u);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 0u);
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biYPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, 0u);
}

TEST(BitmapEncoding, TwelveByteHeaderSizesAreZeroExtended) {
  // Width and height 0xFFFF are 65535, not -1: the first stored row (y = 65534)
  // is readable; rows beyond the bytes present are not.
  Bytes file(64, 0);
  file[0] = 'B';
  file[1] = 'M';
  // bfOffBits 26 puts the pixels right after the 12-byte header, which leaves 38 pixel bytes.
  testbmp::PutU32(file, 10, 26);
  testbmp::PutU32(file, 14, 12);
  testbmp::PutU16(file, 18, 1);
  // Height 0xFFFF.
  testbmp::PutU16(file, 20, 0xFFFF);
  testbmp::PutU16(file, 22, 1);
  testbmp::PutU16(file, 24, 24);
  file[26] = 0x01;
  file[27] = 0x02;
  file[28] = 0x03;
  位图 map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.Header().biHeight, 65535);
  // Rows are stored bottom-up, so the first stored row is y = 65534, at bytes 26..28.
  EXPECT_EQ(map.ReadPixel(0, 65534), Rgb(0x03, 0x02, 0x01));
  EXPECT_EQ(Text(map), "");
  EXPECT_EQ(map.ReadPixel(0, 65535), 0u);
  EXPECT_EQ(Text(map), kOutOfBounds);
  // (0, 0) is the last stored row, far past the 64 bytes, so it fails like an out-of-picture
  // position.
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);
  EXPECT_EQ(Text(map), kOutOfBounds);

  // Now width 0xFFFF and height 1: the single row starts at 26, so (0, 0) reads the same three
  // bytes.
  testbmp::PutU16(file, 18, 0xFFFF);
  testbmp::PutU16(file, 20, 1);
  // Loading into the same map replaces the image loaded above.
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.Header().biWidth, 65535);
  EXPECT_EQ(map.ReadPixel(0, 0), Rgb(0x03, 0x02, 0x01));
  EXPECT_EQ(Text(map), "");
}

TEST(BitmapEncoding, ColourTableOnATrueColourImageLiesBeforeThePixels) {
  // biClrUsed 3 on a 24-bit image: 12 table bytes copied from offset 54, then
  // the pixel area at bfOffBits 66.
  testbmp::Image image(2, 2, 24);
  image.palette = {0x111111, 0x222222, 0x333333};
  image.at(0, 0) = 0xABCDEF;
  image.at(1, 1) = 0x010203;
  const Bytes file = testbmp::Write(image);
  // 54 + 3 entries x 4 bytes = 66.
  ASSERT_EQ(testbmp::GetU32(file, 10), 66u);
  ASSERT_EQ(testbmp::GetU32(file, testbmp::field::biClrUsed), 3u);
  位图 map;
  ASSERT_TRUE(Load(map, file));
  // The colour count comes from biClrUsed even though 24-bit pixels never use the table.
  EXPECT_EQ(map.ColourCount(), 3u);
  EXPECT_EQ(map.ReadPixel(0, 0), 0xABCDEFu);
  EXPECT_EQ(map.ReadPixel(1, 1), 0x010203u);
  // (1, 0) was never set, so it reads 0.
  EXPECT_EQ(map.ReadPixel(1, 0), 0u);
  EXPECT_EQ(Text(map), "");
}

}  // namespace bitmaptest
