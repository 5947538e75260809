#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/out_of_memory.h"

namespace gridseek {

// The cells a search expands, in the order it expands them, for hosts that
// show the search as it runs: (x, y) pairs, at most `limit` of them, and the
// count of all expansions. A search that runs again on a larger grid starts
// the trace afresh.
class ExpansionTrace {
 public:
  constexpr ExpansionTrace() noexcept = default;
  ~ExpansionTrace() { std::free(cells_); }
  ExpansionTrace(const ExpansionTrace&) = delete;
  ExpansionTrace& operator=(const ExpansionTrace&) = delete;

  void SetLimit(std::size_t limit) noexcept { limit_ = limit; }

  void Reset() noexcept {
    recorded_ = 0;
    total_ = 0;
  }

  void Expanded(std::int32_t x, std::int32_t y) noexcept {
    ++total_;
    if (recorded_ == limit_) return;
    if (recorded_ == capacity_) Grow();
    cells_[2 * recorded_] = x;
    cells_[2 * recorded_ + 1] = y;
    ++recorded_;
  }

  const std::int32_t* cells() const noexcept { return cells_; }
  std::size_t recorded() const noexcept { return recorded_; }
  std::uint64_t total() const noexcept { return total_; }

 private:
  void Grow() noexcept {
    const std::size_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    if (capacity > SIZE_MAX / (2 * sizeof(std::int32_t))) OutOfMemory(UINT64_MAX);
    const std::size_t bytes = capacity * 2 * sizeof(std::int32_t);
    auto* cells = static_cast<std::int32_t*>(std::realloc(cells_, bytes));
    if (cells == nullptr) OutOfMemory(bytes);
    cells_ = cells;
    capacity_ = capacity;
  }

  std::int32_t* cells_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t recorded_ = 0;
  std::size_t limit_ = std::size_t{1} << 22;
  std::uint64_t total_ = 0;
};

}  // namespace gridseek
