#pragma once

#include <cstdint>

#include "common/little_endian.h"

namespace gridseek {

// A 32-bit coordinate or direction code written as its low 16 bits, low byte
// first: no saturation, 65536 becomes 0, -1 stays FF FF.
inline void PutCoordinateWord(std::uint8_t* out, std::int32_t value) noexcept {
  PutLittleEndian16(out, static_cast<std::uint16_t>(value));
}

}  // namespace gridseek
