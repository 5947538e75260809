/*
 * Rebuilds a path from a search tree's parent direction codes. It steps from the goal toward the
 * start, appending each cell as an (x, y) pair, then reverses only the pairs added after the
 * buffer's size on entry, so the start comes first.
 */
#include "search/tree_walk.h"

#include <algorithm>

#include "common/neighbours.h"
#include "common/reverse_pairs.h"

namespace gridseek {

TreeWalk WalkTree(const std::uint8_t* parent, std::int32_t width, std::int32_t height, std::int32_t startX,
                  std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                  GrowingBuffer<std::int32_t>& cells) noexcept {
  const std::size_t first = cells.size();
  if (goalX == startX && goalY == startY) {
    std::int32_t* at = cells.Extend(4);
    if (at == nullptr) return TreeWalk::outOfMemory;
    at[0] = at[2] = startX;
    at[1] = at[3] = startY;
    return TreeWalk::found;
  }
  const auto inPicture = [&](std::int64_t x, std::int64_t y) { return x >= 0 && x < width && y >= 0 && y < height; };
  const auto codeAt = [&](std::int64_t x, std::int64_t y) {
    return parent[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  };
  // Code 0 marks a cell that was never reached here, since a goal equal to the start was handled
  // above.
  if (!inPicture(goalX, goalY) || codeAt(goalX, goalY) == 0) return TreeWalk::notFound;

  // From the goal back to the start, then turned around.
  const std::uint64_t steps = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  std::int64_t x = goalX;
  std::int64_t y = goalY;
  for (std::uint64_t step = 0;; ++step) {
    if (!cells.Append(static_cast<std::int32_t>(x)) || !cells.Append(static_cast<std::int32_t>(y))) {
      cells.Resize(first);
      return TreeWalk::outOfMemory;
    }
    if (x == startX && y == startY) break;
    const Neighbour* next = inPicture(x, y) ? NeighbourOfCode(codeAt(x, y)) : nullptr;
    // More than width x height moves without meeting the start means the codes loop; in a 2 x 2
    // picture the fifth move is refused.
    if (next == nullptr || step == steps) {
      cells.Resize(first);
      return TreeWalk::broken;
    }
    x += next->dx;
    y += next->dy;
  }
  ReversePairs(cells.data() + first, cells.data() + cells.size());
  return TreeWalk::found;
}

}  // namespace gridseek
