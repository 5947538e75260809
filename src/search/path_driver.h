#pragma once
// The path search from a start to a goal, as the exports and the search
// library both run it; they differ in the record they write (16-bit words or
// exact coordinates), in who watches the flood, and in what running out of
// storage does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "search/grid_run.h"
#include "search/nearest_tracker.h"
#include "search/path_flood.h"
#include "search/path_walk.h"
#include "search/search_scope.h"

namespace gridseek {

enum class PathAnswer { found, notFound, nearestOnly, outOfMemory };

// A record takes the path's cells:
//   bool Begin(std::size_t cells) (false: no storage for them);
//   void Put(std::size_t i, std::int32_t x, std::int32_t y), i = 0 for the start.
template <class Record>
bool WriteStartTwice(Record& record, std::int32_t x, std::int32_t y) noexcept {
  if (!record.Begin(2)) return false;
  record.Put(0, x, y);
  record.Put(1, x, y);
  return true;
}

// The path to `cell`; `cost`, its number of steps, when the flood knows it
// (a walk then counts nothing).
template <class Record>
bool WritePath(Record& record, const SearchGrid& grid, std::size_t cell, std::int32_t startX, std::int32_t startY,
               std::optional<std::uint64_t> cost = std::nullopt) noexcept {
  const PathWalk walk(grid, cell, startX, startY);
  if constexpr (requires { record.Append(walk); }) {
    return record.Append(walk);
  }
  const std::size_t count = cost ? static_cast<std::size_t>(*cost + 1) : walk.CellCount();
  if (!record.Begin(count)) return false;
  walk.Put(count, [&](std::size_t i, std::int32_t x, std::int32_t y) { record.Put(i, x, y); });
  return true;
}

// The path from (startX, startY) to (goalX, goalY) into `record`. With
// kNearest, a goal that cannot be reached gives the path to the expanded cell
// nearest it (NearestTracker) and the answer nearestOnly. kKeepsQueues: the
// flood lends the scratch's queues (a searcher's) rather than taking queues
// of its own (PathFlood).
template <bool kNearest, class Observer, class Record, bool kKeepsQueues = true>
PathAnswer SearchPath(const SearchMap& map, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                      std::int32_t goalY, SearchScope scope, SearchScratch& scratch, Observer& observer,
                      Record& record) noexcept {
  observer.Restart();
  if (startX == goalX && startY == goalY) {
    if constexpr (Observer::kWatches) observer.ExpandedStart(startX, startY);
    return WriteStartTwice(record, startX, startY) ? PathAnswer::found : PathAnswer::outOfMemory;
  }
  // First on a window around start and goal, which holds the whole search
  // unless the way between them strays far.
  const auto window = scope == SearchScope::wholeMap
                          ? std::nullopt
                          : SearchGrid::WindowAround(map.view, std::min(startX, goalX), std::min(startY, goalY),
                                                     std::int64_t{std::max(startX, goalX)} + 1,
                                                     std::int64_t{std::max(startY, goalY)} + 1);
  const auto search = [&](SearchGrid& grid, auto& queues) -> std::optional<PathAnswer> {
    observer.Restart();
    // Only white cells are ever generated, so any other goal is never reached.
    std::size_t goal = SIZE_MAX;
    if (const auto g = grid.IndexOf(goalX, goalY)) {
      grid.Classify(*g);
      if (MayBeWhite(grid.cells()[*g])) goal = *g;
    }
    if constexpr (!kNearest) {
      if (goal == SIZE_MAX) return PathAnswer::notFound;
    }
    using Index = typename std::remove_reference_t<decltype(queues.now)>::Value;
    // The flood to the goal: the answer when it stops there or beyond a
    // window, nullopt when it runs out.
    const auto floodTo = [&](auto& watcher) -> std::optional<std::optional<PathAnswer>> {
      PathFlood<Index, std::remove_reference_t<decltype(watcher)>, kKeepsQueues> flood(grid, queues, startX, startY,
                                                                                      watcher);
      switch (flood.RunTo(goal)) {
        case decltype(flood)::Stop::leftWindow: return std::optional<PathAnswer>();
        case decltype(flood)::Stop::goalReached:
          return WritePath(record, grid, goal, startX, startY, flood.goalCost()) ? PathAnswer::found
                                                                                 : PathAnswer::outOfMemory;
        case decltype(flood)::Stop::exhausted: break;
      }
      return std::nullopt;
    };
    if constexpr (kNearest) {
      NearestTracker<Observer> nearest(observer, goalX, goalY);
      if (const auto stopped = floodTo(nearest)) return *stopped;
      const bool written = nearest.bestIsStart() ? WriteStartTwice(record, startX, startY)
                                                 : WritePath(record, grid, nearest.bestCell(), startX, startY);
      return written ? PathAnswer::nearestOnly : PathAnswer::outOfMemory;
    } else {
      if (const auto stopped = floodTo(observer)) return *stopped;
      return PathAnswer::notFound;
    }
  };
  return OnWindowThenWholeMap<PathAnswer>(scratch, map, window, search).value_or(PathAnswer::outOfMemory);
}

}  // namespace gridseek
