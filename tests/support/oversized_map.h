#pragma once
// The map that out-of-storage tests hand the library: the headers of a 1-bit
// image 2^31 - 1 pixels wide and high, and a count that claims far more bytes
// than the 62 that exist. Every row up to the claimed end is addressable, so
// the search grid (a byte a cell, plus a one-cell frame) cannot be had; it is
// allocated before any pixel is read, so only the headers are ever read.

#include <cstdint>

namespace oversized {

inline constexpr std::uint8_t kHeaders[62] = {
    'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,       // bfSize 0, bfOffBits 62
    40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F,                 // biSize, biWidth 2^31 - 1
    0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 1, 0,                  // biHeight 2^31 - 1, planes 1, 1 bit
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // compression .. resolution
    2, 0, 0, 0, 0, 0, 0, 0,                              // 2 colours
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,                     // black, white
};

// The claimed count: beyond any 32-bit allocation, and on 64 bits beyond any
// commit limit.
inline constexpr std::uint64_t kCount = sizeof(void*) >= 8 ? std::uint64_t{1} << 40 : 0x7FFFFFFFu;

// What the grid asks for: (width + 2) x (addressable rows + 2) bytes.
inline constexpr std::uint64_t GridBytes() {
  const std::uint64_t side = 0x7FFFFFFFu;
  const std::uint64_t rowSize = (side + 31) / 32 * 4;
  const std::uint64_t rows = (kCount - sizeof kHeaders - 1) / rowSize + 1;
  return (side + 2) * (rows + 2);
}

}  // namespace oversized
