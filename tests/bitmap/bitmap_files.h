#pragma once
// What the 位图 tests share: the failure texts as GBK bytes, files made or
// patched field by field, the 5 x 3 pattern of every depth and header kind
// with its fixture, the files whose pixel areas do not hold every pixel, and
// a load that says why a file does not load.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bitmap/bitmap.h"
#include "common/byte_sequence.h"
#include "support/bmp_writer.h"

namespace bitmaptest {

using gridseek::位图;
using testbmp::Bytes;
using Colour = std::uint32_t;

// The four failure texts as GBK bytes, spelt out here independently of the
// library's own table.
inline const std::string kLoadFailed =  // 不被支持的位图数据或无法识别的文件格式
    "\xB2\xBB\xB1\xBB\xD6\xA7\xB3\xD6\xB5\xC4\xCE\xBB\xCD\xBC\xCA\xFD\xBE\xDD\xBB\xF2"
    "\xCE\xDE\xB7\xA8\xCA\xB6\xB1\xF0\xB5\xC4\xCE\xC4\xBC\xFE\xB8\xF1\xCA\xBD";
inline const std::string kNoImage =  // 位图尚未创建，没有可用数据
    "\xCE\xBB\xCD\xBC\xC9\xD0\xCE\xB4\xB4\xB4\xBD\xA8\xA3\xAC\xC3\xBB\xD3\xD0\xBF\xC9"
    "\xD3\xC3\xCA\xFD\xBE\xDD";
inline const std::string kOutOfBounds =  // 像素点坐标越界
    "\xCF\xF1\xCB\xD8\xB5\xE3\xD7\xF8\xB1\xEA\xD4\xBD\xBD\xE7";
inline const std::string kBadIndex =  // 颜色索引无效
    "\xD1\xD5\xC9\xAB\xCB\xF7\xD2\xFD\xCE\xDE\xD0\xA7";

inline std::span<const std::uint8_t> View(const Bytes& b) { return {b.data(), b.size()}; }
inline std::string Text(const 位图& map) { return map.errorText(); }

gridseek::ByteSequence ToSequence(const Bytes& b);

// Loads `file` (or the file written from `image`) into `map` with the copying
// load. A file that does not load fails with the map report's reason.
::testing::AssertionResult Load(位图& map, const Bytes& file);
::testing::AssertionResult Load(位图& map, const testbmp::Image& image);

Bytes With32(Bytes b, std::size_t at, std::uint32_t v);
Bytes With16(Bytes b, std::size_t at, std::uint16_t v);
Bytes Padded(Bytes b, std::size_t length);
Bytes Truncated(Bytes b, std::size_t length);

// The pixel area of a loaded image, as bytes, for checking what a write stored.
Bytes Area(const 位图& map);

constexpr Colour Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

// Distinct colours for a colour table of `n` entries.
std::vector<Colour> DistinctTable(std::size_t n);

// The 2 x 2, 24-bit, 40-byte-header file of 70 bytes (bfOffBits 54, row size 8).
Bytes TwoByTwo24();

// ---------------------------------------------------------------------------
// Every depth with both header kinds

struct DepthCase {
  std::uint16_t bits;
  bool core;
};

inline constexpr std::uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};

inline constexpr DepthCase kAllDepths[] = {{1, false},  {4, false},  {8, false}, {16, false}, {24, false},
                                           {32, false}, {1, true},   {4, true},  {8, true},   {16, true},
                                           {24, true},  {32, true}};

std::string Describe(const DepthCase& d);

// A 5 x 3 image of the depth with a pattern of raw pixel values.
testbmp::Image Pattern(const DepthCase& d);

// Pattern(d) as a file, padded to 1100 bytes so that every colour-table test
// passes.
Bytes PatternFile(const DepthCase& d);

// What a pixel of `image` holding the raw value reads as.
Colour Expected(const testbmp::Image& image, std::uint32_t raw);

// A test of the pattern of one depth and header kind (the parameter), loaded
// from PatternFile; every DepthCase of kAllDepths is one instance.
class BitmapPattern : public ::testing::TestWithParam<DepthCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(Load(map, PatternFile(GetParam()))); }

  testbmp::Image image = Pattern(GetParam());
  位图 map;
};

// ---------------------------------------------------------------------------
// Pixel areas that do not hold every pixel

struct PartialCase {
  std::string name;
  Bytes file;
  std::vector<std::pair<std::int32_t, std::int32_t>> addressable;
  std::vector<std::pair<std::int32_t, std::int32_t>> unaddressable;
};

std::vector<PartialCase> PartialAreas();

}  // namespace bitmaptest
