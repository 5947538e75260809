#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/byte_sequence.h"

namespace gridseek {

// A 24-bit BMP file built in storage of its own without throwing: the headers
// that Bmp24Writer writes (the field layout is in bitmap/bmp24_writer.h) and
// a pixel area from offset 54 on.

inline constexpr std::size_t kBmp24PixelOffset = 54;

// Bytes in a stored row of a 24-bit picture `width` pixels wide: 3 a pixel,
// padded to a multiple of 4.
constexpr std::uint64_t Bmp24RowSize(std::uint32_t width) noexcept { return (24 * std::uint64_t{width} + 31) / 32 * 4; }

// The file's bytes with the headers written, width and height stored as
// given (either may be 0 or negative), and `pixelBytes` bytes of pixel area
// that the caller writes. nullopt when the file's size does not fit in memory
// or the storage cannot be had.
std::optional<ByteSequence> NewBmp24File(std::int32_t width, std::int32_t height, std::uint64_t pixelBytes) noexcept;

}  // namespace gridseek
