// Loading a 位图: each load check at its boundary, in the order the checks
// are made, what a load makes of odd offsets and headers, and a failed or
// second load after a good one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "bitmap_files.h"

namespace bitmaptest {
namespace {

// A file whose colour-table room is tested at exactly `length` bytes: a 1 x 1
// image of the given depth and header kind, with the file cut or padded to
// `length` and bfOffBits just far enough in for a few pixel bytes.
Bytes TableRoomFile(std::uint16_t bits, bool core, std::uint32_t clrUsed, std::size_t length) {
  Bytes b(length, 0);
  b[0] = 'B';
  b[1] = 'M';
  // bfOffBits = length - 4 leaves exactly 4 pixel bytes at the end, enough for any 1 x 1 pixel, so
  // only the colour-table room decides the outcome.
  testbmp::PutU32(b, testbmp::field::bfOffBits, static_cast<std::uint32_t>(length - 4));
  // A 12-byte header has no biClrUsed field, so clrUsed plays no part in that branch.
  if (core) {
    testbmp::PutU32(b, 14, 12);
    testbmp::PutU16(b, 18, 1);
    testbmp::PutU16(b, 20, 1);
    testbmp::PutU16(b, 22, 1);
    testbmp::PutU16(b, 24, bits);
  } else {
    testbmp::PutU32(b, testbmp::field::biSize, 40);
    testbmp::PutU32(b, testbmp::field::biWidth, 1);
    testbmp::PutU32(b, testbmp::field::biHeight, 1);
    testbmp::PutU16(b, testbmp::field::biPlanes, 1);
    testbmp::PutU16(b, testbmp::field::biBitCount, bits);
    testbmp::PutU32(b, testbmp::field::biClrUsed, clrUsed);
  }
  return b;
}

// The map is fresh each time. After the failed load, a read must return 0 and replace the load
// text with the no-image text, not the out-of-bounds one.
void ExpectLoadFails(const Bytes& file) {
  位图 map;
  EXPECT_FALSE(map.载入数据(View(file)));
  EXPECT_EQ(Text(map), kLoadFailed);
  EXPECT_FALSE(map.HasImage());
  EXPECT_EQ(map.ReadPixel(0, 0), 0u);
  EXPECT_EQ(Text(map), kNoImage);
}

// Calls 载入数据 on a view of the bytes and checks its own result and text, rather than going through
// Load.
void ExpectLoads(const Bytes& file) {
  位图 map;
  EXPECT_TRUE(map.载入数据(View(file)));
  EXPECT_EQ(Text(map), "");
  EXPECT_TRUE(map.HasImage());
}

struct LoadCase {
  std::string name;
  // The file is built only when the case runs, so each lambda sees the fixtures as they stand
  // then.
  std::function<Bytes()> file;
  bool loads;
};

void RunLoadTable(const std::vector<LoadCase>& cases) {
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.file();
    if (c.loads) {
      ExpectLoads(file);
    } else {
      ExpectLoadFails(file);
    }
  }
}}  // namespace

TEST(BitmapLoad, EmptyInputFailsAndLaterReadsAndWritesSayNoImage) {
  位图 map;
  // An empty span fails, and every later read or write reports that there is no image rather than
  // a position error.
  EXPECT_FALSE(map.载入数据(std::span<const std::uint8_t>()));
  EXPECT_EQ(Text(map), kLoadFailed);
  for (std::int32_t y = -1; y <= 1; ++y) {
    for (std::int32_t x = -1; x <= 1; ++x) {
      EXPECT_EQ(map.ReadPixel(x, y), 0u);
      EXPECT_EQ(Text(map), kNoImage);
      EXPECT_FALSE(map.WritePixel(x, y, 0));
      EXPECT_EQ(Text(map), kNoImage);
    }
  }
  // The ByteSequence overload fails the same way when empty.
  EXPECT_FALSE(map.载入数据(gridseek::ByteSequence()));
  EXPECT_EQ(Text(map), kLoadFailed);
}

// ---------------------------------------------------------------------------
// The load checks, each at its boundary

TEST(BitmapLoad, InputMustBeAtLeast54Bytes) {
  // A 54-byte file whose pixel area starts inside the header: the 1 x 1
  // 24-bit pixel is bytes 50..52 (biClrImportant).
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // bfOffBits 50 makes the 1 x 1 pixel the bytes 50..52 inside the header, so even a 54-byte file
  // has a pixel area.
  testbmp::PutU32(b, testbmp::field::bfOffBits, 50);
  testbmp::PutU32(b, testbmp::field::biSize, 40);
  testbmp::PutU32(b, testbmp::field::biWidth, 1);
  testbmp::PutU32(b, testbmp::field::biHeight, 1);
  testbmp::PutU16(b, testbmp::field::biPlanes, 1);
  testbmp::PutU16(b, testbmp::field::biBitCount, 24);
  // Little-endian 0x00332211 puts 11 22 33 at 50..52, which read as blue 0x11, green 0x22, red
  // 0x33, i.e. 0x112233.
  testbmp::PutU32(b, 50, 0x00332211);
  RunLoadTable({
      {"54 bytes", [&] { return b; }, true},
      {"53 bytes", [&] { return Truncated(b, 53); }, false},
      {"1 byte", [&] { return Truncated(b, 1); }, false},
      {"BM only", [&] { return Truncated(b, 2); }, false},
      {"14 bytes", [&] { return Truncated(b, 14); }, false},
  });
  位图 map;
  ASSERT_TRUE(Load(map, b));
  EXPECT_EQ(map.ReadPixel(0, 0), 0x112233u);

  // After a 12-byte header nothing else asks for 54 bytes: a 53-byte file of
  // that kind passes every later check, so only the length test rejects it.
  Bytes core(54, 0);
  core[0] = 'B';
  core[1] = 'M';
  testbmp::PutU32(core, testbmp::field::bfOffBits, 26);
  testbmp::PutU32(core, 14, 12);
  testbmp::PutU16(core, 18, 1);
  testbmp::PutU16(core, 20, 1);
  testbmp::PutU16(core, 22, 1);
  testbmp::PutU16(core, 24, 24);
  RunLoadTable({
      {"12-byte header, 54 bytes", [&] { return core; }, true},
      {"12-byte header, 53 bytes", [&] { return Truncated(core, 53); }, false},
      {"12-byte header, 30 bytes", [&] { return Truncated(core, 30); }, false},
  });
}

TEST(BitmapLoad, SignatureMustBeBM) {
  const Bytes good = TwoByTwo24();
  auto sig = [&](std::uint8_t a, std::uint8_t c) {
    Bytes b = good;
    b[0] = a;
    b[1] = c;
    return b;
  };
  // The signature is matched byte for byte in order: lower case, swapped or off-by-one letters all
  // fail.
  RunLoadTable({
      {"BM", [&] { return sig('B', 'M'); }, true},
      {"MB", [&] { return sig('M', 'B'); }, false},
      {"bm", [&] { return sig('b', 'm'); }, false},
      {"BA", [&] { return sig('B', 'A'); }, false},
      {"CM", [&] { return sig('C', 'M'); }, false},
      {"zeros", [&] { return sig(0, 0); }, false},
  });
}

TEST(BitmapLoad, BfSizeMustNotExceedTheLength) {
  const Bytes good = TwoByTwo24();
  const auto length = static_cast<std::uint32_t>(good.size());
  // bfSize may be smaller than the length, even 0, and only a value above the length fails; 2^31
  // and 2^32 - 1 must not wrap into a passing value.
  RunLoadTable({
      {"bfSize = length", [&] { return With32(good, 2, length); }, true},
      {"bfSize = length - 1", [&] { return With32(good, 2, length - 1); }, true},
      {"bfSize = 0", [&] { return With32(good, 2, 0); }, true},
      {"bfSize = 1", [&] { return With32(good, 2, 1); }, true},
      {"bfSize = length + 1", [&] { return With32(good, 2, length + 1); }, false},
      {"bfSize = 2^31", [&] { return With32(good, 2, 0x80000000u); }, false},
      {"bfSize = 2^32 - 1", [&] { return With32(good, 2, 0xFFFFFFFFu); }, false},
  });
}

TEST(BitmapLoad, HeaderSizeMustBe40Or12) {
  // Padding to 200 bytes keeps the length check out of the way of the header-size cases.
  const Bytes info = Padded(TwoByTwo24(), 200);
  testbmp::Image core(4, 4, 24);
  core.coreHeader = true;
  const Bytes coreFile = testbmp::Write(core);
  std::vector<LoadCase> cases = {
      {"40", [&] { return info; }, true},
      {"12", [&] { return coreFile; }, true},
  };
  // The list includes the sizes of other header kinds (52, 56, 64, 108, 124) and values whose low
  // or high byte is 0x28 (40), so the whole 32-bit field must equal 40 or 12.
  for (std::uint32_t size : {0u, 1u, 11u, 13u, 16u, 39u, 41u, 52u, 56u, 64u, 108u, 124u, 0x28000000u,
                             0x80000028u, 0xFFFFFFFFu}) {
    cases.push_back({"40-byte file with header size " + std::to_string(size),
                     [&info, size] { return With32(info, 14, size); }, false});
    cases.push_back({"12-byte file with header size " + std::to_string(size),
                     [&coreFile, size] { return With32(coreFile, 14, size); }, false});
  }
  RunLoadTable(cases);
}

TEST(BitmapLoad, BitCountMustBeOneOfTheSixDepths) {
  // Long enough for any colour table and with pixel bytes after it.
  const Bytes info = TableRoomFile(24, false, 0, 1200);
  const Bytes core = TableRoomFile(24, true, 0, 1200);
  std::vector<LoadCase> cases;
  std::vector<std::uint16_t> counts;
  for (std::uint16_t bits = 0; bits <= 40; ++bits) counts.push_back(bits);
  // 0x8001 has the same low bit as 1, so the full 16 bits must be compared.
  for (int bits : {48, 64, 128, 255, 256, 0x8001, 0xFFFF}) counts.push_back(static_cast<std::uint16_t>(bits));
  for (std::uint16_t bits : counts) {
    const bool supported = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    cases.push_back({"40-byte header, " + std::to_string(bits) + " bits",
                     [&info, bits] { return With16(info, testbmp::field::biBitCount, bits); }, supported});
    cases.push_back({"12-byte header, " + std::to_string(bits) + " bits",
                     [&core, bits] { return With16(core, 24, bits); }, supported});
  }
  RunLoadTable(cases);
}

TEST(BitmapLoad, InputMustHaveRoomForTheColourTableCountedAtFourBytesAnEntry) {
  RunLoadTable({
      {"8 bits, 40-byte header, 1078 bytes", [] { return TableRoomFile(8, false, 0, 1078); }, true},
      {"8 bits, 40-byte header, 1077 bytes", [] { return TableRoomFile(8, false, 0, 1077); }, false},
      {"4 bits, 40-byte header, 118 bytes", [] { return TableRoomFile(4, false, 0, 118); }, true},
      {"4 bits, 40-byte header, 117 bytes", [] { return TableRoomFile(4, false, 0, 117); }, false},
      {"1 bit, 40-byte header, 62 bytes", [] { return TableRoomFile(1, false, 0, 62); }, true},
      {"1 bit, 40-byte header, 61 bytes", [] { return TableRoomFile(1, false, 0, 61); }, false},
      {"8 bits, 12-byte header, 1046 bytes", [] { return TableRoomFile(8, true, 0, 1046); }, true},
      {"8 bits, 12-byte header, 1045 bytes", [] { return TableRoomFile(8, true, 0, 1045); }, false},
      {"4 bits, 12-byte header, 86 bytes", [] { return TableRoomFile(4, true, 0, 86); }, true},
      {"4 bits, 12-byte header, 85 bytes", [] { return TableRoomFile(4, true, 0, 85); }, false},
      {"1 bit, 12-byte header, 54 bytes", [] { return TableRoomFile(1, true, 0, 54); }, true},
      {"24 bits, biClrUsed 3, 66 bytes", [] { return TableRoomFile(24, false, 3, 66); }, true},
      {"24 bits, biClrUsed 3, 65 bytes", [] { return TableRoomFile(24, false, 3, 65); }, false},
      {"8 bits, biClrUsed 16, 118 bytes", [] { return TableRoomFile(8, false, 16, 118); }, true},
      {"8 bits, biClrUsed 16, 117 bytes", [] { return TableRoomFile(8, false, 16, 117); }, false},
      {"1 bit, biClrUsed 300, 1254 bytes", [] { return TableRoomFile(1, false, 300, 1254); }, true},
      {"1 bit, biClrUsed 300, 1253 bytes", [] { return TableRoomFile(1, false, 300, 1253); }, false},
      // 4 x biClrUsed wraps to a small number in 32-bit arithmetic for these.
      {"24 bits, biClrUsed 2^30", [] { return TableRoomFile(24, false, 0x40000000u, 2000); }, false},
      {"24 bits, biClrUsed 2^30 + 1", [] { return TableRoomFile(24, false, 0x40000001u, 2000); }, false},
      {"8 bits, biClrUsed 2^31", [] { return TableRoomFile(8, false, 0x80000000u, 2000); }, false},
      {"8 bits, biClrUsed 0xC0000000", [] { return TableRoomFile(8, false, 0xC0000000u, 2000); }, false},
      {"8 bits, biClrUsed 2^32 - 1", [] { return TableRoomFile(8, false, 0xFFFFFFFFu, 2000); }, false},
      {"24 bits, biClrUsed 2^32 - 1", [] { return TableRoomFile(24, false, 0xFFFFFFFFu, 2000); }, false},
      {"24 bits, biClrUsed 0x3FFFFFF2", [] { return TableRoomFile(24, false, 0x3FFFFFF2u, 2000); }, false},
  });
}

TEST(BitmapLoad, CompleteEightBitFileWithTwelveByteHeaderFailsBelow1046Bytes) {
  testbmp::Image image(1, 1, 8);
  image.coreHeader = true;
  image.palette = DistinctTable(256);
  const Bytes file = testbmp::Write(image);
  // 798 = 26 + 256 x 3 table bytes + one 4-byte row, so all the data is present, yet the table
  // check still counts four bytes an entry and rejects it until 1046.
  ASSERT_EQ(file.size(), 798u);  // holds everything it needs
  ExpectLoadFails(file);
  ExpectLoadFails(Padded(file, 1045));
  ExpectLoads(Padded(file, 1046));
}

TEST(BitmapLoad, BfOffBitsMustLeaveAtLeastOnePixelByte) {
  const Bytes good = TwoByTwo24();
  const auto length = static_cast<std::uint32_t>(good.size());
  // bfOffBits 0 or 14 passes; only an offset that leaves no byte after it (length or more) fails.
  RunLoadTable({
      {"bfOffBits = 54", [&] { return good; }, true},
      {"bfOffBits = length - 1", [&] { return With32(good, 10, length - 1); }, true},
      {"bfOffBits = 0", [&] { return With32(good, 10, 0); }, true},
      {"bfOffBits = 14", [&] { return With32(good, 10, 14); }, true},
      {"bfOffBits = length", [&] { return With32(good, 10, length); }, false},
      {"bfOffBits = length + 1", [&] { return With32(good, 10, length + 1); }, false},
      {"bfOffBits = 2^31", [&] { return With32(good, 10, 0x80000000u); }, false},
      {"bfOffBits = 2^32 - 1", [&] { return With32(good, 10, 0xFFFFFFFFu); }, false},
  });
}

TEST(BitmapLoad, BfOffBitsZeroMakesTheWholeInputThePixelArea) {
  // A 1 x 1 24-bit image: its pixel is the first three bytes of the file,
  // 'B', 'M' and the low byte of bfSize (0), read as blue, green, red.
  testbmp::Image image(1, 1, 24);
  // bfSize is set to 0 as well, so that byte 2 of the file is 0.
  Bytes file = With32(With32(testbmp::Write(image), 10, 0), 2, 0);
  位图 map;
  ASSERT_TRUE(Load(map, file));
  // With bfOffBits 0, the pixel area is every byte of the input.
  EXPECT_EQ(map.Geometry().pixelBytes(), file.size());
  // Blue 'B', green 'M' and red 0 pack through Rgb with red low.
  EXPECT_EQ(map.ReadPixel(0, 0), Rgb(0x00, 'M', 'B'));
}

TEST(BitmapLoad, BfOffBitsInsideTheHeadersMakesThoseBytesThePixelArea) {
  // bfOffBits 18 points at biWidth: the 4-byte pixel of a 1 x 1 32-bit image
  // is the width field itself (01 00 00 00).
  testbmp::Image image(1, 1, 32);
  const Bytes file = With32(testbmp::Write(image), 10, 18);
  位图 map;
  ASSERT_TRUE(Load(map, file));
  // Bytes 01 00 00 are blue, green, red, so the 1 lands in bits 16-23 of the colour, i.e. Rgb(0,
  // 0, 1).
  EXPECT_EQ(map.ReadPixel(0, 0), Rgb(0, 0, 1));
}

TEST(BitmapLoad, CompressedImagesFail) {
  const Bytes good = TwoByTwo24();
  std::vector<LoadCase> cases = {{"biCompression 0", [&] { return good; }, true}};
  // Every nonzero value fails, including ones with only high bits set.
  for (std::uint32_t c : {1u, 2u, 3u, 4u, 5u, 6u, 0x100u, 0x80000000u, 0xFFFFFFFFu}) {
    cases.push_back({"biCompression " + std::to_string(c),
                     [&good, c] { return With32(good, testbmp::field::biCompression, c); }, false});
  }
  RunLoadTable(cases);
}

TEST(BitmapLoad, TwelveByteHeaderAlwaysPassesTheCompressionCheck) {
  // Bytes 30..33 hold biCompression in a 40-byte file; after a 12-byte header
  // they are colour-table or pixel bytes and play no part in the check.
  testbmp::Image image(4, 4, 24);
  image.coreHeader = true;
  // 0x01010101 at offset 30 would fail the compression check if a 40-byte header were read there.
  const Bytes file = With32(testbmp::Write(image), 30, 0x01010101u);
  位图 map;
  ASSERT_TRUE(Load(map, file));
  // The widened header reports compression 0 regardless of those bytes.
  EXPECT_EQ(map.Header().biCompression, 0u);
}

TEST(BitmapLoad, FailedLoadAfterAGoodOneLeavesNoImage) {
  const Bytes good = TwoByTwo24();
  // Each bad file fails a different check: empty, too short, header size 108, compression 1,
  // bfOffBits at the length, and bit count 2.
  const std::vector<Bytes> bad = {
      Bytes(), Truncated(good, 53), With32(good, 14, 108), With32(good, testbmp::field::biCompression, 1),
      With32(good, 10, static_cast<std::uint32_t>(good.size())), With16(good, testbmp::field::biBitCount, 2)};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE("bad file " + std::to_string(i));
    位图 map;
    ASSERT_TRUE(Load(map, good));
    // 0x010203 comes from the bytes TwoByTwo24 places at pixel (0, 0).
    ASSERT_EQ(map.ReadPixel(0, 0), 0x010203u);
    // Writing first shows that a failed load also throws away an image changed since it was
    // loaded.
    ASSERT_TRUE(map.WritePixel(1, 1, 0xFFFFFF));
    EXPECT_FALSE(map.载入数据(View(bad[i])));
    EXPECT_EQ(Text(map), kLoadFailed);
    EXPECT_FALSE(map.HasImage());
    EXPECT_EQ(map.ReadPixel(0, 0), 0u);
    EXPECT_EQ(Text(map), kNoImage);
    EXPECT_FALSE(map.WritePixel(0, 0, 0));
    EXPECT_EQ(Text(map), kNoImage);
  }
}

TEST(BitmapLoad, SecondLoadReplacesTheImage) {
  位图 map;
  ASSERT_TRUE(Load(map, TwoByTwo24()));
  testbmp::Image other(3, 1, 24, 0xABCDEF);
  ASSERT_TRUE(Load(map, other));
  EXPECT_EQ(map.ReadPixel(2, 0), 0xABCDEFu);
  // (0, 1) existed in the 2 x 2 image but lies outside the new 3 x 1 one, so nothing of the old
  // geometry remains.
  EXPECT_EQ(map.ReadPixel(0, 1), 0u);
  EXPECT_EQ(Text(map), kOutOfBounds);
}

}  // namespace bitmaptest
