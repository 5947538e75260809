#pragma once

#include <cstddef>
#include <cstdint>

#include "search/expansion_trace.h"
#include "search/search_grid.h"

namespace gridseek {

// A flood observer that records the expanded cells' coordinates in an
// ExpansionTrace.
class TraceObserver {
 public:
  static constexpr bool kWatches = true;

  explicit TraceObserver(ExpansionTrace& trace) noexcept : trace_(trace) {}

  void Restart() noexcept { trace_.Reset(); }
  void ExpandedStart(std::int32_t x, std::int32_t y) noexcept { trace_.Expanded(x, y); }
  void Expanded(const SearchGrid& grid, std::size_t cell, std::uint64_t) noexcept {
    trace_.Expanded(grid.XOf(cell), grid.YOf(cell));
  }

 private:
  ExpansionTrace& trace_;
};

}  // namespace gridseek
