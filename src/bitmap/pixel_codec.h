#pragma once

#include <cstdint>

#include "bitmap/bmp_view.h"
#include "common/colour.h"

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

// The colour of the pixel at `at` in column x.
Colour DecodePixel(const BmpView& image, std::uint64_t at, std::int32_t x) noexcept;

// Stores `colour` in the pixel at `at` in column x of `pixels` (the image's
// pixel area, writable): the nearest palette index at 1, 4 and 8 bits, the top
// five bits a channel at 16, the three bytes at 24 and 32. False, with
// nothing stored, when the nearest index does not fit the depth.
bool EncodePixel(const BmpView& image, std::uint8_t* pixels, std::uint64_t at, std::int32_t x,
                 Colour colour) noexcept;

}  // namespace gridseek
