// Lists of paths: many goals from one start, and many pairs at once.
#include <atomic>
#include <cstring>
#include <type_traits>

#include "common/plain_new.h"
#include "interface/search_api.h"
#include "interface/worker_threads.h"
#include "search/exact_record.h"
#include "search/flood_observer.h"
#include "search/path_driver.h"

namespace {

// Folds the searcher's out-of-memory flag and the list's own result into one status. The flag is
// reset here so the searcher's next query starts clean. On failure the list is emptied, so a
// failed query never leaves a partial answer; callers that need the list readable again append the
// leading 0 offset afterwards.
int Checked(gridseek_searcher& searcher, gridseek::PathList& list, bool ok) {
  if (searcher.outOfMemory || !ok) {
    searcher.outOfMemory = false;
    list.Clear();
    return GRIDSEEK_OUT_OF_MEMORY;
  }
  return GRIDSEEK_OK;
}

// A batch: the pairs, and where each thread takes the next one from.
struct Batch {
  // Borrows the map, the pairs and the searchers without owning any of them, so the caller must
  // keep all three alive while the workers run.
  Batch(const gridseek_map* m, const std::int32_t* p, std::size_t n, bool near, gridseek_searcher* const* s) noexcept
      : map(m), pairs(p), pairCount(n), nearest(near), searchers(s) {}

  const gridseek_map* map;
  // Four int32 values per pair, read by AnswerPairs as start x, start y, goal x, goal y, so pair i
  // starts at pairs + 4 * i.
  const std::int32_t* pairs;
  std::size_t pairCount;
  bool nearest;
  gridseek_searcher* const* searchers;
  // The shared counter the workers claim pair indices from. Each fetch_add returns a distinct
  // index, so every index below pairCount goes to at most one worker.
  std::atomic<std::size_t> next{0};
  // Pair i was answered by worker owner[i], at entry place[i] of its list.
  gridseek::GrowingBuffer<std::uint32_t> owner;
  gridseek::GrowingBuffer<std::size_t> place;
};

// The routine each worker runs. It claims indices until none are left and records every answer in
// its own searcher's batch list, so no two threads write the same list or scratch. owner[i] and
// place[i] are written only by the thread that claimed i. When storage runs out, the worker sets
// its searcher's flag and stops, and gridseek_find_many then fails the whole batch.
void AnswerPairs(void* context, std::size_t worker) {
  Batch& batch = *static_cast<Batch*>(context);
  gridseek_searcher& searcher = *batch.searchers[worker];
  gridseek::PathList& list = searcher.batch;
  gridseek::NoObserver observer;
  for (std::size_t i = batch.next.fetch_add(1, std::memory_order_relaxed); i < batch.pairCount;
       i = batch.next.fetch_add(1, std::memory_order_relaxed)) {
    const std::int32_t* pair = batch.pairs + 4 * i;
    // The record writes the path's cells into this worker's list, and the size of that list
    // afterwards closes this entry's range.
    gridseek::ExactRecord record(list.cells);
    // Passing std::true_type or std::false_type turns the runtime nearest flag into SearchPath's
    // compile-time argument, so both variants share one call.
    const auto search = [&](auto nearest) {
      return gridseek::SearchPath<decltype(nearest)::value>(batch.map->ForSearch(), pair[0], pair[1], pair[2], pair[3],
                                           gridseek::SearchScope::windowFirst, searcher.scratch, observer, record);
    };
    const gridseek::PathAnswer answer = batch.nearest ? search(std::true_type{}) : search(std::false_type{});
    batch.owner[i] = static_cast<std::uint32_t>(worker);
    // The entry index before the append. The list's offsets start as {0}, so entry k's cells lie
    // between offsets[k] and offsets[k+1]. For example, a worker's first pair with 5 cells gets
    // place 0 and leaves offsets {0, 5}.
    batch.place[i] = list.count();
    // The offset is cells.size() / 2 because cells hold x,y pairs. The answer is appended before
    // the offset, keeping offsets one longer than answers.
    if (answer == gridseek::PathAnswer::outOfMemory || !list.answers.Append(answer) ||
        !list.offsets.Append(list.cells.size() / 2)) {
      searcher.outOfMemory = true;
      return;
    }
  }
}

// Gathers the workers' answers into `out`, in the order of the pairs.
bool Gather(Batch& batch, gridseek::PathList& out) {
  // Two passes: the first sums every pair's cell count so that out is sized once. For example,
  // pair 0 has 3 cells at worker 1 and pair 1 has 2 cells at worker 0, so total is 5 and
  // out.offsets becomes {0, 3, 5}. This relies on every owner and place being filled.
  std::size_t total = 0;
  for (std::size_t i = 0; i < batch.pairCount; ++i) {
    const gridseek::PathList& from = batch.searchers[batch.owner[i]]->batch;
    total += from.offsets[batch.place[i] + 1] - from.offsets[batch.place[i]];
  }
  if (!out.cells.Resize(2 * total) || !out.offsets.Resize(batch.pairCount + 1) ||
      !out.answers.Resize(batch.pairCount))
    return false;
  std::size_t at = 0;
  out.offsets[0] = 0;
  for (std::size_t i = 0; i < batch.pairCount; ++i) {
    const gridseek::PathList& from = batch.searchers[batch.owner[i]]->batch;
    const std::size_t begin = from.offsets[batch.place[i]];
    const std::size_t end = from.offsets[batch.place[i] + 1];
    // An empty range, such as a path that was not found, copies nothing and does not touch the
    // source pointer.
    if (end > begin)
      std::memcpy(out.cells.data() + 2 * at, from.cells.data() + 2 * begin, 2 * (end - begin) * sizeof(std::int32_t));
    at += end - begin;
    out.offsets[i + 1] = at;
    out.answers[i] = from.answers[batch.place[i]];
  }
  return true;
}

// A list query refused: the list is left empty, as after any failure.
int Refused(gridseek_paths* paths) {
  // Leaves offsets as {0}, so count and get still work on a refused list, which then reads as
  // holding no paths.
  if (paths != nullptr) {
    paths->list.Clear();
    paths->list.offsets.Append(0);  // fits: a list keeps its storage
  }
  return GRIDSEEK_INVALID_ARGUMENT;
}

}  // namespace

extern "C" {

// A new list starts with offsets {0}, so it has count + 1 offsets from the start. If even that
// append fails, the object is destroyed and *paths is set back to null.
int gridseek_paths_new(gridseek_paths** paths) {
  if (paths == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  *paths = gridseek::MakePlain<gridseek_paths>();
  if (*paths == nullptr) return GRIDSEEK_OUT_OF_MEMORY;
  if (!(*paths)->list.offsets.Append(0)) {
    gridseek::DestroyPlain(*paths);
    *paths = nullptr;
    return GRIDSEEK_OUT_OF_MEMORY;
  }
  return GRIDSEEK_OK;
}

void gridseek_paths_free(gridseek_paths* paths) { gridseek::DestroyPlain(paths); }

std::size_t gridseek_paths_count(const gridseek_paths* paths) { return paths != nullptr ? paths->list.count() : 0; }

// Both outputs are cleared first, so a refused index leaves null and 0. The cells point into the
// list's own storage, and are null for an empty path. The return value is that entry's own status,
// for example GRIDSEEK_NEAREST_ONLY.
int gridseek_paths_get(const gridseek_paths* paths, std::size_t i, const std::int32_t** cells, std::size_t* count) {
  if (cells != nullptr) *cells = nullptr;
  if (count != nullptr) *count = 0;
  if (paths == nullptr || i >= paths->list.count()) return GRIDSEEK_INVALID_ARGUMENT;
  const gridseek::PathList& list = paths->list;
  const std::size_t begin = list.offsets[i];
  const std::size_t end = list.offsets[i + 1];
  if (cells != nullptr && end > begin) *cells = list.cells.data() + 2 * begin;
  if (count != nullptr) *count = end - begin;
  return gridseek::StatusOf(list.answers[i]);
}

const std::int32_t* gridseek_paths_cells(const gridseek_paths* paths) {
  return paths != nullptr ? paths->list.cells.data() : nullptr;
}

const std::size_t* gridseek_paths_offsets(const gridseek_paths* paths) {
  return paths != nullptr ? paths->list.offsets.data() : nullptr;
}

// No flag is accepted here. goal_count is capped at SIZE_MAX / 2 so that 2 * goal_count cannot
// overflow the span's length. After a failure, Checked has emptied the list and the leading 0 is
// put back.
int gridseek_find_paths(gridseek_searcher* searcher, const gridseek_map* map, std::int32_t start_x,
                        std::int32_t start_y, const std::int32_t* goals, std::size_t goal_count, unsigned flags,
                        gridseek_paths* paths) {
  if (searcher == nullptr || map == nullptr || paths == nullptr || flags != 0 ||
      (goals == nullptr && goal_count != 0) || goal_count > SIZE_MAX / 2)
    return Refused(paths);
  const std::span<const std::int32_t> pairs(goals, 2 * goal_count);
  const bool ok = gridseek::FindPathsFromOneStart(map->ForSearch(), start_x, start_y, pairs, searcher->scratch,
                                                  paths->list);
  const int status = Checked(*searcher, paths->list, ok);
  if (status != GRIDSEEK_OK) paths->list.offsets.Append(0);
  return status;
}

int gridseek_find_many(gridseek_searcher* const* searchers, std::size_t searcher_count, const gridseek_map* map,
                       const std::int32_t* pairs, std::size_t pair_count, unsigned flags, gridseek_paths* paths) {
  // pair_count is capped at SIZE_MAX / 4 so that 4 * i cannot overflow. searcher_count is capped
  // at UINT32_MAX because owner stores worker numbers as uint32.
  if (searchers == nullptr || searcher_count == 0 || map == nullptr || paths == nullptr ||
      (flags & ~GRIDSEEK_NEAREST) != 0 || (pairs == nullptr && pair_count != 0) || pair_count > SIZE_MAX / 4 ||
      searcher_count > UINT32_MAX)
    return Refused(paths);
  for (std::size_t w = 0; w < searcher_count; ++w) {
    if (searchers[w] == nullptr) return Refused(paths);
    // Checks every pair of searchers, which is quadratic in searcher_count. A searcher listed
    // twice would have two threads sharing its scratch and batch list.
    for (std::size_t v = 0; v < w; ++v) {
      if (searchers[v] == searchers[w]) return Refused(paths);  // one thread per searcher
    }
  }
  paths->list.Clear();
  Batch batch(map, pairs, pair_count, (flags & GRIDSEEK_NEAREST) != 0, searchers);
  bool ok = batch.owner.Resize(pair_count) && batch.place.Resize(pair_count);
  // Never more workers than pairs, and at least one. For example, 3 pairs and 8 searchers give 3
  // workers, 0 pairs give 1, and 10 pairs with 4 searchers give 4.
  const std::size_t workers = pair_count < searcher_count ? (pair_count == 0 ? 1 : pair_count) : searcher_count;
  for (std::size_t w = 0; w < workers && ok; ++w) {
    gridseek::PathList& list = searchers[w]->batch;
    // Each used searcher's batch list is reset to offsets {0} so that place values count from its
    // first entry.
    list.Clear();
    ok = list.offsets.Append(0);
  }
  if (ok) gridseek::RunOnWorkers(workers, AnswerPairs, &batch);
  // Every used worker's flag is read and reset, even after a failure, so that no searcher carries
  // a stale flag into its next query.
  for (std::size_t w = 0; w < workers; ++w) {
    if (searchers[w]->outOfMemory) {
      searchers[w]->outOfMemory = false;
      ok = false;
    }
  }
  // Gather runs only when no worker failed, since only then is every owner and place entry filled.
  ok = ok && Gather(batch, paths->list);
  if (!ok) {
    paths->list.Clear();
    paths->list.offsets.Append(0);
    return GRIDSEEK_OUT_OF_MEMORY;
  }
  return GRIDSEEK_OK;
}

}  // extern "C"
