#pragma once

#include <cstdint>
#include <span>

#include "common/byte_sequence.h"
#include "search/search_scope.h"

namespace gridseek {

class ExpansionTrace;

// The ore search of 寻矿 on the BMP file `file`: the 6-byte ore record (x and
// y of the flooded cell next to the nearest black pixel, and the direction
// code of that pixel), or the empty result when the flood runs out. A file
// that does not load reads black everywhere.
ByteSequence FindOre(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y,
                     SearchScope scope = SearchScope::windowFirst) noexcept;

// The same search, recording in `trace` the cells it expands, in order: the
// start, then each cell taken from the frontier, the reported one last.
ByteSequence FindOre(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y,
                     ExpansionTrace& trace) noexcept;

}  // namespace gridseek
