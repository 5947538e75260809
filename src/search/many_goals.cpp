/*
 * Answers many goals from one start with a single path flood that resumes from goal to goal. It
 * runs first on a window bounding the start and every goal, then on the whole map if the flood
 * leaves the window. Each goal's cells go to out.cells, closed by an answer and an end offset, so
 * offsets begins with 0 and has one entry more than answers.
 */
#include "search/many_goals.h"

#include <algorithm>

#include "search/exact_record.h"
#include "search/flood_observer.h"
#include "search/path_flood.h"

namespace gridseek {
namespace {

// Ends answer `answer` in the list (whose cells were written since the last).
bool Close(PathList& out, PathAnswer answer) noexcept {
  // Offsets count cells, half the int32 values: 10 values give offset 5.
  return out.answers.Append(answer) && out.offsets.Append(out.cells.size() / 2);
}

}  // namespace

bool FindPathsFromOneStart(const SearchMap& map, std::int32_t startX, std::int32_t startY,
                           std::span<const std::int32_t> goals, SearchScratch& scratch, PathList& out) noexcept {
  // An odd trailing value in goals is ignored.
  const std::size_t count = goals.size() / 2;
  // First on a window around the start and every goal.
  std::int64_t left = startX, top = startY, right = startX, bottom = startY;
  for (std::size_t i = 0; i < count; ++i) {
    left = std::min<std::int64_t>(left, goals[2 * i]);
    right = std::max<std::int64_t>(right, goals[2 * i]);
    top = std::min<std::int64_t>(top, goals[2 * i + 1]);
    bottom = std::max<std::int64_t>(bottom, goals[2 * i + 1]);
  }
  // The window's right and bottom are exclusive; int64 keeps INT32_MAX + 1 from overflowing.
  const auto window = SearchGrid::WindowAround(map.view, left, top, right + 1, bottom + 1);

  const auto search = [&](SearchGrid& grid, auto& queues) -> std::optional<bool> {
    using Index = typename std::remove_reference_t<decltype(queues.now)>::Value;
    // Each grid run starts the list afresh, so a whole-map run drops what the window run wrote.
    out.Clear();
    if (!out.offsets.Append(0)) return false;
    NoObserver observer;
    PathFlood<Index, NoObserver> flood(grid, queues, startX, startY, observer);
    bool exhausted = false;
    bool started = false;
    ExactRecord record(out.cells);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t goalX = goals[2 * i];
      const std::int32_t goalY = goals[2 * i + 1];
      PathAnswer answer = PathAnswer::notFound;
      if (goalX == startX && goalY == startY) {
        if (!WriteStartTwice(record, startX, startY)) return false;
        answer = PathAnswer::found;
      } else if (const auto goal = grid.IndexOf(goalX, goalY)) {
        grid.Classify(*goal);
        // A goal already generated by an earlier goal's flood needs no more flooding.
        bool reached = flood.Generated(*goal);
        if (!reached && !exhausted && MayBeWhite(grid.cells()[*goal])) {
          // The first goal starts the flood; later goals continue it, keeping its marks and
          // queues.
          const auto stop = started ? flood.ContinueTo(*goal) : flood.RunTo(*goal);
          started = true;
          switch (stop) {
            // Nullopt makes OnWindowThenWholeMap run everything again on the whole map.
            case decltype(flood)::Stop::leftWindow: return std::nullopt;
            case decltype(flood)::Stop::goalReached: reached = true; break;
            case decltype(flood)::Stop::exhausted: exhausted = true; break;
          }
        }
        if (reached) {
          if (!WritePath(record, grid, *goal, startX, startY)) return false;
          answer = PathAnswer::found;
        }
      }
      if (!Close(out, answer)) return false;
    }
    return true;
  };
  // False only when storage ran out.
  return OnWindowThenWholeMap<bool>(scratch, map, window, search).value_or(false);
}

}  // namespace gridseek
