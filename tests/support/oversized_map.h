#pragma once
// The map that out-of-storage tests hand the library: a 1-bit image 65536
// cells wide and 2^31 - 1 high, whose count claims far more bytes than exist.
// Every row up to the claimed end is addressable, so a search grid of the
// whole map (a byte a cell, plus a one-cell frame) cannot be had. The bytes
// that do exist are the headers and the first kRealRows stored rows, all
// white (the other colour is red, which the ore search's marks then read as):
// a search from (kStartX, kStartY) floods the window around its start
// over those rows, leaves it, and then asks for the grid of the whole map.
// A path search to kFarGoal asks for it at once, before it reads any pixel.

#include <cstdint>
#include <utility>
#include <vector>

namespace oversized {

inline constexpr std::uint64_t kWidth = 65536;
inline constexpr std::uint64_t kRowSize = kWidth / 8;
inline constexpr std::uint64_t kRealRows = 512;
inline constexpr std::int32_t kHeight = 0x7FFFFFFF;
inline constexpr std::uint32_t kPixelOffset = 62;

// The start lies in the middle of the rows that exist (y counts from the top;
// the first stored row is the bottom one).
inline constexpr std::int32_t kStartX = 1000;
inline constexpr std::int32_t kStartY = kHeight - 1 - static_cast<std::int32_t>(kRealRows / 2);
inline constexpr std::pair<std::int32_t, std::int32_t> kFarGoal{60000, kStartY - 100000};

// The claimed count: beyond any 32-bit allocation, and on 64 bits beyond any
// commit limit.
inline constexpr std::uint64_t kCount = sizeof(void*) >= 8 ? std::uint64_t{1} << 40 : 0x7FFFFFFFu;

// The bytes that exist.
inline std::vector<std::uint8_t> RealBytes() {
  std::vector<std::uint8_t> file(kPixelOffset + kRealRows * kRowSize, 0xFF);
  const std::uint8_t headers[kPixelOffset] = {
      'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, kPixelOffset, 0, 0, 0,  // bfSize 0, bfOffBits 62
      40, 0, 0, 0, 0, 0, 1, 0,                                  // biSize, biWidth 65536
      0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 1, 0,                       // biHeight 2^31 - 1, planes 1, 1 bit
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // compression .. resolution
      2, 0, 0, 0, 0, 0, 0, 0,                                   // 2 colours
      0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0,                       // red, white
  };
  for (std::uint32_t i = 0; i < kPixelOffset; ++i) file[i] = headers[i];
  return file;
}

// What the grid of the whole map asks for: (width + 2) x (addressable rows + 2) bytes.
inline constexpr std::uint64_t GridBytes() {
  const std::uint64_t rows = (kCount - kPixelOffset - 1) / kRowSize + 1;
  return (kWidth + 2) * (rows + 2);
}

}  // namespace oversized
