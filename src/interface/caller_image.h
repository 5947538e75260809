#pragma once

#include <cstdint>
#include <span>

namespace gridseek {

// The caller's image, read where it lies: `count` bytes from `address`. A
// count of 0 or below, or the address 0, gives the empty image without
// reading anything. The searches only ever read these bytes; they stay the
// caller's (or, when the caller passes the previous result back, the result
// buffer's, which is replaced only after the search is done with them).
std::span<const std::uint8_t> ViewCallerImage(std::intptr_t address, std::intptr_t count) noexcept;

}  // namespace gridseek
