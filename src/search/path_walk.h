#pragma once

#include <cstddef>
#include <cstdint>

#include "search/cell.h"
#include "search/search_grid.h"

namespace gridseek {

// The way back from a cell that a path flood has generated to its start,
// along the marks that record each cell's parent. The start may lie outside
// the grid: the walk ends where the coordinates reach it.
class PathWalk {
 public:
  PathWalk(const SearchGrid& grid, std::size_t cell, std::int32_t startX, std::int32_t startY) noexcept
      : grid_(grid), cell_(cell), startX_(startX), startY_(startY) {}

  // Cells on the path, the start and the cell included.
  std::size_t CellCount() const noexcept {
    std::size_t steps = 0;
    Walk([&](std::int64_t, std::int64_t) { ++steps; });
    return steps + 1;
  }

  // Hands the path's cells to put(x, y) from the walk's cell back to the
  // start, the start included; one walk, where CellCount and Put take two.
  template <class Out>
  void PutBackwards(Out put) const noexcept {
    Walk([&](std::int64_t x, std::int64_t y) { put(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)); });
    put(startX_, startY_);
  }

  // Hands the path's cells to put(i, x, y), i from CellCount() - 1 (the cell)
  // down to 0 (the start).
  template <class Out>
  void Put(std::size_t cellCount, Out put) const noexcept {
    std::size_t i = cellCount - 1;
    Walk([&](std::int64_t x, std::int64_t y) { put(i--, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)); });
    put(0, startX_, startY_);
  }

 private:
  // Calls step(x, y) for each cell from the walk's cell back to the start's
  // child.
  template <class Step>
  void Walk(Step step) const noexcept {
    const Cell* const cells = grid_.cells();
    std::size_t cell = cell_;
    std::int64_t x = grid_.XOf(cell);
    std::int64_t y = grid_.YOf(cell);
    while (x != startX_ || y != startY_) {
      step(x, y);
      const unsigned d = MarkOf(cells[cell]);
      x -= kNeighbourDx[d];
      y -= kNeighbourDy[d];
      cell -= NeighbourStep(grid_.stride(), d);
    }
  }

  const SearchGrid& grid_;
  const std::size_t cell_;
  const std::int32_t startX_;
  const std::int32_t startY_;
};

}  // namespace gridseek
