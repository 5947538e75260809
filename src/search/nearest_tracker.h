#pragma once

#include <cstddef>
#include <cstdint>

#include "search/flood_observer.h"
#include "search/search_grid.h"

namespace gridseek {

// Watches a path flood for the expanded cell nearest a goal: the least
// Chebyshev distance max(|x - goal x|, |y - goal y|), then the least depth,
// then the cell expanded first. The start counts: it is expanded first.
// Passes everything on to `inner`.
template <class Inner>
class NearestTracker {
 public:
  static constexpr bool kWatches = true;

  NearestTracker(Inner& inner, std::int32_t goalX, std::int32_t goalY) noexcept
      : inner_(inner), goalX_(goalX), goalY_(goalY) {}

  void Restart() noexcept {
    inner_.Restart();
    bestIsStart_ = true;
  }
  void ExpandedStart(std::int32_t x, std::int32_t y) noexcept {
    if constexpr (Inner::kWatches) inner_.ExpandedStart(x, y);
    bestIsStart_ = true;
    bestDistance_ = Distance(x, y);
    bestDepth_ = 0;
  }
  void Expanded(const SearchGrid& grid, std::size_t cell, std::uint64_t depth) noexcept {
    if constexpr (Inner::kWatches) inner_.Expanded(grid, cell, depth);
    const std::uint64_t distance = Distance(grid.XOf(cell), grid.YOf(cell));
    if (distance < bestDistance_ || (distance == bestDistance_ && depth < bestDepth_)) {
      bestIsStart_ = false;
      bestCell_ = cell;
      bestDistance_ = distance;
      bestDepth_ = depth;
    }
  }

  // The nearest cell: the start, or a cell of the grid the flood ran on.
  bool bestIsStart() const noexcept { return bestIsStart_; }
  std::size_t bestCell() const noexcept { return bestCell_; }

 private:
  std::uint64_t Distance(std::int64_t x, std::int64_t y) const noexcept {
    const std::int64_t dx = x > goalX_ ? x - goalX_ : goalX_ - x;
    const std::int64_t dy = y > goalY_ ? y - goalY_ : goalY_ - y;
    return static_cast<std::uint64_t>(dx > dy ? dx : dy);
  }

  Inner& inner_;
  const std::int64_t goalX_;
  const std::int64_t goalY_;
  bool bestIsStart_ = true;
  std::size_t bestCell_ = 0;
  std::uint64_t bestDistance_ = 0;
  std::uint64_t bestDepth_ = 0;
};

}  // namespace gridseek
