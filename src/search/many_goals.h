#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/growing_buffer.h"
#include "search/grid_run.h"
#include "search/path_driver.h"
#include "search/search_scratch.h"

namespace gridseek {

// The answers of many path queries, one after another: answer i has status
// statuses[i] and the cells from offsets[i] to offsets[i + 1] (counted in
// cells, (x, y) int32 pairs in `cells`).
struct PathList {
  GrowingBuffer<std::int32_t> cells;
  GrowingBuffer<std::size_t> offsets;
  GrowingBuffer<PathAnswer> answers;

  void Clear() noexcept {
    cells.Clear();
    offsets.Clear();
    answers.Clear();
  }
  std::size_t count() const noexcept { return answers.size(); }
};

// The paths from one start to each goal ((x, y) pairs), each the path the
// path search finds to it alone, from one flood that goes on from goal to
// goal. False when storage ran out (the list is then unspecified).
bool FindPathsFromOneStart(const SearchMap& map, std::int32_t startX, std::int32_t startY,
                           std::span<const std::int32_t> goals, SearchScratch& scratch, PathList& out) noexcept;

}  // namespace gridseek
