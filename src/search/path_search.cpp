/*
 * Loads the BMP bytes, runs the path search once without the nearest-cell fallback and writes the
 * path into a WordRecord, start at index 0, goal last. SearchPath's answer is not kept: the bytes
 * the record holds are the result. The flood uses queues of its own, since no later goal reuses
 * them.
 */
#include "search/path_search.h"

#include <optional>

#include "bitmap/bmp_view.h"
#include "common/coordinate_word.h"
#include "search/expansion_trace.h"
#include "search/path_driver.h"
#include "search/trace_observer.h"

namespace gridseek {
namespace {

// The path record of the exports: each cell as two coordinate words.
class WordRecord {
 public:
  // Always reports success, so this record never makes SearchPath answer outOfMemory; the buffer
  // takes 4 bytes a cell, e.g. a 3-cell path gets 12 bytes.
  bool Begin(std::size_t cells) noexcept {
    bytes_ = ByteSequence::Allocate(4 * cells);
    return true;
  }
  // Cell i sits at byte 4i, x word first; i must be below the count given to Begin.
  void Put(std::size_t i, std::int32_t x, std::int32_t y) noexcept {
    PutCoordinateWord(bytes_.data() + 4 * i, x);
    PutCoordinateWord(bytes_.data() + 4 * i + 2, y);
  }
  ByteSequence Take() noexcept { return std::move(bytes_); }

 private:
  ByteSequence bytes_;
};

template <class Observer>
ByteSequence Search(std::span<const std::uint8_t> file, std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                    std::int32_t goalY, SearchScope scope, Observer& observer) {
  const std::optional<BmpView> view = ViewBmp(file);
  const SearchMap map{view ? &*view : nullptr, nullptr};
  SearchScratch scratch;
  WordRecord record;
  // A call runs one flood: its queues are the flood's own.
  SearchPath<false, Observer, WordRecord, false>(map, startX, startY, goalX, goalY, scope, scratch, observer,
                                                 record);
  // A notFound answer never calls Begin, so bytes_ is still default-constructed and the result
  // comes back empty.
  return record.Take();
}

}  // namespace

ByteSequence FindPath(std::span<const std::uint8_t> file, std::int32_t startX, std::int32_t startY,
                      std::int32_t goalX, std::int32_t goalY, SearchScope scope) noexcept {
  NoObserver observer;
  return Search(file, startX, startY, goalX, goalY, scope, observer);
}

ByteSequence FindPath(std::span<const std::uint8_t> file, std::int32_t startX, std::int32_t startY,
                      std::int32_t goalX, std::int32_t goalY, ExpansionTrace& trace) noexcept {
  TraceObserver observer(trace);
  // The traced overload always searches window first.
  return Search(file, startX, startY, goalX, goalY, SearchScope::windowFirst, observer);
}

}  // namespace gridseek
