#pragma once
// What the searches answer, in exact 32-bit coordinates.

#include <cstdint>
#include <optional>
#include <vector>

#include "common/neighbours.h"

namespace gstool {

struct Cell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct OreHit {
  Cell cell;              // the expanded cell, not the black pixel
  std::int32_t direction = 0;
};

// The neighbour of a direction code (dx, dy and the side where the black
// pixel lies, seen from the cell): the library's own table, so the tool names
// each code as the search means it. nullptr for a code outside 1..8.
inline const gridseek::Neighbour* FindDirection(std::int32_t code) { return gridseek::NeighbourOfCode(code); }

// The black pixel next to an ore hit. Wraps as the searches' own arithmetic
// does, so a hit at the edge of the coordinate range names its pixel too.
inline Cell OrePixel(const OreHit& hit) {
  const gridseek::Neighbour* d = FindDirection(hit.direction);
  const auto step = [](std::int32_t v, std::int32_t by) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(by));
  };
  return {step(hit.cell.x, d->dx), step(hit.cell.y, d->dy)};
}

// A depth field: the steps from the start to each cell of the picture, row
// by row from the top, -1 where the flood does not reach.
struct DepthField {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::int32_t> depth;
  std::uint64_t reached = 0;   // reached cells of the picture

  std::int32_t At(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// The deepest reached cells of a depth field: their depth, how many there
// are and the first of them, row by row from the top. Empty when no cell of
// the picture is reached.
struct Farthest {
  std::int32_t depth = -1;
  std::uint64_t count = 0;
  Cell first;
};
std::optional<Farthest> FindFarthest(const DepthField& field);

}  // namespace gstool
