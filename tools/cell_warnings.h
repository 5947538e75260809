#pragma once
// Warnings about a start or goal that is not floor on the map the search
// walks: which cell, the colour its pixel reads as and why that is not
// floor (the reading rule, the agent's clearance, or outside the map).

#include <optional>
#include <string>

#include "reading.h"
#include "results.h"
#include "searches.h"

namespace gstool {

enum class CellRole { kStart, kGoal };

// Null when the cell is floor on `searched`. `picture` is the map read by
// the exact rule (the pixel's own colour), `searched` the map the search
// walks (the same one when the reading is exact). False with a message when
// the library fails.
bool NotFloorWarning(CellRole role, Cell cell, const SearchMap& picture, const SearchMap& searched,
                     const Reading& reading, const Searches& searches, std::optional<std::string>& warning,
                     std::string& error);

}  // namespace gstool
