#pragma once

#include <cstddef>
#include <cstdint>

#include "search/cell.h"
#include "search/edge_cells.h"
#include "search/flood_observer.h"
#include "search/search_grid.h"
#include "search/search_scratch.h"

namespace gridseek {

// The breadth-first flood of the ore search, from one start, on one grid:
// cells are expanded in the order they were queued, each examining its eight
// neighbours in the neighbour order. A white neighbour is marked and queued;
// then, with kStopAtOre, a neighbour that reads black ends the search (a fresh
// mark reads black when the map's paint colour does). Without kStopAtOre the
// flood covers everything it reaches, the start marked as its root, and
// reports each cell's breadth-first level to its observer.
//
// A mark records the neighbour number by which the cell was queued, so the
// parents of a flood can be read off the grid afterwards.
template <class Index, class Observer, bool kStopAtOre>
class OreFlood {
 public:
  enum class Stop { ore, exhausted, leftWindow };

  // The frontier must hold storage (RingQueue::Reserve).
  OreFlood(SearchGrid& grid, RingQueue<Index>& frontier, std::int32_t startX, std::int32_t startY,
           bool marksReadBlack, Observer& observer) noexcept
      : grid_(grid),
        cells_(grid.cells()),
        stride_(grid.stride()),
        frontier_(frontier),
        startX_(startX),
        startY_(startY),
        marksReadBlack_(kStopAtOre && marksReadBlack),
        observer_(observer) {
    frontier.Clear();
  }

  Stop Run() noexcept {
    if (ExpandStart()) return stop_;
    if (!grid_.complete() && ExpandInOrder<true>()) return stop_;
    ExpandInOrder<false>();
    return stop_;
  }

  // After Stop::ore: the expanded cell and the direction code of its
  // neighbour that reads black.
  std::int32_t hitX() const noexcept { return hitX_; }
  std::int32_t hitY() const noexcept { return hitY_; }
  unsigned hitCode() const noexcept { return hitCode_; }

 private:
  // What examining one neighbour came to.
  enum class Probe { next, ore, leftWindow };

  // Both tests on neighbour n, reached by neighbour number d: a white cell is
  // marked and queued, then the cell is ore when it reads black. While the
  // grid is being classified (kLazy), a white cell may be one on a tile's
  // edge or beyond a window.
  template <bool kLazy>
  Probe Examine(std::size_t n, unsigned d) noexcept {
    const Cell c = cells_[n];
    if constexpr (kLazy) {
      if (MayBeWhite(c)) {
        if (c != Cell::white) {
          if (c == Cell::beyondWindow) return Probe::leftWindow;
          edges_.Add(n);
        }
        Queue(n, d);
        return marksReadBlack_ ? Probe::ore : Probe::next;
      }
    } else {
      if (c == Cell::white) {
        Queue(n, d);
        return marksReadBlack_ ? Probe::ore : Probe::next;
      }
    }
    return kStopAtOre && c == Cell::black ? Probe::ore : Probe::next;
  }

  void Queue(std::size_t n, unsigned d) noexcept {
    cells_[n] = MarkCell(d);
    frontier_.Push(static_cast<Index>(n));
  }


  bool Stopped(Probe probe, std::int32_t x, std::int32_t y, unsigned d) noexcept {
    if (probe == Probe::leftWindow) {
      stop_ = Stop::leftWindow;
    } else {
      stop_ = Stop::ore;
      hitX_ = x;
      hitY_ = y;
      hitCode_ = DirectionCode(d);
    }
    return true;
  }

  // The start may lie anywhere (outside the map every position reads black).
  // The ore search neither examines nor marks it before its expansion, so a
  // neighbour may queue or find it later like any cell; a flood that covers
  // everything marks it as its root.
  bool ExpandStart() noexcept {
    if constexpr (Observer::kWatches) observer_.ExpandedStart(startX_, startY_);
    if constexpr (!kStopAtOre) {
      if (const auto start = grid_.IndexOf(startX_, startY_)) {
        grid_.Classify(*start);
        cells_[*start] = kStartMark;
      }
    }
    for (unsigned d = 0; d < 8; ++d) {
      const auto n = grid_.ClassifiedNeighbour(startX_, startY_, d);
      const Probe probe = n ? Examine<true>(*n, d) : kStopAtOre ? Probe::ore : Probe::next;
      if (probe != Probe::next) return Stopped(probe, startX_, startY_, d);
    }
    edges_.Prepare(grid_);
    levelLeft_ = frontier_.size();
    return false;
  }

  // Expands the frontier until the search stops (true) or, while kLazy,
  // until the grid becomes complete (false).
  template <bool kLazy>
  bool ExpandInOrder() noexcept {
    while (!frontier_.empty()) {
      const std::size_t expanded = frontier_.Pop();
      if constexpr (Observer::kWatches) {
        if (levelLeft_ == 0) {
          ++depth_;
          levelLeft_ = frontier_.size() + 1;
        }
        --levelLeft_;
        observer_.Expanded(grid_, expanded, depth_);
      }
      for (unsigned d = 0; d < 8; ++d) {
        const Probe probe = Examine<kLazy>(expanded + NeighbourStep(stride_, d), d);
        if (probe != Probe::next) [[unlikely]]
          return Stopped(probe, grid_.XOf(expanded), grid_.YOf(expanded), d);
      }
      if constexpr (kLazy) {
        if (!edges_.empty()) {
          edges_.Prepare(grid_);
          if (grid_.complete()) return false;
        }
      }
    }
    stop_ = Stop::exhausted;
    return true;
  }

  SearchGrid& grid_;
  Cell* const cells_;
  const std::size_t stride_;
  RingQueue<Index>& frontier_;
  const std::int32_t startX_;
  const std::int32_t startY_;
  const bool marksReadBlack_;
  Observer& observer_;
  Stop stop_ = Stop::exhausted;
  std::int32_t hitX_ = 0, hitY_ = 0;
  unsigned hitCode_ = 0;
  EdgeCells edges_;
  std::uint64_t depth_ = 1;      // of the cells being expanded, once the start's are
  std::size_t levelLeft_ = 0;    // cells of that depth still in the frontier
};

}  // namespace gridseek
