#pragma once

#include <cstdint>
#include <span>

#include "common/byte_sequence.h"
#include "search/search_scope.h"

namespace gridseek {

class ExpansionTrace;

// The path search of 寻路 on the BMP file `file`: the path record from the
// start cell to the goal cell (4 bytes a cell, start first, goal last; the
// start twice when the goal is the start), or the empty result when the goal
// cannot be reached. A file that does not load reads black everywhere.
ByteSequence FindPath(std::span<const std::uint8_t> file, std::int32_t startX, std::int32_t startY,
                      std::int32_t goalX, std::int32_t goalY, SearchScope scope = SearchScope::windowFirst) noexcept;

// The same search, recording in `trace` the cells it expands, in order: the
// start, then each cell taken from the open list, up to the one whose
// expansion generates the goal (the search stops there). A goal equal to the
// start expands the start alone; a goal that is not white expands nothing.
ByteSequence FindPath(std::span<const std::uint8_t> file, std::int32_t startX, std::int32_t startY,
                      std::int32_t goalX, std::int32_t goalY, ExpansionTrace& trace) noexcept;

}  // namespace gridseek
