#pragma once
// What each cell of a search grid reads as, one byte a cell, and the neighbour
// table in the form the probes read it.

#include <cstddef>
#include <cstdint>

#include "common/neighbours.h"

namespace gridseek {

// Cells are an enum rather than plain bytes so that a store to a cell cannot
// alias the searches' other state: the compiler keeps queue pointers and
// counters in registers across the probes.
enum class Cell : std::uint8_t {
  white = 0,            // exactly 0xFFFFFF
  whiteAtTileEdge = 1,  // white, on the edge of a tile whose surroundings may be unclassified
  beyondWindow = 2,     // a map position outside a windowed grid (see SearchGrid)
  wall = 3,             // neither white nor black
  black = 4,            // exactly 0, and every position that is not addressable
  firstMark = 5,        // values from here on are the searches' own marks
};

// The one test a probe makes before it generates: white in either form, or a
// position the grid does not hold. Only plain white goes on without a call.
constexpr bool MayBeWhite(Cell c) { return static_cast<std::uint8_t>(c) <= static_cast<std::uint8_t>(Cell::beyondWindow); }

// A searched cell's mark records the neighbour number d (0 to 7) by which its
// parent reached it; a start inside the grid reads MarkCell(8).
constexpr Cell MarkCell(unsigned n) { return static_cast<Cell>(static_cast<unsigned>(Cell::firstMark) + n); }
constexpr unsigned MarkOf(Cell c) { return static_cast<unsigned>(c) - static_cast<unsigned>(Cell::firstMark); }
constexpr bool IsMark(Cell c) { return static_cast<std::uint8_t>(c) >= static_cast<std::uint8_t>(Cell::firstMark); }
inline constexpr Cell kStartMark = MarkCell(8);

// The neighbour table (common/neighbours.h) in the columns the probes read.
inline constexpr int kNeighbourDx[8] = {kNeighbours[0].dx, kNeighbours[1].dx, kNeighbours[2].dx, kNeighbours[3].dx,
                                        kNeighbours[4].dx, kNeighbours[5].dx, kNeighbours[6].dx, kNeighbours[7].dx};
inline constexpr int kNeighbourDy[8] = {kNeighbours[0].dy, kNeighbours[1].dy, kNeighbours[2].dy, kNeighbours[3].dy,
                                        kNeighbours[4].dy, kNeighbours[5].dy, kNeighbours[6].dy, kNeighbours[7].dy};
inline constexpr std::uint32_t kStepLength[8] = {StepLength(0), StepLength(1), StepLength(2), StepLength(3),
                                                 StepLength(4), StepLength(5), StepLength(6), StepLength(7)};

// Index step from a grid cell to its neighbour d, added with unsigned
// wrap-around. Kept a function of the stride so that, in an unrolled probe
// loop, the compiler folds the eight steps into a few register offsets.
constexpr std::size_t NeighbourStep(std::size_t stride, unsigned d) noexcept {
  return static_cast<std::size_t>(kNeighbourDy[d]) * stride + static_cast<std::size_t>(kNeighbourDx[d]);
}

// The neighbour number of the way back: neighbour d of a cell has the cell
// as its neighbour Opposite(d).
constexpr unsigned Opposite(unsigned d) { return (d + 4) & 7; }

}  // namespace gridseek
