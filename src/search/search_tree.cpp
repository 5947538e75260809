#include "search/search_tree.h"

#include <algorithm>
#include <cstring>

#include "search/flood_observer.h"
#include "search/ore_flood.h"
#include "search/path_flood.h"

namespace gridseek {
namespace {

// A cell of the grid whose depth and parent have been written out ahead of
// the reading (see TreeReader).
constexpr Cell kDone = MarkCell(9);

// Reads the flood off the grid, once it is over, into the picture's arrays.
//
// A flood's marks record each cell's parent, and a cell's depth is its
// parent's plus one (the path search's cost and the breadth-first level
// alike), so depths need no record of their own during the flood. The grid
// is read in storage order, so a parent above or to the left of a cell is
// out already; a cell whose parent lies below or to the right climbs its
// parents to one that is out (or to the start), then writes the depths on
// the way back down, marking the cells ahead of the reading kDone so that
// it passes them by. Each cell is written once, and a parent is a
// neighbour, so the climbs stay near the row being read.
class TreeReader {
 public:
  TreeReader(SearchGrid& grid, const TreeArrays& out, std::int32_t startX, std::int32_t startY) noexcept
      : grid_(grid),
        cells_(grid.cells()),
        stride_(grid.stride()),
        out_(out),
        width_(static_cast<std::size_t>(out.width)),
        box_(grid.box()) {
    // Where the start lies on the grid, frame included: the root of every
    // climb. A start beyond the frame has no child on the grid.
    const std::int64_t column = std::int64_t{startX} - box_.left + 1;
    const std::int64_t row = std::int64_t{startY} - box_.top + 1;
    if (column >= 0 && row >= 0 && column < static_cast<std::int64_t>(stride_) &&
        row < box_.bottom - box_.top + 2)
      startIndex_ = static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(column);
  }

  // Fills the arrays; answers the number of reached cells of the picture.
  // The start's own entries must be out before. Parents first, from the
  // marks as the flood left them; then depths, which mark cells kDone.
  std::uint64_t Read() noexcept {
    std::uint64_t reached = 0;
    ForEachSpan([&](std::size_t cell, std::size_t at, std::size_t count) { reached += ReadParents(cell, at, count); });
    if (out_.depth != nullptr) {
      OutStartsChildren();
      ForEachSpan([&](std::size_t cell, std::size_t at, std::size_t count) { ReadDepths(cell, at, count); });
    }
    return reached;
  }

 private:
  // A start off the grid (outside the picture, or where the file holds no
  // pixels) has no cell to stop the climbs at: its children are written out
  // first, at depth 1, and marked out.
  void OutStartsChildren() noexcept {
    if (startIndex_ == SIZE_MAX || InBox(startIndex_)) return;
    for (unsigned d = 0; d < 8; ++d) {
      const std::size_t child = startIndex_ + NeighbourStep(stride_, d);
      if (!InBox(child) || cells_[child] != MarkCell(d)) continue;
      const std::size_t row = child / stride_;
      const std::size_t column = child - row * stride_;
      const auto y = static_cast<std::size_t>(box_.top) + row - 1;
      const auto x = static_cast<std::size_t>(box_.left) + column - 1;
      out_.depth[y * width_ + x] = 1;
      cells_[child] = kDone;
    }
  }

  bool InBox(std::size_t cell) const noexcept {
    const std::size_t row = cell / stride_;
    const std::size_t column = cell - row * stride_;
    return row >= 1 && column >= 1 && column + 1 < stride_ &&
           static_cast<std::int64_t>(row) <= box_.bottom - box_.top;
  }
  // Calls span(first grid cell, its index in the arrays, cells) for each
  // run of classified cells of the grid in the picture, in storage order,
  // and writes the rest of the picture as not reached.
  template <class Span>
  void ForEachSpan(Span span) noexcept {
    const auto boxRight =
        static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(box_.right, out_.width)));
    for (std::int64_t y = 0; y < out_.height; ++y) {
      const std::size_t rowStart = static_cast<std::size_t>(y) * width_;
      std::size_t x = 0;
      if (y >= box_.top && y < box_.bottom) {
        const std::size_t gridRow = static_cast<std::size_t>(y - box_.top) + 1;
        // A tile (64 columns) at a time: its cells may be read only once
        // classified. Grid column x + 1 holds x; tiles start at columns 0,
        // 64, 128, ...
        while (x < boxRight) {
          const std::size_t end = grid_.complete() ? boxRight : std::min(boxRight, ((x + 1) / 64 + 1) * 64 - 1);
          if (grid_.complete() || grid_.IsClassifiedAt(gridRow, x + 1)) {
            span(gridRow * stride_ + 1 + x, rowStart + x, end - x);
          } else {
            Unreached(rowStart + x, rowStart + end);
          }
          x = end;
        }
      }
      Unreached(rowStart + x, rowStart + width_);
    }
  }

  // The parents of `count` cells from grid cell `cell` and array index
  // `at`; answers how many are reached. Branch-free, so the compiler takes
  // many cells a step.
  std::uint64_t ReadParents(std::size_t cell, std::size_t at, std::size_t count) noexcept {
    const auto* const marks = reinterpret_cast<const std::uint8_t*>(cells_ + cell);
    const auto first = static_cast<std::uint8_t>(Cell::firstMark);
    std::uint64_t reached = 0;
    // d: the neighbour number by which the parent reached the cell; 8 the
    // start; anything above not reached. Counted a byte a cell in runs of
    // 255, which the compiler takes 16 cells a step: a 64-bit count would
    // cost it more widening than the reads of the marks cost.
    for (std::size_t begin = 0; begin < count; begin += 255) {
      const std::size_t end = std::min(count, begin + 255);
      std::uint8_t inRun = 0;
      for (std::size_t i = begin; i < end; ++i)
        inRun = static_cast<std::uint8_t>(inRun + (static_cast<std::uint8_t>(marks[i] - first) <= 8));
      reached += inRun;
    }
    if (out_.parent != nullptr) {
      std::uint8_t* const parents = out_.parent + at;
      for (std::size_t i = 0; i < count; ++i) {
        const auto d = static_cast<std::uint8_t>(marks[i] - first);
        parents[i] = d < 8 ? static_cast<std::uint8_t>(((d + 4) & 7) + 1) : 0;
      }
    }
    return reached;
  }

  // The depths of `count` cells from grid cell `first` and array index
  // `firstAt`: -1 where not reached. Works on locals: stores to the arrays
  // could otherwise alias the members, which the compiler would load again
  // after every store.
  void ReadDepths(std::size_t first, std::size_t firstAt, std::size_t count) noexcept {
    Cell* const cells = cells_;
    std::int32_t* const depths = out_.depth;
    std::size_t gridStep[8];
    std::size_t outStep[8];
    for (unsigned d = 0; d < 8; ++d) {
      gridStep[d] = NeighbourStep(stride_, d);
      outStep[d] = OutStep(d);
    }
    const auto firstMark = static_cast<std::uint8_t>(Cell::firstMark);
    // A cell's neighbour number d: 0 to 7 for a cell reached, 8 the start,
    // 9 a cell out already, anything above a cell not reached.
    const auto numberOf = [&](std::size_t cell) {
      return static_cast<std::uint8_t>(static_cast<std::uint8_t>(cells[cell]) - firstMark);
    };
    const auto write = [&](std::size_t at, std::int64_t depth) {
      depths[at] = static_cast<std::int32_t>(depth < INT32_MAX ? depth : INT32_MAX);
    };
    // The depth of the cell before, kept at hand: a parent to the left is
    // common, and reading back what was just stored would wait on the store.
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t cell = first + i;
      const std::size_t at = firstAt + i;
      const std::uint8_t d = numberOf(cell);
      if (d >= 8) {
        if (d > 9) depths[at] = -1;
        previous = d == 8 ? 0 : d == 9 ? std::int64_t{depths[at]} : -1;
        continue;
      }
      const std::size_t parentAt = at - outStep[d];
      // A parent above or to the left (neighbour numbers 0 to 3 lead down or
      // right from it) is out: the reading has passed it. So is one that is
      // the start or out already.
      std::size_t up = cell - gridStep[d];
      if (d < 4 || numberOf(up) >= 8) {
        // Neighbour number 3 leads right: the parent is the cell before.
        previous = (d == 3 && i > 0 ? previous : std::int64_t{depths[parentAt]}) + 1;
        write(at, previous);
        continue;
      }
      // Else up to the first ancestor that is out, or the start...
      std::int64_t steps = 1;
      std::size_t upAt = parentAt;
      for (std::uint8_t u = numberOf(up); up > cell && u < 8; u = numberOf(up)) {
        up -= gridStep[u];
        upAt -= outStep[u];
        ++steps;
      }
      // ... and down again, writing; the cells ahead of the reading are
      // marked out, so that it passes them by.
      std::int64_t depth = std::int64_t{depths[upAt]} + steps;
      previous = depth;
      for (std::size_t down = cell, downAt = at; steps > 0; --steps, --depth) {
        const std::uint8_t u = numberOf(down);
        write(downAt, depth);
        if (down > cell) cells[down] = kDone;
        down -= gridStep[u];
        downAt -= outStep[u];
      }
    }
  }

  // How far the arrays' index moves with neighbour d.
  std::size_t OutStep(unsigned d) const noexcept {
    return static_cast<std::size_t>(kNeighbourDy[d]) * width_ + static_cast<std::size_t>(kNeighbourDx[d]);
  }

  void Unreached(std::size_t begin, std::size_t end) noexcept {
    if (begin >= end) return;
    if (out_.parent != nullptr) std::memset(out_.parent + begin, 0, end - begin);
    if (out_.depth != nullptr) std::fill(out_.depth + begin, out_.depth + end, -1);
  }

  SearchGrid& grid_;
  Cell* const cells_;
  const std::size_t stride_;
  const TreeArrays& out_;
  const std::size_t width_;
  const GridWindow box_;
  std::size_t startIndex_ = SIZE_MAX;
};

}  // namespace

std::optional<std::uint64_t> SearchTree(const SearchMap& map, std::int32_t startX, std::int32_t startY,
                                        TreeKind kind, SearchScratch& scratch, const TreeArrays& out) noexcept {
  const TreeArrays arrays = out.width > 0 && out.height > 0 ? out : TreeArrays{};
  const auto search = [&](SearchGrid& grid, auto& queues) -> std::optional<std::uint64_t> {
    using Index = typename std::remove_reference_t<decltype(queues.now)>::Value;
    NoObserver observer;
    if (kind == TreeKind::path) {
      PathFlood<Index, NoObserver> flood(grid, queues, startX, startY, observer);
      flood.RunTo(PathFlood<Index, NoObserver>::kNoGoal);
    } else {
      OreFlood<Index, NoObserver, false> flood(grid, queues.now, startX, startY, false, observer);
      flood.Run();
    }
    // The start is the root wherever it lies, also in a part of the picture
    // that the grid does not hold (rows the file does not supply): it is out
    // before the reading (which reads its depth), and again after (which
    // takes a start off the grid for a cell not reached).
    const bool startInPicture = startX >= 0 && startX < arrays.width && startY >= 0 && startY < arrays.height;
    const auto writeStart = [&] {
      if (!startInPicture) return;
      const std::size_t at = static_cast<std::size_t>(startY) * static_cast<std::size_t>(arrays.width) +
                             static_cast<std::size_t>(startX);
      if (arrays.depth != nullptr) arrays.depth[at] = 0;
      if (arrays.parent != nullptr) arrays.parent[at] = 0;
    };
    writeStart();
    std::uint64_t reached = TreeReader(grid, arrays, startX, startY).Read();
    writeStart();
    if (startInPicture && !grid.IndexOf(startX, startY)) ++reached;
    return reached;
  };
  return RunOnGrid<std::uint64_t>(scratch, map, std::nullopt, search).answer;
}

}  // namespace gridseek
