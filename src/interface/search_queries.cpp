// Searchers, and the queries one thread asks through its searcher.
#include <limits>

#include "common/plain_new.h"
#include "interface/search_api.h"
#include "search/exact_record.h"
#include "search/flood_observer.h"
#include "search/ore_driver.h"
#include "search/path_driver.h"
#include "search/search_tree.h"
#include "search/tree_walk.h"

namespace {

// Hands the searcher's cells back through the caller's pointers.
void HandBack(const gridseek_searcher& searcher, const std::int32_t** cells, std::size_t* count) {
  // Cells are stored as x,y pairs, so the count is half the stored length. The pointer is null
  // when there are no cells and otherwise points into the searcher's own storage, which the next
  // query that clears it replaces.
  const bool any = !searcher.cells.empty();
  *cells = any ? searcher.cells.data() : nullptr;
  *count = searcher.cells.size() / 2;
}

// A query's status once its storage is counted: running out anywhere in it
// spoils its answer.
int Checked(gridseek_searcher& searcher, int status) {
  // Resets the flag and drops any partly recorded cells. Without an out-of-memory condition, the
  // given status passes through unchanged.
  if (searcher.outOfMemory) {
    searcher.outOfMemory = false;
    searcher.cells.Clear();
    return GRIDSEEK_OUT_OF_MEMORY;
  }
  return status;
}

}  // namespace

extern "C" {

int gridseek_searcher_new(gridseek_searcher** searcher) {
  if (searcher == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  *searcher = gridseek::MakePlain<gridseek_searcher>();
  return *searcher != nullptr ? GRIDSEEK_OK : GRIDSEEK_OUT_OF_MEMORY;
}

void gridseek_searcher_free(gridseek_searcher* searcher) { gridseek::DestroyPlain(searcher); }

int gridseek_find_path(gridseek_searcher* searcher, const gridseek_map* map, std::int32_t start_x,
                       std::int32_t start_y, std::int32_t goal_x, std::int32_t goal_y, unsigned flags,
                       const std::int32_t** cells, std::size_t* count) {
  // Both outputs are zeroed first so that a refusal leaves null and 0.
  if (cells != nullptr) *cells = nullptr;
  if (count != nullptr) *count = 0;
  if (searcher == nullptr || map == nullptr || cells == nullptr || count == nullptr ||
      (flags & ~GRIDSEEK_NEAREST) != 0)
    return GRIDSEEK_INVALID_ARGUMENT;
  // Cleared before the search so the record starts with no cells from an earlier query.
  searcher->cells.Clear();
  gridseek::ExactRecord record(searcher->cells);
  gridseek::NoObserver observer;
  const gridseek::PathAnswer answer =
      (flags & GRIDSEEK_NEAREST) != 0
          ? gridseek::SearchPath<true>(map->ForSearch(), start_x, start_y, goal_x, goal_y,
                                       gridseek::SearchScope::windowFirst, searcher->scratch, observer, record)
          : gridseek::SearchPath<false>(map->ForSearch(), start_x, start_y, goal_x, goal_y,
                                        gridseek::SearchScope::windowFirst, searcher->scratch, observer, record);
  const int status = Checked(*searcher, gridseek::StatusOf(answer));
  // Cells are handed back only for a path or a nearest-only path. A not-found answer leaves null
  // and 0.
  if (status == GRIDSEEK_OK || status == GRIDSEEK_NEAREST_ONLY) HandBack(*searcher, cells, count);
  return status;
}

int gridseek_find_ore(gridseek_searcher* searcher, const gridseek_map* map, std::int32_t x, std::int32_t y,
                      std::int32_t hit[3]) {
  // Only the ore hit's array is required, while the other arguments are checked against null.
  if (searcher == nullptr || map == nullptr || hit == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  gridseek::NoObserver observer;
  gridseek::OreHit found;
  const gridseek::OreAnswer answer =
      gridseek::SearchOre(map->ForSearch(), map->marksReadBlack, x, y, gridseek::SearchScope::windowFirst,
                          searcher->scratch, observer, found);
  // An out-of-memory answer and a set flag both end as GRIDSEEK_OUT_OF_MEMORY, and Checked resets
  // the flag either way.
  const int status = Checked(*searcher, answer == gridseek::OreAnswer::found       ? GRIDSEEK_OK
                                        : answer == gridseek::OreAnswer::notFound ? GRIDSEEK_NOT_FOUND
                                                                                   : GRIDSEEK_OUT_OF_MEMORY);
  // hit is written only when ore was found, so otherwise it keeps the caller's values.
  if (status == GRIDSEEK_OK) {
    hit[0] = found.x;
    hit[1] = found.y;
    hit[2] = static_cast<std::int32_t>(found.code);
  }
  return status;
}

int gridseek_search_tree(gridseek_searcher* searcher, const gridseek_map* map, std::int32_t start_x,
                         std::int32_t start_y, unsigned kind, std::int32_t* depth, std::uint8_t* parent,
                         std::uint64_t* reached) {
  // *reached is zeroed first. kind must be exactly one of the two tree kinds.
  if (reached != nullptr) *reached = 0;
  if (searcher == nullptr || map == nullptr || (kind != GRIDSEEK_TREE_PATH && kind != GRIDSEEK_TREE_ORE))
    return GRIDSEEK_INVALID_ARGUMENT;
  gridseek::TreeArrays arrays{depth, parent, map->view.geometry.width(), map->view.geometry.height()};
  // Arrays of width x height cells must be addressable at all.
  if (arrays.width > 0 && arrays.height > 0 &&
      static_cast<std::uint64_t>(arrays.width) * static_cast<std::uint64_t>(arrays.height) >
          std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t))
    return GRIDSEEK_INVALID_ARGUMENT;
  const std::optional<std::uint64_t> count =
      gridseek::SearchTree(map->ForSearch(), start_x, start_y,
                           kind == GRIDSEEK_TREE_PATH ? gridseek::TreeKind::path : gridseek::TreeKind::ore,
                           searcher->scratch, arrays);
  const int status = Checked(*searcher, count ? GRIDSEEK_OK : GRIDSEEK_OUT_OF_MEMORY);
  if (status == GRIDSEEK_OK && reached != nullptr) *reached = *count;
  return status;
}

int gridseek_tree_path(gridseek_searcher* searcher, const std::uint8_t* parent, std::int32_t width,
                       std::int32_t height, std::int32_t start_x, std::int32_t start_y, std::int32_t goal_x,
                       std::int32_t goal_y, const std::int32_t** cells, std::size_t* count) {
  if (cells != nullptr) *cells = nullptr;
  if (count != nullptr) *count = 0;
  // A null parent is accepted only when the grid has no cells.
  if (searcher == nullptr || cells == nullptr || count == nullptr || (parent == nullptr && width > 0 && height > 0))
    return GRIDSEEK_INVALID_ARGUMENT;
  searcher->cells.Clear();
  // A non-positive width or height makes the grid 0 x 0. For example, width 5 and height -1 give w
  // = 0 and h = 0.
  const std::int32_t w = width > 0 && height > 0 ? width : 0;
  const std::int32_t h = w > 0 ? height : 0;
  switch (gridseek::WalkTree(parent, w, h, start_x, start_y, goal_x, goal_y, searcher->cells)) {
    case gridseek::TreeWalk::found: HandBack(*searcher, cells, count); return GRIDSEEK_OK;
    case gridseek::TreeWalk::notFound: return GRIDSEEK_NOT_FOUND;
    case gridseek::TreeWalk::broken: return GRIDSEEK_BROKEN_TREE;
    // Out of memory, like any value outside the enumerators, reaches the return after the switch.
    case gridseek::TreeWalk::outOfMemory: break;
  }
  return GRIDSEEK_OUT_OF_MEMORY;
}

}  // extern "C"
