#pragma once
// The ore search, as the exports and the search library both run it.

#include <cstdint>
#include <optional>

#include "common/colour.h"
#include "search/grid_run.h"
#include "search/ore_flood.h"
#include "search/search_scope.h"

namespace gridseek {

struct OreHit {
  std::int32_t x = 0;
  std::int32_t y = 0;
  unsigned code = 0;  // 1 to 8
};

enum class OreAnswer { found, notFound, outOfMemory };

// Whether the ore search's marks read black on the map: every mark is the
// same write of pure red to a white pixel, so they all read back alike; a
// failed write leaves the pixel white, which the flood treats like any mark
// that is not black.
inline bool MarksReadBlack(const BmpView* map) noexcept {
  return map != nullptr && map->ReadBackOfWrite(kPureRed) == kBlack;
}

template <class Observer>
OreAnswer SearchOre(const SearchMap& map, bool marksReadBlack, std::int32_t x, std::int32_t y, SearchScope scope,
                    SearchScratch& scratch, Observer& observer, OreHit& hit) noexcept {
  // First on a window around the start, which holds the whole flood unless
  // the nearest ore lies far away.
  const auto window = scope == SearchScope::wholeMap
                          ? std::nullopt
                          : SearchGrid::WindowAround(map.view, x, y, std::int64_t{x} + 1, std::int64_t{y} + 1);
  const auto search = [&](SearchGrid& grid, auto& queues) -> std::optional<OreAnswer> {
    observer.Restart();
    using Index = typename std::remove_reference_t<decltype(queues.now)>::Value;
    OreFlood<Index, Observer, true> flood(grid, queues.now, x, y, marksReadBlack, observer);
    switch (flood.Run()) {
      case decltype(flood)::Stop::leftWindow: return std::nullopt;
      case decltype(flood)::Stop::exhausted: return OreAnswer::notFound;
      case decltype(flood)::Stop::ore: break;
    }
    hit = {flood.hitX(), flood.hitY(), flood.hitCode()};
    return OreAnswer::found;
  };
  return OnWindowThenWholeMap<OreAnswer>(scratch, map, window, search).value_or(OreAnswer::outOfMemory);
}

}  // namespace gridseek
