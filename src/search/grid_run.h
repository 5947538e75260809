#pragma once

#include <cstdint>
#include <optional>

#include "bitmap/bmp_view.h"
#include "search/search_grid.h"
#include "search/search_scratch.h"

namespace gridseek {

// A map as the searches take it: its view (null for a map that does not
// load, which reads black everywhere) and, when the caller keeps the map,
// what its palette indices read as.
struct SearchMap {
  const BmpView* view = nullptr;
  const IndexClasses* classes = nullptr;
};

// What running a search on one grid came to: its answer, or that it reached
// past a windowed grid, or that storage ran out (and the scratch reports it).
template <class R>
struct GridRun {
  std::optional<R> answer;  // nullopt: left the window, or out of storage
  bool outOfStorage = false;
};

// Runs search(grid, queues) on a grid of `window` (the whole map when
// nullopt), with queue entries as wide as the grid needs.
template <class R, class Search>
GridRun<R> RunOnGrid(SearchScratch& scratch, const SearchMap& map, const std::optional<GridWindow>& window,
                     Search& search) {
  SearchGrid grid(map.view, window, window ? scratch.window() : scratch.wholeMap(), scratch.failure(), map.classes);
  if (grid.failed()) return {std::nullopt, true};
  const auto run = [&](auto& queues) -> GridRun<R> {
    if (!queues.Prepare(scratch.failure())) return {std::nullopt, true};
    return {search(grid, queues), false};
  };
  if (grid.cellCount() <= UINT32_MAX) return run(scratch.Queues<std::uint32_t>());
  return run(scratch.Queues<std::size_t>());
}

// Runs `search` (a function of a SearchGrid and its prepared queues that
// answers nullopt when it reaches past a window) on `window` first, when
// there is one, then on the grid of the whole map, which holds every search.
// nullopt only when storage runs out and the scratch reports it.
template <class R, class Search>
std::optional<R> OnWindowThenWholeMap(SearchScratch& scratch, const SearchMap& map,
                                      const std::optional<GridWindow>& window, Search search) {
  if (window) {
    GridRun<R> run = RunOnGrid<R>(scratch, map, window, search);
    if (run.outOfStorage || run.answer) return run.answer;
  }
  return RunOnGrid<R>(scratch, map, std::nullopt, search).answer;
}

}  // namespace gridseek
