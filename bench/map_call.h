#pragma once
// A benchmark map's own question (its search from its start, to its goal for
// a path), asked of a library.

#include <cstdint>
#include <vector>

#include "library.h"
#include "maps.h"

namespace bench {

inline const char* ExportName(Search search) { return search == Search::kPath ? kPathExport : kOreExport; }

inline Call CallMapSearch(const Library& lib, const Map& m, const std::vector<std::uint8_t>& image) {
  return m.search == Search::kPath ? CallPath(lib, image, m.startX, m.startY, m.goalX, m.goalY)
                                   : CallOre(lib, image, m.startX, m.startY);
}

}  // namespace bench
