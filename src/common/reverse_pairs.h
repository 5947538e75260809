#pragma once

#include <cstdint>
#include <utility>

namespace gridseek {

// Turns around the order of the (x, y) pairs in [begin, end), each pair kept
// as it is: a path walked from its goal back becomes start first.
inline void ReversePairs(std::int32_t* begin, std::int32_t* end) noexcept {
  while (end - begin > 2) {
    end -= 2;
    std::swap(begin[0], end[0]);
    std::swap(begin[1], end[1]);
    begin += 2;
  }
}

}  // namespace gridseek
