#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "bitmap/bmp_header.h"
#include "bitmap/pixel_geometry.h"
#include "common/colour.h"

namespace gridseek {

// A BMP file read where it lies: its headers checked exactly as a load checks
// them, its colour table decoded and its pixel area located, with nothing
// copied. The view borrows the file's bytes and is valid as long as they are.
struct BmpView {
  BmpHeader header;
  PixelGeometry geometry;
  const std::uint8_t* pixels = nullptr;  // the pixel area: from bfOffBits to the end of the file
  std::array<Colour, 256> table{};       // the colour-table entries a pixel index can reach

  std::uint32_t BitsPerPixel() const noexcept { return geometry.bitsPerPixel(); }

  // What a pixel holding the palette index reads as: its table entry, or 0
  // for an index at or past the colour count.
  Colour ColourOfIndex(std::uint32_t index) const noexcept {
    return index < header.colourCount ? table[index] : kBlack;
  }

  // The palette that writes to a 1-, 4- or 8-bit image match colours
  // against: the first min(colour count, 256) table entries.
  std::span<const Colour> Palette() const noexcept {
    return std::span(table).first(header.colourCount < 256 ? header.colourCount : 256);
  }

  // What any pixel of the image reads as after a write of `colour` to it, or
  // nullopt when such a write fails and leaves the pixel as it was (a palette
  // index that does not fit the depth). Every pixel of an image encodes a
  // colour alike, so one answer holds for all of them.
  std::optional<Colour> ReadBackOfWrite(Colour colour) const noexcept;
};

// The view of `file`, or nullopt when the file does not load.
std::optional<BmpView> ViewBmp(std::span<const std::uint8_t> file) noexcept;

}  // namespace gridseek
