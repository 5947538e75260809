#include "search/waypoints.h"

#include "bitmap/pixel_colours.h"

namespace gridseek {
namespace {

GridPoint CellOf(std::span<const std::int32_t> path, std::size_t i) noexcept { return {path[2 * i], path[2 * i + 1]}; }

std::uint64_t Distance(std::int32_t a, std::int32_t b) noexcept {
  const std::int64_t d = std::int64_t{b} - a;
  return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

bool AreNeighbours(GridPoint a, GridPoint b) noexcept {
  const std::uint64_t dx = Distance(a.x, b.x), dy = Distance(a.y, b.y);
  return dx <= 1 && dy <= 1 && dx + dy != 0;
}

bool IsPath(std::span<const std::int32_t> path) noexcept {
  if (path.size() % 2 != 0) return false;
  const std::size_t count = path.size() / 2;
  if (count == 2 && path[0] == path[2] && path[1] == path[3]) return true;
  for (std::size_t i = 1; i < count; ++i)
    if (!AreNeighbours(CellOf(path, i - 1), CellOf(path, i))) return false;
  return true;
}

}  // namespace

bool FloorCells::IsFloor(std::int32_t x, std::int32_t y) const noexcept { return ColourAt(*map_, x, y) == kWhite; }

bool WalksStraight(const FloorCells& floor, GridPoint a, GridPoint b) noexcept {
  const std::uint64_t dx = Distance(a.x, b.x), dy = Distance(a.y, b.y);
  const bool alongX = dx >= dy;
  const std::uint64_t steps = alongX ? dx : dy;
  const std::uint64_t across = alongX ? dy : dx;
  const std::int64_t stepX = b.x > a.x ? 1 : b.x < a.x ? -1 : 0;
  const std::int64_t stepY = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
  // At step i the other coordinate is off a's by round(i * across / steps),
  // halves up: (2 i across + steps) div (2 steps). The quotient grows by at
  // most 1 a step; the remainder, which each step adds 2 across to, stays
  // below 2 steps and never wraps.
  std::uint64_t remainder = steps;
  std::int64_t x = a.x, y = a.y;
  for (std::uint64_t i = 1; i <= steps; ++i) {
    remainder += 2 * across;
    const bool sideStep = remainder >= 2 * steps;
    if (sideStep) remainder -= 2 * steps;
    if (alongX) {
      x += stepX;
      if (sideStep) y += stepY;
    } else {
      y += stepY;
      if (sideStep) x += stepX;
    }
    if (!floor.IsFloor(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) return false;
  }
  return true;
}

std::optional<std::size_t> FindWaypoints(const FloorCells& floor, std::span<const std::int32_t> path,
                                         std::int32_t* out) noexcept {
  if (!IsPath(path)) return std::nullopt;
  const std::size_t count = path.size() / 2;
  std::size_t written = 0;
  const auto put = [&](std::size_t i) {
    out[2 * written] = path[2 * i];
    out[2 * written + 1] = path[2 * i + 1];
    ++written;
  };
  if (count <= 2) {
    for (std::size_t i = 0; i < count; ++i) put(i);
    return written;
  }

  const std::size_t goal = count - 1;
  std::size_t s = 0;
  put(s);
  while (s < goal) {
    const GridPoint from = CellOf(path, s);
    const auto reaches = [&](std::size_t t) { return WalksStraight(floor, from, CellOf(path, t)); };
    // The next path cell counts as reached: the step onto it is the path's
    // own, taken even when that cell is not floor.
    std::size_t reached = s + 1;
    // Doubling: the last cell reached and the first one missed.
    std::size_t missed = 0;
    for (std::size_t ahead = 2; reached < goal; ahead *= 2) {
      const std::size_t t = goal - s > ahead ? s + ahead : goal;
      if (!reaches(t)) {
        missed = t;
        break;
      }
      reached = t;
    }
    // Halving between them, when the goal was not reached.
    if (missed != 0) {
      while (missed - reached > 1) {
        const std::size_t t = reached + (missed - reached) / 2;
        if (reaches(t)) reached = t;
        else missed = t;
      }
    }
    s = reached;
    put(s);
  }
  return written;
}

}  // namespace gridseek
