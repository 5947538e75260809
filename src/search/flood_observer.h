#pragma once

#include <cstddef>
#include <cstdint>

namespace gridseek {

class SearchGrid;

// What a flood tells whoever watches it: the start, then each cell it takes
// to expand, with the cell's depth (the path search's cost, the ore search's
// breadth-first level), in the order the search takes them. A flood that runs
// again on a larger grid starts again with Restart. An observer whose
// kWatches is false is never called: the floods of the exports compile its
// calls away.
//
//   struct Observer {
//     static constexpr bool kWatches = true;
//     void Restart() noexcept;
//     void ExpandedStart(std::int32_t x, std::int32_t y) noexcept;
//     void Expanded(const SearchGrid& grid, std::size_t cell, std::uint64_t depth) noexcept;
//   };
struct NoObserver {
  static constexpr bool kWatches = false;
  void Restart() noexcept {}
  void ExpandedStart(std::int32_t, std::int32_t) noexcept {}
  void Expanded(const SearchGrid&, std::size_t, std::uint64_t) noexcept {}
};

}  // namespace gridseek
