#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "search/cell.h"
#include "search/edge_cells.h"
#include "search/flood_observer.h"
#include "search/search_grid.h"
#include "search/search_scratch.h"

namespace gridseek {

// The flood of the path search, from one start, on one grid. It takes cells
// in the open list's order, least score = cost + step length first and among
// equal scores the one appended first, and stops when the goal it is asked
// for has been generated. Its order never depends on the goal, so it can be
// asked for another goal afterwards and goes on from where it stopped: one
// flood answers any number of goals.
//
// Expanding a node of score s reached by a side step (cost s - 1) generates
// scores s + 1 and s + 2; one reached by a diagonal step (cost s - 2)
// generates s and s + 1. So three first-in first-out queues, for the scores
// s, s + 1 and s + 2, taken in turn, give exactly the open list's order.
//
// A cell is marked the moment it is put on the open list and never put there
// again; the mark records the neighbour number by which its parent reached
// it, which is all the walk back to the start needs. The start cell is
// marked too: a second visit of it would generate nothing and could not
// change a path.
//
// kKeepsQueues: the flood goes on after a goal (ContinueTo) and lends the
// queues' storage to its loop, so that a searcher's queries reuse it. A
// flood that runs once (the exports') gives its loop queues of its own from
// the start, which the compiler keeps in registers a little better.
template <class Index, class Observer, bool kKeepsQueues = true>
class PathFlood {
 public:
  enum class Stop { goalReached, exhausted, leftWindow };
  // A goal that is never generated: the flood runs until the open list is empty.
  static constexpr std::size_t kNoGoal = SIZE_MAX;

  // The queues must be prepared (ScoreQueues::Prepare).
  PathFlood(SearchGrid& grid, ScoreQueues<Index>& queues, std::int32_t startX, std::int32_t startY,
            Observer& observer) noexcept
      : grid_(grid),
        cells_(grid.cells()),
        stride_(grid.stride()),
        now_(queues.now),
        next_(queues.next),
        later_(queues.later),
        startX_(startX),
        startY_(startY),
        observer_(observer) {}

  // Floods from the start until `goal` (a grid index, or kNoGoal) has been
  // generated, the open list runs empty or, on a windowed grid, the flood
  // reaches past the window (the grid is then spent).
  Stop RunTo(std::size_t goal) noexcept {
    goal_ = goal;
    return FloodOn(true);
  }

  // Goes on after RunTo (or ContinueTo) stopped at another goal, until
  // `goal` has been generated, and so on as RunTo. A goal generated earlier
  // is not looked for: ask Generated first.
  Stop ContinueTo(std::size_t goal) noexcept {
    static_assert(kKeepsQueues, "a flood that does not keep its queues cannot go on");
    goal_ = goal;
    if (startNext_ < 8) {
      if (FinishStart()) return stop_;
    } else if (interruptedNext_ < 8 && FinishInterrupted()) {
      return stop_;
    }
    return FloodOn(false);
  }

  // After a stop at the goal: the number of steps of the goal's path.
  std::uint64_t goalCost() const noexcept { return goalCost_; }

  // Whether the flood has put the cell on its open list (its parent, and so
  // its path, are fixed then), or the cell is the start.
  bool Generated(std::size_t cell) const noexcept { return IsMark(cells_[cell]); }

 private:
  static constexpr std::size_t kPrefetchDistance = 8;

  Stop FloodOn(bool fromStart) noexcept {
    std::size_t stopped = SIZE_MAX;
    bool leftWindow = false;
    if (Flood(fromStart, stopped, leftWindow)) return stop_;  // at the start
    if (stopped == SIZE_MAX) {
      stop_ = Stop::exhausted;
    } else {
      Interrupted(stopped, leftWindow);
    }
    return stop_;
  }

  // The flood's loop, on locals: the queues' storage is lent to local queues
  // for it, and the probes keep their state in a local struct, so that the
  // compiler can keep all of it in registers across the stores to cells and
  // queues (fields of objects it cannot see whole would be reloaded after
  // every push). `stopped` receives the cell whose expansion stopped the
  // search, if any.
  // True when the search stops at the start (ExpandStart).
  bool Flood(bool fromStart, std::size_t& stopped, bool& leftWindow) noexcept {
    SearchGrid& grid = grid_;
    const std::size_t goal = goal_;
    Observer& observer = observer_;
    Cell* const cells = grid.cells();
    const std::size_t stride = grid.stride();
    RingQueue<Index> now, next, later;
    if constexpr (kKeepsQueues) {
      now.TakeFrom(now_);
      next.TakeFrom(next_);
      later.TakeFrom(later_);
    }
    const auto giveBack = [&] {
      if constexpr (kKeepsQueues) {
        now_.TakeFrom(now);
        next_.TakeFrom(next);
        later_.TakeFrom(later);
      }
    };
    if (fromStart && ExpandStart(now, next)) {
      giveBack();
      return true;
    }
    std::uint64_t score = score_;
    Probes<true> lazyProbes{cells, stride, goal};
    Probes<false> completeProbes{cells, stride, goal};
    const auto probesOf = [&](auto lazy) -> auto& {
      if constexpr (lazy) {
        return lazyProbes;
      } else {
        return completeProbes;
      }
    };

    // Expands cells in score order until the search stops (true; `stopped`
    // names the cell whose expansion stopped it, if any) or, while `lazy`,
    // until the grid becomes complete (false), when the loop goes on with
    // the simpler probes where it left off.
    const auto expandInOrder = [&](auto lazy) {
      for (; !(now.empty() && next.empty() && later.empty()); ++score) {
        while (!now.empty()) {
          // The probes of a far-flung frontier miss the cache; fetch the rows
          // of a cell a few places ahead while this one is expanded.
          const std::size_t soon = now.Peek(kPrefetchDistance);
          __builtin_prefetch(cells + soon + stride);
          __builtin_prefetch(cells + soon - stride);
          const std::size_t cell = now.Pop();
          const bool cameByDiagonal = kStepLength[MarkOf(cells[cell])] == 2;
          if constexpr (Observer::kWatches) observer.Expanded(grid, cell, score - (cameByDiagonal ? 2 : 1));
          auto& probes = probesOf(lazy);
          if (cameByDiagonal ? probes.ExpandAll(cell, now, next) : probes.ExpandAll(cell, next, later)) {
            stopped = cell;
            return true;
          }
          if constexpr (lazy) {
            if (!probes.edges.empty()) [[unlikely]] {
              probes.edges.Prepare(grid);
              if (grid.complete()) return false;
            }
          }
        }
        now.Swap(next);
        next.Swap(later);
      }
      return true;
    };
    if (grid.complete() || !expandInOrder(std::true_type{})) expandInOrder(std::false_type{});

    if (stopped != SIZE_MAX) lazyProbes.edges.Prepare(grid);
    leftWindow = lazyProbes.leftWindow;
    score_ = score;
    giveBack();
    return false;
  }

  // The probes of one expansion. Generate generates neighbour n, reached by
  // neighbour number d, when it is white: marks it and queues it by the
  // length of that step. True when the search stops there: the goal was
  // generated, or a cell beyond a window's edge was met. While the grid is
  // being classified (kLazy), a white cell may be one on a tile's edge or
  // beyond a window; on a complete grid, white is plain white.
  template <bool kLazy>
  struct Probes {
    Probes(Cell* cellsOfGrid, std::size_t strideOfGrid, std::size_t goalCell) noexcept
        : cells(cellsOfGrid), stride(strideOfGrid), goal(goalCell) {}

    Cell* const cells;
    const std::size_t stride;
    const std::size_t goal;
    EdgeCells edges;
    bool leftWindow = false;

    bool Generate(std::size_t n, unsigned d, RingQueue<Index>& sideQueue, RingQueue<Index>& diagonalQueue) noexcept {
      const Cell c = cells[n];
      if constexpr (kLazy) {
        if (!MayBeWhite(c)) return false;
        if (c != Cell::white) [[unlikely]] {
          if (c == Cell::beyondWindow) {
            leftWindow = true;
            return true;
          }
          edges.Add(n);
        }
      } else {
        if (c != Cell::white) return false;
      }
      cells[n] = MarkCell(d);
      if constexpr (kKeepsQueues) {
        // The goal is queued too: a flood that goes on expands it in turn.
        (kStepLength[d] == 1 ? sideQueue : diagonalQueue).Push(static_cast<Index>(n));
        return n == goal;
      } else {
        if (n == goal) return true;
        (kStepLength[d] == 1 ? sideQueue : diagonalQueue).Push(static_cast<Index>(n));
        return false;
      }
    }

    // The neighbours from number `from` on; 0 when none stopped the search,
    // else the number after the one that did (1 to 8).
    unsigned Expand(std::size_t cell, unsigned from, RingQueue<Index>& sideQueue,
                    RingQueue<Index>& diagonalQueue) noexcept {
      for (unsigned d = from; d < 8; ++d) {
        if (Generate(cell + NeighbourStep(stride, d), d, sideQueue, diagonalQueue)) return d + 1;
      }
      return 0;
    }

    // All eight, unrolled, so the eight steps become constant offsets. Two
    // copies are made of it, one per pair of queues, so that each copy
    // pushes to queues it knows.
    bool ExpandAll(std::size_t cell, RingQueue<Index>& sideQueue, RingQueue<Index>& diagonalQueue) noexcept {
#pragma GCC unroll 8
      for (unsigned d = 0; d < 8; ++d) {
        if (Generate(cell + NeighbourStep(stride, d), d, sideQueue, diagonalQueue)) return true;
      }
      return false;
    }

  };

  // The start (cost 0) may lie anywhere, so its neighbours are found by
  // coordinates. Its children have the scores 2 and 3. True when the search
  // stops there.
  [[gnu::noinline]] bool ExpandStart(RingQueue<Index>& now, RingQueue<Index>& next) noexcept {
    if constexpr (Observer::kWatches) observer_.ExpandedStart(startX_, startY_);
    if (const auto start = grid_.IndexOf(startX_, startY_)) {
      grid_.Classify(*start);
      cells_[*start] = kStartMark;
    }
    return ExpandStartFrom(0, now, next);
  }

  // The start's neighbours from number `from` on. The goal stops the
  // expansion where it is generated; the rest of the start's neighbours are
  // generated when the flood goes on (FinishStart).
  bool ExpandStartFrom(unsigned from, RingQueue<Index>& now, RingQueue<Index>& next) noexcept {
    Probes<true> probes{cells_, stride_, goal_};
    for (unsigned d = from; d < 8; ++d) {
      const auto n = grid_.ClassifiedNeighbour(startX_, startY_, d);
      if (!n || !probes.Generate(*n, d, now, next)) continue;
      probes.edges.Prepare(grid_);
      if (probes.leftWindow) {
        stop_ = Stop::leftWindow;
      } else {
        stop_ = Stop::goalReached;
        startNext_ = d + 1;
        goalCost_ = 1;
      }
      return true;
    }
    probes.edges.Prepare(grid_);
    startNext_ = 8;
    return false;
  }

  // The neighbour number by which `cell` reaches its neighbour `neighbour`.
  unsigned NumberOfNeighbour(std::size_t cell, std::size_t neighbour) const noexcept {
    unsigned d = 0;
    while (d < 7 && cell + NeighbourStep(stride_, d) != neighbour) ++d;
    return d;
  }

  // The search stopped while expanding `cell`: beyond a window's edge, or at
  // the goal, whose parent is fixed now. The rest of that expansion is done
  // when the flood goes on, before any other cell is taken
  // (FinishInterrupted).
  [[gnu::noinline]] void Interrupted(std::size_t cell, bool leftWindow) noexcept {
    if (leftWindow) {
      stop_ = Stop::leftWindow;
    } else {
      stop_ = Stop::goalReached;
      interruptedCell_ = cell;
      interruptedNext_ = NumberOfNeighbour(cell, goal_) + 1;
      // The expanded cell's cost follows from the score of its level.
      goalCost_ = score_ - (kStepLength[MarkOf(cells_[cell])] == 2 ? 2 : 1) + 1;
    }
  }

  // The rest of an interrupted expansion. The probes of a grid being
  // classified serve a complete grid as well. True when the search stops
  // again.
  [[gnu::noinline]] bool FinishInterrupted() noexcept {
    const std::size_t cell = interruptedCell_;
    const unsigned from = interruptedNext_;
    interruptedNext_ = 8;
    Probes<true> probes{cells_, stride_, goal_};
    const bool cameByDiagonal = kStepLength[MarkOf(cells_[cell])] == 2;
    const unsigned stopped =
        cameByDiagonal ? probes.Expand(cell, from, now_, next_) : probes.Expand(cell, from, next_, later_);
    probes.edges.Prepare(grid_);
    if (stopped == 0) return false;
    stop_ = Stop::goalReached;
    interruptedCell_ = cell;
    interruptedNext_ = stopped;
    goalCost_ = score_ - (cameByDiagonal ? 2 : 1) + 1;
    return true;
  }

  // The start's neighbours from startNext_ on, after the goal stopped its
  // expansion. True when the search stops again.
  [[gnu::noinline]] bool FinishStart() noexcept { return ExpandStartFrom(startNext_, now_, next_); }

  SearchGrid& grid_;
  Cell* const cells_;
  const std::size_t stride_;
  RingQueue<Index>& now_;    // score s
  RingQueue<Index>& next_;   // s + 1
  RingQueue<Index>& later_;  // s + 2
  const std::int32_t startX_;
  const std::int32_t startY_;
  Observer& observer_;
  std::uint64_t score_ = 2;  // of the cells in now_
  std::size_t goal_ = kNoGoal;
  unsigned startNext_ = 8;  // the start's next neighbour, when the goal interrupted its expansion
  std::size_t interruptedCell_ = 0;
  unsigned interruptedNext_ = 8;  // its next neighbour; 8: no expansion was interrupted
  std::uint64_t goalCost_ = 0;
  Stop stop_ = Stop::exhausted;
};

}  // namespace gridseek
