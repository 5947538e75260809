#pragma once
// Checks of the library's result records. Each answers an empty string when the
// record is right, otherwise what is wrong with it.

#include <cstdint>
#include <functional>
#include <string>

#include "library.h"

namespace bench {

// A cell's x and y as the record's 16-bit words read back.
struct Cell2 {
  int x = 0, y = 0;
};

// The path record: starts at the start, ends at the goal, and every step goes to an
// eight-neighbour for which white(x, y) holds. It need not be a shortest path.
std::string CheckPathRecord(Call c, int startX, int startY, int goalX, int goalY,
                            const std::function<bool(int, int)>& white);

// Breadth-first step count of a cell from the search's start, or -1 when the
// flood does not reach it.
using StepsFn = std::function<std::int32_t(int, int)>;

// The white neighbour of the ore pixel that a breadth-first flood reaches first,
// and its step count; steps < 0 when the flood reaches none.
struct OreAnswer {
  int x = 0, y = 0;
  int steps = -1;
};
OreAnswer ExpectedOre(int oreX, int oreY, const std::function<bool(int, int)>& white, const StepsFn& steps);

// The ore record: names a white cell whose direction code points at the ore pixel
// and that the flood reaches no later than any other white neighbour of it.
std::string CheckOreRecord(Call c, int oreX, int oreY, const OreAnswer& expected,
                           const std::function<bool(int, int)>& white, const StepsFn& steps);

// The cell an ore record names (the record must have passed CheckOreRecord).
Cell2 OreCell(Call c);

}  // namespace bench
