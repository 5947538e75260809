#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "bitmap/bmp_view.h"

namespace gridseek {

// Waypoints: the few cells of a path that an agent can walk straight between.

struct GridPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The cells an agent may stand on: those of the map that read exactly white.
// A cell the map does not hold (outside the picture, past a short pixel area)
// is not floor. Reads the map's bytes as they are at each call.
class FloorCells {
 public:
  explicit FloorCells(const BmpView& map) noexcept : map_(&map) {}
  bool IsFloor(std::int32_t x, std::int32_t y) const noexcept;

 private:
  const BmpView* map_;
};

// Whether the straight walk from a to b crosses only floor. The walk steps to
// one of the eight neighbours at a time: along the longer axis (x when the
// two are as long) one cell a step, the other coordinate the exact line's
// rounded to the nearest cell, halves away from a. Every cell it steps to
// after a must be floor; a diagonal step needs only its target cell, as in
// the searches. A walk from a to a steps nowhere and succeeds.
bool WalksStraight(const FloorCells& floor, GridPoint a, GridPoint b) noexcept;

// The waypoints of a path: its start, the cells where it turns, and its goal,
// such that the agent walks straight (WalksStraight) from each to the next,
// or takes a step of the path itself.
//
// `path` holds the path's cells as (x, y) pairs, `out` has room for as many
// cells; the waypoints go there, also as (x, y) pairs, and their number is
// the answer. Each waypoint is a path cell and they come in path order.
//
// From waypoint s the next is found by doubling, then halving. The path
// cell after s counts as reached (the step onto it is the path's own); a
// later cell is reached when the straight walk from s to it succeeds. The
// cells 2, 4, 8, ... cells further on are tried until one is not reached or
// the goal is (the goal is then the next waypoint); between the last cell
// reached and the first one missed, halving finds a cell t that is reached
// while the cell after it is not. t is the next waypoint. It is never nearer
// than the first reached cell whose successor is missed (the plain greedy
// walk's choice), often farther, and costs O(d log d) cell tests when d path
// cells on: O(n log n) for a path of n cells, where trying every cell in
// turn costs O(n^2) on a long straight corridor.
//
// The straight walks cross floor only, so a path cell that is not floor (a
// path laid by hand, or over a map changed since its search) is a waypoint
// only right after another, reached by the path's own step; the walks may
// pass it by.
//
// A path of one or two cells is its own waypoints, and the empty path has
// none. nullopt when the values are not a path: an odd number of them, two
// consecutive cells that are not neighbours (8-way, exact coordinates), or
// equal, except in the two-cell path of a goal equal to its start.
std::optional<std::size_t> FindWaypoints(const FloorCells& floor, std::span<const std::int32_t> path,
                                         std::int32_t* out) noexcept;

}  // namespace gridseek
