#pragma once

#include <cstddef>
#include <cstdint>

#include "common/growing_buffer.h"

namespace gridseek {

// A path record of exact coordinates, (x, y) int32 pairs, appended to a
// buffer: a path searcher's Record (see path_driver.h).
class ExactRecord {
 public:
  explicit ExactRecord(GrowingBuffer<std::int32_t>& cells) noexcept : cells_(cells) {}

  bool Begin(std::size_t count) noexcept {
    if (count > SIZE_MAX / 2) return false;
    at_ = cells_.Extend(2 * count);
    return at_ != nullptr;
  }
  void Put(std::size_t i, std::int32_t x, std::int32_t y) noexcept {
    at_[2 * i] = x;
    at_[2 * i + 1] = y;
  }

 private:
  GrowingBuffer<std::int32_t>& cells_;
  std::int32_t* at_ = nullptr;
};

}  // namespace gridseek
