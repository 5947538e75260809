#pragma once

#include <cstdint>
#include <span>

#include "bitmap/bmp_view.h"
#include "common/colour.h"

namespace gridseek {

// The colours a map's pixels read as, straight from a BmpView, as 位图 reads
// them: the palette entry at 1, 4 and 8 bits (black for an index at or past
// the colour count), each 5-bit channel times 8 at 16 bits, the three bytes at
// 24 and 32 bits. Every position the map does not hold (outside the picture,
// past a short pixel area, any row of a picture stored top row first) reads
// black.

// The colour of pixel (x, y).
Colour ColourAt(const BmpView& map, std::int32_t x, std::int32_t y) noexcept;

// The colours of pixels (0, y) to (out.size() - 1, y), into `out`.
void ReadRowColours(const BmpView& map, std::int32_t y, std::span<Colour> out) noexcept;

}  // namespace gridseek
