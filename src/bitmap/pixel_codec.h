#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap/bmp_view.h"
#include "common/colour.h"
#include "common/little_endian.h"

namespace gridseek {

// How a pixel's bytes read and are written, for every depth (x counts from
// the left; `at` is the pixel's offset in the pixel area, PixelGeometry::Locate):
//   1 bit   byte x/8, bit 7-(x%8)       palette index
//   4 bits  byte x/2, even x high nibble palette index
//   8 bits  byte x                      palette index
//   16 bits word at 2x: blue 0-4, green 5-9, red 10-14; reads channel*8
//   24 bits bytes at 3x: blue, green, red
//   32 bits bytes at 4x: blue, green, red, fourth byte untouched
// A palette index not below the colour count reads as 0.

// Calls `use` with the function that decodes pixel x of the stored row that
// starts at `row`, at the image's depth, so that a loop over a row chooses
// the depth once.
template <class Use>
auto WithRowDecoder(const BmpView& image, const std::uint8_t* row, Use use) noexcept {
  const auto colour16 = [](const std::uint8_t* px) {
    const std::uint32_t word = ReadLittleEndian16(px);
    return ColourFromRgb((word >> 10 & 31) * 8, (word >> 5 & 31) * 8, (word & 31) * 8);
  };
  const auto colourOfBytes = [](const std::uint8_t* px) { return ColourFromRgb(px[2], px[1], px[0]); };
  switch (image.BitsPerPixel()) {
    case 1: return use([&](std::size_t x) { return image.ColourOfIndex(std::uint32_t{row[x / 8]} >> (7 - x % 8) & 1u); });
    case 4:
      return use([&](std::size_t x) {
        const std::uint32_t both = row[x / 2];
        return image.ColourOfIndex(x % 2 == 0 ? both >> 4 : both & 0x0Fu);
      });
    case 8: return use([&](std::size_t x) { return image.ColourOfIndex(row[x]); });
    case 16: return use([&](std::size_t x) { return colour16(row + 2 * x); });
    case 24: return use([&](std::size_t x) { return colourOfBytes(row + 3 * x); });
    default: return use([&](std::size_t x) { return colourOfBytes(row + 4 * x); });
  }
}

// The colour of the pixel at `at` in column x.
Colour DecodePixel(const BmpView& image, std::uint64_t at, std::int32_t x) noexcept;

// Stores `colour` in the pixel at `at` in column x of `pixels` (the image's
// pixel area, writable): the nearest palette index at 1, 4 and 8 bits, the top
// five bits a channel at 16, the three bytes at 24 and 32. False, with
// nothing stored, when the nearest index does not fit the depth.
bool EncodePixel(const BmpView& image, std::uint8_t* pixels, std::uint64_t at, std::int32_t x,
                 Colour colour) noexcept;

}  // namespace gridseek
