// Reading real pictures: colour keys, tolerance and clearance against a
// literal model (位图 reads each pixel, the clearance square is probed cell
// by cell) on random small maps of every depth, and the file that comes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_view.h"
#include "bitmap/picture_reading.h"
#include "support/bmp_writer.h"
#include "support/random_maps.h"
#include "support/result_bytes.h"

namespace {

using gridseek::CellKind;
using gridseek::ColourKey;
using gridseek::Colour;
using testrandom::Bytes;
using testrandom::Rng;

struct Options {
  std::vector<ColourKey> keys;
  std::uint32_t tolerance = 0;
  std::uint32_t clearance = 0;
};

std::optional<Bytes> Read(const Bytes& file, const Options& options) {
  const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
  if (!view) return std::nullopt;
  const std::optional<gridseek::ByteSequence> read =
      gridseek::ReadPicture(*view, {options.keys, options.tolerance, options.clearance});
  if (!read) ADD_FAILURE() << "out of memory on a small map";
  if (!read) return std::nullopt;
  return Bytes(read->data(), read->data() + read->size());
}

// ---- The model -------------------------------------------------------------

bool Near(Colour a, Colour b, std::uint32_t tolerance) {
  for (const int shift : {0, 8, 16}) {
    const int p = static_cast<int>(a >> shift & 255), q = static_cast<int>(b >> shift & 255);
    if (static_cast<std::uint32_t>(std::abs(p - q)) > tolerance) return false;
  }
  return true;
}

CellKind ModelKind(Colour colour, const Options& o) {
  for (const ColourKey& key : o.keys)
    if (Near(colour, key.colour, key.tolerance)) return key.kind;
  if (Near(colour, 0xFFFFFF, o.tolerance)) return CellKind::floor;
  if (Near(colour, 0, o.tolerance)) return CellKind::ore;
  return CellKind::wall;
}

Colour ColourOfKind(CellKind kind) {
  return kind == CellKind::floor ? 0xFFFFFF : kind == CellKind::ore ? 0 : 0x808080;
}

// What cell (x, y) of a loaded map of w x h cells reads as: the greatest kind
// in its square, probed cell by cell; a probe past the picture's edge is wall.
std::vector<CellKind> ModelCells(gridseek::位图& map, const Options& o) {
  const std::int32_t w = map.Header().biWidth, h = map.Header().biHeight;
  std::vector<CellKind> base(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) base[static_cast<std::size_t>(y * w + x)] = ModelKind(map.ReadPixel(x, y), o);
  const auto r = static_cast<std::int64_t>(o.clearance);
  std::vector<CellKind> cells(base.size());
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      // Probes past the edge all read wall: one of them stands for the rest.
      CellKind most = x - r < 0 || x + r >= w || y - r < 0 || y + r >= h ? CellKind::wall : CellKind::floor;
      for (std::int64_t py = std::max<std::int64_t>(0, y - r); py <= std::min<std::int64_t>(h - 1, y + r); ++py)
        for (std::int64_t px = std::max<std::int64_t>(0, x - r); px <= std::min<std::int64_t>(w - 1, x + r); ++px)
          most = std::max(most, base[static_cast<std::size_t>(py * w + px)]);
      cells[static_cast<std::size_t>(y * w + x)] = most;
    }
  }
  return cells;
}

std::string OptionsText(const Options& o) {
  std::string text = "tolerance " + std::to_string(o.tolerance) + ", clearance " + std::to_string(o.clearance);
  for (const ColourKey& key : o.keys)
    text += ", key " + std::to_string(key.colour) + "~" + std::to_string(key.tolerance) + "->" +
            std::to_string(static_cast<int>(key.kind));
  return text;
}

// Compares the file read from `file` under `o` with the model: the same
// header size, the same positions held, every cell the model's colour.
void ExpectModel(const Bytes& file, const Options& o, const std::string& description) {
  gridseek::位图 map;
  if (!map.载入数据(file)) return;
  SCOPED_TRACE(description + "; " + OptionsText(o) + "\n" + testresult::MapText(file));
  const std::optional<Bytes> read = Read(file, o);
  ASSERT_TRUE(read);
  gridseek::位图 out;
  ASSERT_TRUE(out.载入数据(*read));
  ASSERT_EQ(out.Header().biBitCount, 24);
  ASSERT_EQ(out.Header().biWidth, map.Header().biWidth);
  ASSERT_EQ(out.Header().biHeight, map.Header().biHeight);
  const std::int32_t w = map.Header().biWidth, h = map.Header().biHeight;
  // A cell the map does not hold reads black; when that is ore, the file
  // holds the same cells, else all of them.
  const bool blackIsOre = ModelKind(0, o) == CellKind::ore;
  if (w <= 0 || h <= 0 || (blackIsOre && map.Geometry().AddressableRows() == 0)) {
    EXPECT_EQ(read->size(), 55u) << "nothing held: the headers and one byte";
    return;
  }
  const std::vector<CellKind> expected = ModelCells(map, o);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      ASSERT_EQ(out.Geometry().Locate(x, y).has_value(), !blackIsOre || map.Geometry().Locate(x, y).has_value())
          << "(" << x << ", " << y << ")\nread as:\n" << testresult::MapText(*read);
      ASSERT_EQ(out.ReadPixel(x, y), ColourOfKind(expected[static_cast<std::size_t>(y * w + x)]))
          << "(" << x << ", " << y << ")\nread as:\n" << testresult::MapText(*read);
    }
  }
}

// ---- Random maps of near colours -------------------------------------------

// A channel near 0 or 255 (or a key's), or anywhere.
std::uint32_t NearChannel(Rng& rng, std::uint32_t target) {
  if (rng.Percent(15)) return rng.Below(256);
  const std::int32_t off = rng.Percent(30) ? 0 : rng.Between(-40, 40);
  return static_cast<std::uint32_t>(std::clamp<std::int32_t>(static_cast<std::int32_t>(target) + off, 0, 255));
}

Colour NearColour(Rng& rng, const std::vector<ColourKey>& keys) {
  const std::uint32_t roll = rng.Below(10);
  Colour target = roll < 4 ? 0xFFFFFF : roll < 7 ? 0 : 0x808080;
  if (!keys.empty() && rng.Percent(35)) target = keys[rng.Below(static_cast<std::uint32_t>(keys.size()))].colour;
  if (rng.Percent(10)) return rng.Below(1u << 24);
  return NearChannel(rng, target & 255) | NearChannel(rng, target >> 8 & 255) << 8 |
         NearChannel(rng, target >> 16 & 255) << 16;
}

std::vector<ColourKey> RandomKeys(Rng& rng, std::uint32_t most) {
  std::vector<ColourKey> keys(most == 0 ? 0 : rng.Below(most + 1));
  static constexpr Colour kKeyColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00C0FF, 0xD0E0E8, 0x202020, 0x808080};
  for (ColourKey& key : keys) {
    key.colour = rng.Percent(70) ? kKeyColours[rng.Below(7)] : rng.Below(1u << 24);
    key.tolerance = rng.Percent(10) ? 255 : rng.Below(50);
    key.kind = static_cast<CellKind>(rng.Below(3));
  }
  return keys;
}

testbmp::Image NearColourImage(Rng& rng, const std::vector<ColourKey>& keys) {
  static constexpr std::uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
  const std::uint16_t bits = kDepths[rng.Below(6)];
  testbmp::Image image(rng.Between(1, 14), rng.Between(1, 14), bits);
  image.fourthByte = rng.Below(256);
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    image.palette.resize(1 + rng.Below(std::min(full, 24u)));
    for (Colour& entry : image.palette) entry = NearColour(rng, keys);
    for (std::uint32_t& p : image.pixels) p = rng.Below(std::min(full, static_cast<std::uint32_t>(image.palette.size()) + 2));
  } else if (bits == 16) {
    // Channels of 5 bits read times 8: 248 at most, so white is 7 away.
    const auto channel = [&rng] {
      static constexpr std::uint32_t kNear[] = {0, 1, 2, 29, 30, 31};
      return rng.Percent(80) ? kNear[rng.Below(6)] : rng.Below(32);
    };
    for (std::uint32_t& p : image.pixels) p = channel() | channel() << 5 | channel() << 10 | rng.Below(2) << 15;
  } else {
    for (std::uint32_t& p : image.pixels) p = NearColour(rng, keys);
  }
  return image;
}

Bytes NearColourMap(Rng& rng, const std::vector<ColourKey>& keys, std::string& description) {
  const testbmp::Image image = NearColourImage(rng, keys);
  Bytes file = testbmp::Write(image);
  description = std::to_string(image.width) + "x" + std::to_string(image.height) + ", " +
                std::to_string(image.bitCount) + " bits";
  if (rng.Percent(12)) {  // a pixel area that ends early
    const std::size_t pixels = file.size() - testbmp::PixelOffset(image);
    const std::size_t cut = 1 + rng.Below(static_cast<std::uint32_t>(pixels - 1));
    file.resize(file.size() - cut);
    testbmp::PutU32(file, testbmp::field::bfSize, 0);
    description += ", cut " + std::to_string(cut) + " bytes";
  }
  return file;
}

// ---- Each option against the model ------------------------------------------

struct OptionCase {
  const char* name;
  std::uint32_t mostKeys;
  std::uint32_t leastTolerance, mostTolerance;
  std::uint32_t leastClearance, mostClearance;
};

TEST(PictureReading, EachOptionAgainstTheModelOnRandomMaps) {
  const OptionCase cases[] = {
      {"the exact rule", 0, 0, 0, 0, 0},
      {"tolerance", 0, 0, 127, 0, 0},
      {"tolerance past 127: floor before ore", 0, 128, 255, 0, 0},
      {"colour keys", 4, 0, 0, 0, 0},
      {"colour keys, then a tolerance", 4, 0, 127, 0, 0},
      {"clearance", 0, 0, 0, 1, 4},
      {"clearance as wide as the picture or wider", 0, 0, 0, 6, 20},
      {"everything at once", 3, 0, 127, 1, 5},
      {"more keys than fit one lookup table", 90, 0, 127, 0, 2},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rng rng(0x9E3779B9u ^ std::hash<std::string>{}(c.name));
    for (int i = 0; i < 500; ++i) {
      Options o;
      o.keys = RandomKeys(rng, c.mostKeys);
      o.tolerance = c.leastTolerance + rng.Below(c.mostTolerance - c.leastTolerance + 1);
      o.clearance = c.leastClearance + rng.Below(c.mostClearance - c.leastClearance + 1);
      std::string description;
      const Bytes file = NearColourMap(rng, o.keys, description);
      ExpectModel(file, o, description);
      // Headers, palettes and damage of every kind, too.
      const testrandom::RandomMap other = testrandom::SmallMap(rng);
      ExpectModel(other.file, o, other.description);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(PictureReading, ClearanceOfTheLargestRadiusOnSmallMaps) {
  Rng rng(65535);
  for (int i = 0; i < 200; ++i) {
    const testrandom::RandomMap map = testrandom::SmallMap(rng);
    ExpectModel(map.file, Options{{}, rng.Below(128), 65535}, map.description);
    if (HasFatalFailure()) return;
  }
}

// With every option off a cell reads as the exact rule says: white floor,
// black ore, every other colour wall.
TEST(PictureReading, EveryOptionOffIsTheExactRule) {
  Rng rng(20260425);
  int compared = 0;
  for (int i = 0; i < 1500; ++i) {
    const testrandom::RandomMap map = i % 3 == 0   ? testrandom::SmallMap(rng)
                                      : i % 3 == 1 ? testrandom::TiledMap(rng)
                                                   : testrandom::RunsMap(rng);
    gridseek::位图 in;
    if (!in.载入数据(map.file)) continue;
    const std::optional<Bytes> read = Read(map.file, Options{});
    ASSERT_TRUE(read);
    gridseek::位图 out;
    ASSERT_TRUE(out.载入数据(*read));
    const std::int32_t w = in.Header().biWidth, h = in.Header().biHeight;
    for (std::int32_t y = -1; y <= h; ++y) {
      for (std::int32_t x = -1; x <= w; ++x) {
        const Colour c = in.ReadPixel(x, y);
        const Colour exact = c == 0xFFFFFF ? c : c == 0 ? 0 : 0x808080;
        ASSERT_EQ(out.ReadPixel(x, y), exact) << map.description << " (" << x << ", " << y << ")";
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

// ---- Small pictures that show each rule -------------------------------------

struct ToleranceCase {
  Colour colour;
  std::uint32_t tolerance;
  CellKind kind;
};

TEST(PictureReading, ToleranceIsPerChannel) {
  const ToleranceCase cases[] = {
      {0xFFFFFF, 0, CellKind::floor},   {0xFEFFFF, 0, CellKind::wall},   {0x000000, 0, CellKind::ore},
      {0x000001, 0, CellKind::wall},    {0xFAFAFA, 5, CellKind::floor},  {0xFAFAF9, 5, CellKind::wall},
      {0x050505, 5, CellKind::ore},     {0x060000, 5, CellKind::wall},   {0xFF00FF, 127, CellKind::wall},
      {0x7F7F7F, 127, CellKind::ore},   {0x808080, 127, CellKind::floor}, {0x808080, 126, CellKind::wall},
      {0x7F7F7F, 128, CellKind::floor},  // both ranges hold it: floor is tried first
  };
  for (const ToleranceCase& c : cases) {
    testbmp::Image image(1, 1, 24, c.colour);
    const std::optional<Bytes> read = Read(testbmp::Write(image), Options{{}, c.tolerance, 0});
    ASSERT_TRUE(read);
    gridseek::位图 out;
    ASSERT_TRUE(out.载入数据(*read));
    EXPECT_EQ(out.ReadPixel(0, 0), ColourOfKind(c.kind)) << std::hex << c.colour << " within " << std::dec
                                                         << c.tolerance;
  }
}

TEST(PictureReading, FirstMatchingKeyWinsAndKeysComeBeforeTheTolerance) {
  // Pure red is floor by the first key though the second holds it too; the
  // second makes darker reds ore as far as its tolerance goes; a key makes a
  // near-white wall that the tolerance alone would make floor.
  const std::vector<ColourKey> keys = {{0x0000FF, 20, CellKind::floor},
                                       {0x0000F0, 40, CellKind::ore},
                                       {0xF0F0F0, 3, CellKind::wall}};
  testbmp::Image image(5, 1, 24);
  image.pixels = {0x0000FF, 0x0000C8, 0x0000C7, 0xF2F2F2, 0xFAFAFA};
  const std::optional<Bytes> read = Read(testbmp::Write(image), Options{keys, 16, 0});
  ASSERT_TRUE(read);
  EXPECT_EQ(testresult::MapText(*read), "5 x 1, 24 bits\n.B##.\n");
}

struct ClearanceCase {
  const char* name;
  std::uint32_t clearance;
  std::vector<std::string> map;
  std::vector<std::string> expected;  // what MapText shows: '.' floor, 'B' ore, '#' wall
};

TEST(PictureReading, TheClearanceSquareAndThePicturesEdge) {
  const ClearanceCase cases[] = {
      {"a one-cell agent reads the exact rule", 0, {"..R", ".B#"}, {"..#", ".B#"}},
      {"the edge is wall for a wider agent", 1, {".....", ".....", ".....", "....."},
       {"#####", "#...#", "#...#", "#####"}},
      {"ore wins over wall and edge", 1, {"......", ".B....", "......", "......"},
       {"BBB###", "BBB..#", "BBB..#", "######"}},
      {"a wall widens by r",
       2,
       {"..........", "..........", "..........", "...#......", "..........", "..........", "..........",
        "..........", "..........", ".........."},
       {"##########", "##########", "######..##", "######..##", "######..##", "######..##", "##......##",
        "##......##", "##########", "##########"}},
      {"a gap narrower than the agent closes",
       1,
       {".........", ".........", ".........", "####.####", ".........", ".........", "........."},
       {"#########", "#.......#", "#########", "#########", "#########", "#.......#", "#########"}},
      {"a gap as wide as the agent stays open",
       1,
       {".........", ".........", ".........", "###...###", ".........", ".........", "........."},
       {"#########", "#.......#", "####.####", "####.####", "####.####", "#.......#", "#########"}},
      {"an agent wider than the picture", 9, {"..", ".."}, {"##", "##"}},
  };
  for (const ClearanceCase& c : cases) {
    const std::optional<Bytes> read = Read(testbmp::Write(testbmp::FromText(c.map)), Options{{}, 0, c.clearance});
    ASSERT_TRUE(read);
    std::string expected = std::to_string(c.map[0].size()) + " x " + std::to_string(c.map.size()) + ", 24 bits\n";
    for (const std::string& row : c.expected) expected += row + "\n";
    EXPECT_EQ(testresult::MapText(*read), expected) << c.name;
  }
}

// A pixel area that ends early: the missing pixels read black, so they are
// ore, and ore reaches r cells into what the file holds; the file that comes
// out ends at the same cell.
TEST(PictureReading, ACutPixelAreaIsOreAndTheFileEndsAtTheSameCell) {
  const testbmp::Image image = testbmp::FromText({".....", ".....", ".....", "....."});
  Bytes file = testbmp::Write(image);
  // Rows of 16 bytes; keep the lower two rows and 2 pixels of the next.
  file.resize(testbmp::PixelOffset(image) + 2 * 16 + 6);
  testbmp::PutU32(file, testbmp::field::bfSize, 0);
  const std::optional<Bytes> exact = Read(file, Options{});
  ASSERT_TRUE(exact);
  EXPECT_EQ(testresult::MapText(*exact), "5 x 4, 24 bits\n     \n..   \n.....\n.....\n");
  EXPECT_EQ(exact->size(), 54u + 2 * 16 + 6);
  const std::optional<Bytes> wide = Read(file, Options{{}, 0, 1});
  ASSERT_TRUE(wide);
  EXPECT_EQ(testresult::MapText(*wide), "5 x 4, 24 bits\n     \nBB   \n#BBBB\n#####\n");
}

struct EmptyCase {
  const char* name;
  std::int32_t width, height;
  std::uint16_t bits;
  std::size_t pixelBytes;  // kept of the file's pixel area; 0 keeps them all
};

// A map that holds no cell reads black everywhere; what comes out is the
// same: its header's width and height, and one byte of pixel area (a file
// needs one to load), which holds no pixel.
TEST(PictureReading, AMapThatHoldsNoCellGivesOneThatHoldsNone) {
  const EmptyCase cases[] = {
      {"width 0", 0, 5, 24, 0},
      {"height 0", 5, 0, 8, 0},
      {"rows stored top row first", 3, -4, 24, 0},
      {"rows stored top row first, 1 bit", 40, -2, 1, 0},
      {"a pixel area shorter than a pixel", 4, 4, 32, 3},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name);
    testbmp::Image image(c.width, c.height < 0 ? -c.height : c.height, c.bits, 0xFFFFFF);
    if (c.bits <= 8) image.palette = {0xFFFFFF, 0};
    if (c.bits <= 8) std::fill(image.pixels.begin(), image.pixels.end(), 0);
    Bytes file = testbmp::Write(image);
    if (file.size() == testbmp::PixelOffset(image)) file.push_back(0);  // the file must hold a pixel byte to load
    testbmp::PutU32(file, testbmp::field::biHeight, static_cast<std::uint32_t>(c.height));
    if (c.pixelBytes != 0) file.resize(testbmp::PixelOffset(image) + c.pixelBytes);
    testbmp::PutU32(file, testbmp::field::bfSize, 0);
    for (const std::uint32_t clearance : {0u, 3u}) {
      const std::optional<Bytes> read = Read(file, Options{{}, 0, clearance});
      ASSERT_TRUE(read);
      ASSERT_EQ(read->size(), 55u);
      EXPECT_EQ(testbmp::GetU32(*read, testbmp::field::biWidth), static_cast<std::uint32_t>(c.width));
      EXPECT_EQ(testbmp::GetU32(*read, testbmp::field::biHeight), static_cast<std::uint32_t>(c.height));
      gridseek::位图 out;
      ASSERT_TRUE(out.载入数据(*read));
      EXPECT_EQ(out.Header().biBitCount, 24);
      EXPECT_EQ(out.Geometry().AddressableRows(), 0u);
    }
  }
}

// A header that claims far more pixels than the file holds: where black
// reads as ore the map that comes out holds what the file holds, whatever
// the width (the first one's rows are 4294967296 bytes: more than a 32-bit
// size); where a key makes black floor it must hold every cell, and a map
// that large is refused as storage that cannot be had.
TEST(PictureReading, AHeaderThatClaimsMoreThanTheFileHolds) {
  for (const std::int32_t width : {1431655765, INT32_MAX}) {
    SCOPED_TRACE(width);
    testbmp::Image image(3, 2, 24, 0xFFFFFF);
    Bytes file = testbmp::Write(image);
    file.resize(testbmp::PixelOffset(image) + 9);  // three pixels of the bottom row
    testbmp::PutU32(file, testbmp::field::biWidth, static_cast<std::uint32_t>(width));
    testbmp::PutU32(file, testbmp::field::biHeight, static_cast<std::uint32_t>(INT32_MAX));
    testbmp::PutU32(file, testbmp::field::bfSize, 0);
    for (const std::uint32_t clearance : {0u, 1u}) {
      const std::optional<Bytes> read = Read(file, Options{{}, 0, clearance});
      ASSERT_TRUE(read);
      EXPECT_EQ(read->size(), 54u + 9);
      gridseek::位图 out;
      ASSERT_TRUE(out.载入数据(*read));
      for (std::int32_t x = 0; x < 4; ++x) {
        // Next to ore (the cells the file does not hold) with clearance 1.
        const Colour expected = x < 3 && clearance == 0 ? 0xFFFFFF : 0;
        EXPECT_EQ(out.ReadPixel(x, INT32_MAX - 1), expected) << x;
      }
    }
    if (width == INT32_MAX) {
      // 3 x (2^31 - 1)^2 bytes and more: past the largest object there can be.
      const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
      const ColourKey blackFloor[] = {{0, 0, CellKind::floor}};
      EXPECT_FALSE(gridseek::ReadPicture(*view, {blackFloor, 0, 0}));
    }
  }
}

// The headers are those of the library's own 24-bit writer, field by field.
TEST(PictureReading, TheFileHasTheHeadersOfAnOrdinary24BitMap) {
  const testbmp::Image image = testbmp::FromText({"..#..", ".B..."}, 8);
  testbmp::Image palette = image;
  palette.palette = {0xFFFFFF, 0x808080, 0};
  for (std::uint32_t& p : palette.pixels) p = p == 0xFFFFFF ? 0 : p == 0 ? 2 : 1;
  const std::optional<Bytes> read = Read(testbmp::Write(palette), Options{});
  ASSERT_TRUE(read);
  testbmp::Image expected = testbmp::FromText({"..#..", ".B..."});
  EXPECT_EQ(*read, testbmp::Write(expected));
}

}  // namespace
