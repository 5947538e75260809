#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/bmp_header.h"

namespace gridseek {

// Things worth telling a user about a map that loads but whose cells will not
// read as they may expect; each is one bit of MapReport::notes.
enum class MapNote : std::uint32_t {
  topRowFirst = 1,     // negative height: no position is addressable
  noPixels = 2,        // width or height 0
  sixteenBits = 4,     // no 16-bit pixel ever reads as white
  shortPixelArea = 8,  // the pixel bytes end before the last row
};

// What hosts report to their users about a map's bytes, from the same checks
// a search's load makes.
struct MapReport {
  HeaderProblem problem = HeaderProblem::none;  // none: the map loads
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t notes = 0;            // MapNote bits; 0 when the map does not load
  std::uint64_t addressableRows = 0;  // rows whose pixels the file holds

  bool Has(MapNote note) const noexcept { return (notes & static_cast<std::uint32_t>(note)) != 0; }
  void Add(MapNote note) noexcept { notes |= static_cast<std::uint32_t>(note); }
};

MapReport ReportMap(std::span<const std::uint8_t> file) noexcept;

// The report in words, one line each, written to `out` (at most `capacity`
// - 1 bytes and a terminating 0; the text is cut there). A map that does not
// load gives one line that says why, worded to follow "the map is not a BMP
// file the library reads: ". A map that loads gives "ok WIDTH HEIGHT BITS",
// then one line per note. Returns the length the whole text needs.
std::size_t DescribeMap(std::span<const std::uint8_t> file, char* out, std::size_t capacity) noexcept;

}  // namespace gridseek
