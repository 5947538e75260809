#include "search/ore_search.h"

#include <optional>

#include "common/coordinate_word.h"
#include "interface/caller_image.h"
#include "interface/result_buffer.h"
#include "search/ring_queue.h"
#include "search/search_grid.h"

namespace gridseek {
namespace {

ByteSequence OreRecord(std::int32_t x, std::int32_t y, unsigned code) {
  ByteSequence record = ByteSequence::Allocate(6);
  PutCoordinateWord(record.data(), x);
  PutCoordinateWord(record.data() + 2, y);
  PutCoordinateWord(record.data() + 4, static_cast<std::int32_t>(code));
  return record;
}

// The mark of a queued cell: neither white nor black.
constexpr Cell kFlooded = MarkCell(0);

// Breadth-first flood. A white cell is marked when it is queued and never
// queued again; its mark then reads as what the map's paint colour became,
// which matters only when that is black: the cell is then found as ore the
// moment it is painted. Every other mark reads as neither white nor black.
template <class Index>
ByteSequence Flood(SearchGrid& grid, std::int32_t startX, std::int32_t startY, bool marksReadBlack) {
  Cell* const cells = grid.cells();
  const std::size_t stride = grid.stride();

  RingQueue<Index> frontier;

  // Both tests on one neighbour: a white cell is marked and queued, then the
  // cell is ore when it reads black (a fresh mark does when marks read black).
  const auto readsBlackAfterQueueing = [&](std::size_t n) {
    const Cell c = cells[n];
    if (IsWhite(c)) {
      if (c == Cell::whiteAtTileEdge) grid.PrepareNeighbourhood(n);
      cells[n] = kFlooded;
      frontier.Push(static_cast<Index>(n));
      return marksReadBlack;
    }
    return c == Cell::black;
  };

  // The start may lie anywhere (outside the box every position reads black);
  // it is neither examined nor marked before its expansion, so a neighbour
  // may queue or find it later like any cell.
  for (unsigned d = 0; d < 8; ++d) {
    const auto n = grid.ClassifiedNeighbour(startX, startY, d);
    if (!n || readsBlackAfterQueueing(*n)) return OreRecord(startX, startY, d + 1);
  }

  while (!frontier.empty()) {
    const std::size_t expanded = frontier.Pop();
    // Unrolled, so the eight steps become constant offsets.
    #pragma GCC unroll 8
    for (unsigned d = 0; d < 8; ++d) {
      if (readsBlackAfterQueueing(expanded + NeighbourStep(stride, d))) return OreRecord(grid.XOf(expanded), grid.YOf(expanded), d + 1);
    }
  }
  return {};
}

}  // namespace

void RunOreSearch(std::intptr_t* p, std::intptr_t* q, std::int32_t x, std::int32_t y) noexcept {
  const std::optional<BmpView> map = ViewBmp(CallerImage(*p, *q));
  SearchGrid grid(map ? &*map : nullptr);
  // Every mark is the same write of the paint colour to a white pixel, so
  // they all read back alike; a failed write leaves the pixel white, which the
  // flood treats like any mark that is not black.
  const bool marksReadBlack = map && map->ReadBackOfWrite(kPureRed) == kBlack;
  ByteSequence result = grid.cellCount() <= UINT32_MAX ? Flood<std::uint32_t>(grid, x, y, marksReadBlack)
                                                       : Flood<std::size_t>(grid, x, y, marksReadBlack);
  HandBackResult(p, q, std::move(result));
}

}  // namespace gridseek
