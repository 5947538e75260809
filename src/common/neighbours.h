#pragma once
// The eight neighbours of a cell, in the one order both searches visit them,
// with the direction codes and names that the ore search's answer is given in.

#include <cstdint>

namespace gridseek {

// Neighbour d (0 to 7) of cell (x, y) is (x + dx, y + dy); y grows downward.
// The ore search reports the neighbour that reads black by its direction
// code, d + 1; `side` says where that neighbour lies, seen from the cell.
struct Neighbour {
  int dx;
  int dy;
  const char* side;
};

inline constexpr Neighbour kNeighbours[8] = {
    {-1, 1, "lower left"},  {0, 1, "below"},  {1, 1, "lower right"},  {1, 0, "right"},
    {1, -1, "upper right"}, {0, -1, "above"}, {-1, -1, "upper left"}, {-1, 0, "left"},
};

constexpr std::int32_t DirectionCode(unsigned d) { return static_cast<std::int32_t>(d) + 1; }

// The neighbour of direction code 1 to 8; nullptr for any other code.
constexpr const Neighbour* NeighbourOfCode(std::int32_t code) {
  return code >= 1 && code <= 8 ? &kNeighbours[code - 1] : nullptr;
}

// The length |dx| + |dy| of the step to neighbour d: 1 to a side, 2 along a
// diagonal.
constexpr std::uint32_t StepLength(unsigned d) {
  return static_cast<std::uint32_t>(kNeighbours[d].dx != 0) + static_cast<std::uint32_t>(kNeighbours[d].dy != 0);
}

}  // namespace gridseek
