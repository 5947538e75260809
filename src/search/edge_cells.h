#pragma once

#include <cstddef>

#include "search/search_grid.h"

namespace gridseek {

// The cells on a tile's edge that one expansion generated (at most its eight
// neighbours): the tiles around them are classified before the next
// expansion (SearchGrid::PrepareNeighbourhood), outside the unrolled probes,
// which then make no call but a queue's growth.
struct EdgeCells {
  std::size_t cells[8];
  unsigned count = 0;

  void Add(std::size_t cell) noexcept { cells[count++] = cell; }
  bool empty() const noexcept { return count == 0; }
  void Prepare(SearchGrid& grid) noexcept {
    for (unsigned i = 0; i < count; ++i) grid.PrepareNeighbourhood(cells[i]);
    count = 0;
  }
};

}  // namespace gridseek
