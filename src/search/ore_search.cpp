#include "search/ore_search.h"

#include <optional>

#include "bitmap/bmp_view.h"
#include "common/coordinate_word.h"
#include "search/ring_queue.h"
#include "search/search_grid.h"

namespace gridseek {
namespace {

ByteSequence OreRecord(std::int32_t x, std::int32_t y, std::int32_t code) {
  ByteSequence record = ByteSequence::Allocate(6);
  PutCoordinateWord(record.data(), x);
  PutCoordinateWord(record.data() + 2, y);
  PutCoordinateWord(record.data() + 4, code);
  return record;
}

// The mark of a queued cell: neither white nor black.
constexpr Cell kFlooded = MarkCell(0);

// What examining one neighbour came to.
enum class Probe { next, ore, leftWindow };

// Breadth-first flood. A white cell is marked when it is queued and never
// queued again; its mark then reads as what the map's paint colour became,
// which matters only when that is black: the cell is then found as ore the
// moment it is painted. Every other mark reads as neither white nor black.
// nullopt when the flood reaches past a windowed grid.
template <class Index, class Trace>
std::optional<ByteSequence> Flood(SearchGrid& grid, std::int32_t startX, std::int32_t startY, bool marksReadBlack,
                                  Trace& trace) {
  Cell* const cells = grid.cells();
  const std::size_t stride = grid.stride();
  trace.Reset();
  trace.Expanded(startX, startY);

  RingQueue<Index> frontier;

  // Cells on a tile's edge queued by the current expansion: the tiles around
  // them are classified before the next expansion, outside the unrolled
  // probes, which then make no call but the queue's growth.
  std::size_t edgeCells[8];
  unsigned edgeCount = 0;
  const auto prepareEdgeCells = [&] {
    for (unsigned i = 0; i < edgeCount; ++i) grid.PrepareNeighbourhood(edgeCells[i]);
    edgeCount = 0;
  };

  // Both tests on one neighbour: a white cell is marked and queued, then the
  // cell is ore when it reads black (a fresh mark does when marks read black).
  const auto examine = [&](std::size_t n) {
    const Cell c = cells[n];
    if (MayBeWhite(c)) {
      if (c != Cell::white) {
        if (c == Cell::beyondWindow) return Probe::leftWindow;
        edgeCells[edgeCount++] = n;
      }
      cells[n] = kFlooded;
      frontier.Push(static_cast<Index>(n));
      return marksReadBlack ? Probe::ore : Probe::next;
    }
    return c == Cell::black ? Probe::ore : Probe::next;
  };

  // The start may lie anywhere (outside the map every position reads black);
  // it is neither examined nor marked before its expansion, so a neighbour
  // may queue or find it later like any cell.
  for (unsigned d = 0; d < 8; ++d) {
    const auto n = grid.ClassifiedNeighbour(startX, startY, d);
    const Probe probe = n ? examine(*n) : Probe::ore;
    if (probe == Probe::ore) return OreRecord(startX, startY, DirectionCode(d));
    if (probe == Probe::leftWindow) return std::nullopt;
  }
  prepareEdgeCells();

  while (!frontier.empty()) {
    const std::size_t expanded = frontier.Pop();
    if constexpr (Trace::kRecords) trace.Expanded(grid.XOf(expanded), grid.YOf(expanded));
    // Unrolled, so the eight steps become constant offsets.
    #pragma GCC unroll 8
    for (unsigned d = 0; d < 8; ++d) {
      const Probe probe = examine(expanded + NeighbourStep(stride, d));
      if (probe == Probe::ore) return OreRecord(grid.XOf(expanded), grid.YOf(expanded), DirectionCode(d));
      if (probe == Probe::leftWindow) return std::nullopt;
    }
    if (edgeCount != 0) prepareEdgeCells();
  }
  return ByteSequence{};
}

template <class Trace>
std::optional<ByteSequence> SearchOn(SearchGrid& grid, std::int32_t x, std::int32_t y, bool marksReadBlack,
                                     Trace& trace) {
  return grid.cellCount() <= UINT32_MAX ? Flood<std::uint32_t>(grid, x, y, marksReadBlack, trace)
                                        : Flood<std::size_t>(grid, x, y, marksReadBlack, trace);
}

template <class Trace>
ByteSequence Search(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y, SearchScope scope,
                    Trace& trace) {
  const std::optional<BmpView> map = ViewBmp(file);
  const BmpView* view = map ? &*map : nullptr;
  // Every mark is the same write of the paint colour to a white pixel, so
  // they all read back alike; a failed write leaves the pixel white, which the
  // flood treats like any mark that is not black.
  const bool marksReadBlack = map && map->ReadBackOfWrite(kPureRed) == kBlack;
  // First on a window around the start, which holds the whole flood unless
  // the nearest ore lies far away.
  const auto window = scope == SearchScope::wholeMap
                          ? std::nullopt
                          : SearchGrid::WindowAround(view, x, y, std::int64_t{x} + 1, std::int64_t{y} + 1);
  return SearchWindowFirst(view, window, [&](SearchGrid& grid) { return SearchOn(grid, x, y, marksReadBlack, trace); });
}

}  // namespace

ByteSequence FindOre(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y, SearchScope scope) noexcept {
  NoTrace trace;
  return Search(file, x, y, scope, trace);
}

ByteSequence FindOre(std::span<const std::uint8_t> file, std::int32_t x, std::int32_t y,
                     ExpansionTrace& trace) noexcept {
  return Search(file, x, y, SearchScope::windowFirst, trace);
}

}  // namespace gridseek
