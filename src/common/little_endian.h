#pragma once

#include <cstdint>

namespace gridseek {

// Integers stored low byte first, as BMP files, 16-bit pixels and the result
// records hold them. Each reads or writes exactly its width at `bytes`, which
// needs no alignment.

constexpr std::uint16_t ReadLittleEndian16(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint16_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8);
}

constexpr std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) noexcept {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

constexpr void PutLittleEndian16(std::uint8_t* bytes, std::uint16_t value) noexcept {
  bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(std::uint32_t{value} >> 8);
}

constexpr void PutLittleEndian32(std::uint8_t* bytes, std::uint32_t value) noexcept {
  bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
  bytes[2] = static_cast<std::uint8_t>(value >> 16 & 0xFF);
  bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace gridseek
