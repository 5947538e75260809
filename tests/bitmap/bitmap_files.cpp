/*
 * Builds the BMP byte files that the bitmap tests load. It copies bytes into a ByteSequence, loads
 * with a DescribeMap report on failure, overwrites 16- and 32-bit fields, and pads or cuts files.
 * It also makes patterned images for each depth and header kind, together with the colour each raw
 * value should read as. PartialAreas collects files whose pixel area is short or whose row size is
 * stretched by biPlanes, each paired with the cells the file still holds and those it does not.
 */
#include "bitmap_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bitmap/map_report.h"

namespace bitmaptest {

gridseek::ByteSequence ToSequence(const Bytes& b) {
  gridseek::ByteSequence s = gridseek::ByteSequence::Allocate(b.size());
  // The copy is skipped for an empty file, whose data() may be null.
  if (!b.empty()) std::memcpy(s.data(), b.data(), b.size());
  return s;
}

::testing::AssertionResult Load(位图& map, const Bytes& file) {
  if (map.载入数据(View(file))) return ::testing::AssertionSuccess();
  std::string report(200, '\0');
  // The report keeps at most 199 characters, however large DescribeMap's answer, so the string
  // never outgrows its buffer.
  report.resize(std::min(report.size() - 1, gridseek::DescribeMap(View(file), report.data(), report.size())));
  return ::testing::AssertionFailure() << "a file of " << file.size() << " bytes does not load (map report: " << report
                                       << ")";
}

::testing::AssertionResult Load(位图& map, const testbmp::Image& image) { return Load(map, testbmp::Write(image)); }

Bytes With32(Bytes b, std::size_t at, std::uint32_t v) {
  testbmp::PutU32(b, at, v);
  return b;
}

Bytes With16(Bytes b, std::size_t at, std::uint16_t v) {
  testbmp::PutU16(b, at, v);
  return b;
}

Bytes Padded(Bytes b, std::size_t length) {
  if (b.size() < length) b.resize(length, 0);
  return b;
}

Bytes Truncated(Bytes b, std::size_t length) {
  // Unlike Padded, this also shortens; a length past the end pads with zeros.
  b.resize(length);
  return b;
}

Bytes Area(const 位图& map) {
  const std::uint8_t* a = map.PixelArea();
  return Bytes(a, a + map.Geometry().pixelBytes());
}

std::vector<Colour> DistinctTable(std::size_t n) {
  std::vector<Colour> t;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint32_t>(i);
    // The first channel is i & 0xFF, so up to 256 entries are all distinct; i = 1 gives Rgb(1,
    // 254, 10).
    t.push_back(Rgb(v & 0xFF, (255 - v) & 0xFF, (v * 7 + 3) & 0xFF));
  }
  return t;
}

Bytes TwoByTwo24() {
  testbmp::Image image(2, 2, 24);
  // Twelve distinct channel bytes, so a pixel read from the wrong place shows.
  image.at(0, 0) = 0x010203;
  image.at(1, 0) = 0x040506;
  image.at(0, 1) = 0x070809;
  image.at(1, 1) = 0x0A0B0C;
  return testbmp::Write(image);
}

namespace {

// A 1 x 1 image of the given depth with a 40-byte header whose colour table
// (if any) is full; padded so that every colour-table test passes.
Bytes OnePixel(std::uint16_t bits, bool core = false) {
  testbmp::Image image(1, 1, bits);
  if (bits <= 8) image.palette = DistinctTable(std::size_t{1} << bits);
  image.coreHeader = core;
  // 1100 bytes exceeds a 54-byte header plus a full 256-entry, 1024-byte table and its pixel.
  return Padded(testbmp::Write(image), 1100);
}

}  // namespace

std::string Describe(const DepthCase& d) {
  return std::to_string(d.bits) + " bits, " + (d.core ? "12" : "40") + "-byte header";
}

testbmp::Image Pattern(const DepthCase& d) {
  testbmp::Image image(5, 3, d.bits);
  image.coreHeader = d.core;
  image.fourthByte = 0x5A;
  if (d.bits <= 8) image.palette = DistinctTable(std::size_t{1} << d.bits);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) {
      // k numbers the 15 pixels row by row, and each formula spreads k over the depth's range; at
      // k = 1, 8 bits gives 48 and 4 bits gives 9.
      const auto k = static_cast<std::uint32_t>(y * 5 + x);
      switch (d.bits) {
        case 1: image.at(x, y) = (k * 3 + 1) % 2; break;
        case 4: image.at(x, y) = (k * 7 + 2) % 16; break;
        case 8: image.at(x, y) = (k * 37 + 11) % 256; break;
        case 16: image.at(x, y) = (k * 0x1357 + 0x8421) & 0xFFFF; break;
        default: image.at(x, y) = (k * 0x10305 + 0x7F3301) & 0xFFFFFF; break;
      }
    }
  }
  return image;
}

Bytes PatternFile(const DepthCase& d) { return Padded(testbmp::Write(Pattern(d)), 1100); }

Colour Expected(const testbmp::Image& image, std::uint32_t raw) {
  switch (image.bitCount) {
    case 1:
    case 4:
    case 8: return image.palette.at(raw);
    // Five bits per channel, each scaled by 8: raw 0x7FFF reads as (248, 248, 248).
    case 16: return Rgb((raw >> 10 & 31) * 8, (raw >> 5 & 31) * 8, (raw & 31) * 8);
    // 24 and 32 bits keep the low three bytes; a 32-bit pixel's fourth byte is ignored.
    default: return raw & 0xFFFFFF;
  }
}

namespace {

// "Bits24Header40" for a 24-bit image with a 40-byte header.
std::string DepthCaseName(const ::testing::TestParamInfo<DepthCase>& depth) {
  return "Bits" + std::to_string(depth.param.bits) + (depth.param.core ? "Header12" : "Header40");
}

}  // namespace

// Runs each BitmapPattern test once per entry of kAllDepths, named as DepthCaseName builds.
INSTANTIATE_TEST_SUITE_P(EveryDepthAndHeaderKind, BitmapPattern, ::testing::ValuesIn(kAllDepths), DepthCaseName);

std::vector<PartialCase> PartialAreas() {
  std::vector<PartialCase> cases;
  const Bytes two = With32(TwoByTwo24(), 2, 0);  // bfSize 0, so that cutting the file keeps bfSize legal
  // y = 1 is stored first (54..61), y = 0 second (62..69).
  cases.push_back({"2x2 24-bit cut to 66 bytes", Truncated(two, 66), {{0, 1}, {1, 1}, {0, 0}}, {{1, 0}}});
  // At 64 bytes, (0, 0) needs bytes 62 to 64 and lacks its last; 65 and 66 bytes hold it, but (1,
  // 0) needs 65 to 67.
  cases.push_back({"2x2 24-bit cut to 64 bytes", Truncated(two, 64), {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}});
  cases.push_back({"2x2 24-bit cut to 65 bytes", Truncated(two, 65), {{0, 1}, {1, 1}, {0, 0}}, {{1, 0}}});
  cases.push_back({"2x2 24-bit cut to 56 bytes", Truncated(two, 56), {}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}});
  cases.push_back({"2x2 24-bit cut to 60 bytes", Truncated(two, 60), {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}});
  {
    // One pixel byte: enough for an 8-bit pixel, not for a 24-bit one.
    Bytes eight = OnePixel(8);
    // bfSize 0 and bfOffBits 1077 in a 1078-byte file leave exactly one pixel byte.
    eight = Truncated(With32(With32(eight, 2, 0), 10, 1077), 1078);
    cases.push_back({"8-bit 1x1 with a 1-byte area", eight, {{0, 0}}, {}});
    // The standard 24-bit 1 x 1 file is 58 bytes (one 4-byte row), so bfOffBits 57 leaves one
    // byte, short of a 3-byte pixel.
    const Bytes b24 = With32(testbmp::Write(testbmp::Image(1, 1, 24)), 10, 57);
    cases.push_back({"24-bit 1x1 with a 1-byte area", b24, {}, {{0, 0}}});
    const Bytes b32 = With32(testbmp::Write(testbmp::Image(1, 1, 32)), 10, 55);
    cases.push_back({"32-bit 1x1 with a 3-byte area", b32, {}, {{0, 0}}});
    // A 2 x 1 16-bit row is 4 bytes; offset 55 leaves 3, enough for pixel 0's two bytes but not
    // pixel 1's.
    const Bytes b16 = With32(testbmp::Write(testbmp::Image(2, 1, 16)), 10, 55);
    cases.push_back({"16-bit 2x1 with a 3-byte area", b16, {{0, 0}}, {{1, 0}}});
  }
  for (const std::uint16_t bits : kDepths) {
    testbmp::Image image(3, 2, bits);
    if (bits <= 8) image.palette = DistinctTable(std::size_t{1} << bits);
    // With biPlanes 0 no cell is expected to read, at any depth.
    const Bytes file = With16(Padded(testbmp::Write(image), 1200), testbmp::field::biPlanes, 0);
    cases.push_back({std::to_string(bits) + "-bit with biPlanes 0",
                     file,
                     {},
                     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}});
  }
  {
    // biPlanes 2 on a 24-bit image one pixel wide: row size 8, not 4. The
    // standard file holds 8 pixel bytes: only the first stored row (y = 1).
    testbmp::Image image(1, 2, 24);
    const Bytes file = With16(testbmp::Write(image), testbmp::field::biPlanes, 2);
    cases.push_back({"24-bit 1x2 with biPlanes 2", file, {{0, 1}}, {{0, 0}}});
    // With 12 pixel bytes the second stored row starts at 8: its 3 bytes fit.
    cases.push_back({"24-bit 1x2 with biPlanes 2, 12 bytes", Padded(file, 66), {{0, 1}, {0, 0}}, {}});
    // Ten bytes: the second stored row at 8 gets only two of its three bytes.
    cases.push_back({"24-bit 1x2 with biPlanes 2, 10 bytes", Padded(file, 64), {{0, 1}}, {{0, 0}}});
  }
  {
    // biPlanes 3 on an 8-bit image three pixels wide: row size 12, not 4.
    testbmp::Image image(3, 3, 8);
    image.palette = DistinctTable(256);
    const Bytes file = With16(testbmp::Write(image), testbmp::field::biPlanes, 3);  // 12 pixel bytes
    // Twelve bytes hold the first stored row (y = 2) only; two more give y = 1 its first two
    // pixels.
    cases.push_back({"8-bit 3x3 with biPlanes 3", file, {{0, 2}, {1, 2}, {2, 2}}, {{0, 1}, {2, 1}, {0, 0}, {2, 0}}});
    cases.push_back({"8-bit 3x3 with biPlanes 3, 14 bytes", Padded(file, file.size() + 2),
                     {{0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}}, {{2, 1}, {0, 0}}});
  }
  {
    // biPlanes 3 on a 1-bit image twelve pixels wide: row size
    // (36 + 31) / 32 x 4 = 8, not 4; the standard file holds 8 pixel bytes.
    testbmp::Image image(12, 2, 1);
    image.palette = {0x000000, 0xFFFFFF};
    const Bytes file = With16(testbmp::Write(image), testbmp::field::biPlanes, 3);
    cases.push_back({"1-bit 12x2 with biPlanes 3", file, {{0, 1}, {11, 1}}, {{0, 0}, {11, 0}}});
    // One more byte holds pixels 0 to 7 of y = 0, one bit each.
    cases.push_back({"1-bit 12x2 with biPlanes 3, 9 bytes", Padded(file, file.size() + 1),
                     {{0, 1}, {11, 1}, {0, 0}, {7, 0}}, {{8, 0}, {11, 0}}});
  }
  {
    // A row size far beyond the data: only the first stored row's first pixels.
    testbmp::Image image(2, 2, 32);
    Bytes file = With32(testbmp::Write(image), testbmp::field::biWidth, 0x7FFFFFFF);
    file = With16(file, testbmp::field::biPlanes, 0xFFFF);
    // A 2 x 2 32-bit file has 16 pixel bytes: x 0 to 3 of the first stored row, y = 1.
    cases.push_back({"32-bit, width 2^31 - 1, biPlanes 65535", file, {{0, 1}, {1, 1}, {3, 1}},
                     {{0, 0}, {4, 1}, {0x7FFFFFFE, 1}, {0x7FFFFFFE, 0}, {1 << 20, 1}}});
    Bytes tall = With32(With32(testbmp::Write(image), testbmp::field::biHeight, 0x7FFFFFFF), testbmp::field::biWidth,
                        0x7FFFFFFF);
    // With height 2^31 - 1 the first stored row is y = 0x7FFFFFFE.
    cases.push_back({"32-bit, 2^31 - 1 by 2^31 - 1", tall, {{0, 0x7FFFFFFE}, {3, 0x7FFFFFFE}},
                     {{0, 0}, {4, 0x7FFFFFFE}, {0, 0x7FFFFFFD}, {0x7FFFFFFE, 0x7FFFFFFE}}});
  }
  return cases;
}

}  // namespace bitmaptest
