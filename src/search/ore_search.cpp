/*
 * Loads the BMP bytes into a view, runs the ore search from (x, y) over it and packs a hit into a
 * 6-byte record; the two public overloads differ only in the observer that watches the flood. A
 * file that fails to load still gives a map, one with a null view.
 */
#include "search/ore_search.h"

#include <optional>

#include "bitmap/bmp_view.h"
#include "common/coordinate_word.h"
#include "search/ore_driver.h"
#include "search/trace_observer.h"

namespace gridseek {
namespace {

// Three coordinate words back to back: bytes 0–1 hold x, 2–3 hold y, 4–5 the hit's code.
ByteSequence OreRecord(const OreHit& hit) {
  ByteSequence record = ByteSequence::Allocate(6);
  PutCoordinateWord(record.data(), hit.x);
  PutCoordinateWord(record.data() + 2, hit.y);
  PutCoordinateWord(record.data() + 4, static_cast<std::int32_t>(hit.code));
  return record;
}

template <class Observer>
ByteSequence Search(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y, SearchScope scope,
                    Observer& observer) {
  const std::optional<BmpView> view = ViewBmp(file);
  const SearchMap map{view ? &*view : nullptr, nullptr};
  SearchScratch scratch;
  OreHit hit;
  // Every answer other than found gives the same empty result, so callers cannot tell apart the
  // reasons the search failed.
  if (SearchOre(map, MarksReadBlack(map.view), x, y, scope, scratch, observer, hit) != OreAnswer::found) return {};
  return OreRecord(hit);
}

}  // namespace

ByteSequence FindOre(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y, SearchScope scope) noexcept {
  NoObserver observer;
  return Search(file, x, y, scope, observer);
}

ByteSequence FindOre(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y,
                     ExpansionTrace& trace) noexcept {
  TraceObserver observer(trace);
  // The traced overload has no scope parameter and always searches window first.
  return Search(file, x, y, SearchScope::windowFirst, observer);
}

}  // namespace gridseek
