#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "common/growing_buffer.h"
#include "common/reverse_pairs.h"
#include "search/path_walk.h"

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

  // The whole path of a walk in one pass over its marks: appended from the
  // goal back, then turned around.
  bool Append(const PathWalk& walk) noexcept {
    const std::size_t first = cells_.size();
    bool stored = true;
    walk.PutBackwards([&](std::int32_t x, std::int32_t y) { stored = stored && cells_.Append(x) && cells_.Append(y); });
    if (!stored) {
      cells_.Resize(first);
      return false;
    }
    ReversePairs(cells_.data() + first, cells_.data() + cells_.size());
    return true;
  }

 private:
  GrowingBuffer<std::int32_t>& cells_;
  std::int32_t* at_ = nullptr;
};

}  // namespace gridseek
