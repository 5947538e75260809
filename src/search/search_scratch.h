#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/storage_failure.h"
#include "search/grid_storage.h"
#include "search/ring_queue.h"

namespace gridseek {

// The path search's open list: first-in first-out queues for the scores s,
// s + 1 and s + 2 (see PathFlood). The ore search uses the first alone.
template <class Index>
struct ScoreQueues {
  RingQueue<Index> now;
  RingQueue<Index> next;
  RingQueue<Index> later;

  void Clear() noexcept {
    now.Clear();
    next.Clear();
    later.Clear();
  }
  // Empty queues. Where failures are reported, with storage for the first
  // values, so that a queue knows to report (false when there is none to be
  // had); where they are fatal, a queue gets its storage when it first needs
  // it.
  bool Prepare(StorageFailure failure) noexcept {
    Clear();
    return !failure.reported() || (now.Reserve(failure) && next.Reserve(failure) && later.Reserve(failure));
  }
};

// Everything a search needs besides the map: grid storage for windows and
// whole maps, and the queues, with queue entries of 32 bits on grids of up
// to 2^32 cells and of the pointer's width beyond. The exports make one per
// call; a searcher of the search library keeps one, so that its queries
// reuse the storage of the ones before.
class SearchScratch {
 public:
  explicit SearchScratch(StorageFailure failure = {}) noexcept : failure_(failure) {}

  StorageFailure failure() const noexcept { return failure_; }
  GridStorage& window() noexcept { return window_; }
  GridStorage& wholeMap() noexcept { return wholeMap_; }

  template <class Index>
  ScoreQueues<Index>& Queues() noexcept {
    if constexpr (std::is_same_v<Index, std::uint32_t>) {
      return queues32_;
    } else {
      return queuesWide_;
    }
  }

 private:
  StorageFailure failure_;
  GridStorage window_{GridStorage::Kind::window};
  GridStorage wholeMap_{GridStorage::Kind::wholeMap};
  ScoreQueues<std::uint32_t> queues32_;
  ScoreQueues<std::size_t> queuesWide_;
};

}  // namespace gridseek
