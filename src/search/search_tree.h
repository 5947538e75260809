#pragma once

#include <cstddef>
#include <cstdint>

#include "search/grid_run.h"
#include "search/search_scratch.h"

namespace gridseek {

// Which flood a search tree follows.
enum class TreeKind {
  path,  // the path search's: depth is the number of steps of its path
  ore,   // the ore search's breadth-first flood, not stopped by ore
};

// Where a search tree goes: a cell per picture position, row by row from the
// top (index y * width + x); either array may be null.
struct TreeArrays {
  std::int32_t* depth = nullptr;   // steps from the start; -1 where not reached
  std::uint8_t* parent = nullptr;  // direction code of the parent, 0 at the start and where not reached
  std::int32_t width = 0;          // of the picture; no cell when width or height is below 1
  std::int32_t height = 0;
};

// Floods from the start over everything it reaches and fills the arrays.
// The number of reached cells of the picture, or nullopt when storage ran
// out (the arrays are then unspecified).
std::optional<std::uint64_t> SearchTree(const SearchMap& map, std::int32_t startX, std::int32_t startY,
                                        TreeKind kind, SearchScratch& scratch, const TreeArrays& out) noexcept;

}  // namespace gridseek
