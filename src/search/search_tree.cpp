#include "search/search_tree.h"

#include <algorithm>
#include <cstring>

#include "search/ore_flood.h"
#include "search/path_flood.h"

namespace gridseek {
namespace {

// Writes each expanded cell's depth where the picture holds it.
class DepthRecorder {
 public:
  static constexpr bool kWatches = true;

  explicit DepthRecorder(const TreeArrays& out) noexcept
      : depth_(out.depth), width_(out.width), height_(out.height) {}

  void Restart() noexcept {}
  void ExpandedStart(std::int32_t x, std::int32_t y) noexcept {
    if (depth_ != nullptr && x >= 0 && x < width_ && y >= 0 && y < height_) depth_[Index(x, y)] = 0;
  }
  void Expanded(const SearchGrid& grid, std::size_t cell, std::uint64_t depth) noexcept {
    if (depth_ == nullptr) return;
    // Every expanded cell lies in the picture: the grid holds no other.
    depth_[Index(grid.XOf(cell), grid.YOf(cell))] =
        static_cast<std::int32_t>(std::min<std::uint64_t>(depth, INT32_MAX));
  }

 private:
  std::size_t Index(std::int32_t x, std::int32_t y) const noexcept {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  std::int32_t* depth_;
  std::int32_t width_;
  std::int32_t height_;
};

// Reads the flood's marks off the grid: each reached cell's parent, and -1
// and 0 where the flood did not reach. Answers the number of reached cells.
std::uint64_t ReadMarks(const SearchGrid& grid, const TreeArrays& out) noexcept {
  const GridWindow box = grid.box();
  const auto width = static_cast<std::size_t>(out.width);
  const Cell* const cells = grid.cells();
  std::uint64_t reached = 0;
  for (std::int64_t y = 0; y < out.height; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * width;
    const bool inBox = y >= box.top && y < box.bottom;
    const std::size_t gridRow = inBox ? static_cast<std::size_t>(y - box.top) + 1 : 0;
    for (std::size_t x = 0; x < width; ++x) {
      Cell c = Cell::black;
      if (inBox && static_cast<std::int64_t>(x) < box.right && grid.IsClassifiedAt(gridRow, x + 1))
        c = cells[gridRow * grid.stride() + x + 1];
      if (IsMark(c)) {
        ++reached;
        if (out.parent != nullptr) {
          out.parent[rowStart + x] =
              c == kStartMark ? 0 : static_cast<std::uint8_t>(DirectionCode(Opposite(MarkOf(c))));
        }
      } else {
        if (out.parent != nullptr) out.parent[rowStart + x] = 0;
        if (out.depth != nullptr) out.depth[rowStart + x] = -1;
      }
    }
  }
  return reached;
}

}  // namespace

std::optional<std::uint64_t> SearchTree(const SearchMap& map, std::int32_t startX, std::int32_t startY,
                                        TreeKind kind, SearchScratch& scratch, const TreeArrays& out) noexcept {
  const TreeArrays arrays = out.width > 0 && out.height > 0 ? out : TreeArrays{};
  const auto search = [&](SearchGrid& grid, auto& queues) -> std::optional<std::uint64_t> {
    using Index = typename std::remove_reference_t<decltype(queues.now)>::Value;
    DepthRecorder recorder(arrays);
    if (kind == TreeKind::path) {
      PathFlood<Index, DepthRecorder> flood(grid, queues, startX, startY, recorder);
      flood.RunTo(PathFlood<Index, DepthRecorder>::kNoGoal);
    } else {
      OreFlood<Index, DepthRecorder, false> flood(grid, queues.now, startX, startY, false, recorder);
      flood.Run();
    }
    std::uint64_t reached = ReadMarks(grid, arrays);
    // The start is the root wherever it lies, also in a part of the picture
    // that the grid does not hold (rows the file does not supply).
    if (startX >= 0 && startX < arrays.width && startY >= 0 && startY < arrays.height) {
      const std::size_t at = static_cast<std::size_t>(startY) * static_cast<std::size_t>(arrays.width) +
                             static_cast<std::size_t>(startX);
      const auto inGrid = grid.IndexOf(startX, startY);
      if (!inGrid) ++reached;
      if (arrays.depth != nullptr) arrays.depth[at] = 0;
      if (arrays.parent != nullptr) arrays.parent[at] = 0;
    }
    return reached;
  };
  return RunOnGrid<std::uint64_t>(scratch, map, std::nullopt, search).answer;
}

}  // namespace gridseek
