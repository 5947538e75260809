// The WebAssembly module's view into the searches for hosts that show them:
// the two searches again, recording the cells they expand in order. The two
// exports 寻路 and 寻矿 stay exactly as they are; these run the same search
// with a recorder, so the order reported is the order the search took.
#include <cstddef>
#include <cstdint>

#include "interface/caller_image.h"
#include "interface/result_buffer.h"
#include "search/expansion_trace.h"
#include "search/ore_search.h"
#include "search/path_search.h"

namespace {

// The trace of the latest traced call; constant-initialised, as the module
// has no start-up code.
constinit gridseek::ExpansionTrace trace;

}  // namespace

extern "C" {

// As 寻路, and the cells it expands are kept for trace_cells.
__attribute__((export_name("trace_path"))) void GridseekTracePath(std::intptr_t* p, std::intptr_t* q,
                                                                  std::int32_t startX, std::int32_t startY,
                                                                  std::int32_t goalX, std::int32_t goalY) noexcept {
  if (p == nullptr || q == nullptr) return;
  gridseek::HandBackResult(p, q, gridseek::FindPath(gridseek::ViewCallerImage(*p, *q), startX, startY, goalX, goalY, trace));
}

// As 寻矿, and the cells it expands are kept for trace_cells.
__attribute__((export_name("trace_ore"))) void GridseekTraceOre(std::intptr_t* p, std::intptr_t* q, std::int32_t x,
                                                                std::int32_t y) noexcept {
  if (p == nullptr || q == nullptr) return;
  gridseek::HandBackResult(p, q, gridseek::FindOre(gridseek::ViewCallerImage(*p, *q), x, y, trace));
}

// How many cells a trace keeps at most (4194304 until set); later cells are
// only counted.
__attribute__((export_name("trace_limit"))) void GridseekTraceLimit(std::uint32_t cells) noexcept {
  trace.SetLimit(cells);
}

// The kept cells of the latest traced call: (x, y) pairs of 32-bit integers,
// in the order expanded. Valid until the next traced call.
__attribute__((export_name("trace_cells"))) const std::int32_t* GridseekTraceCells() noexcept { return trace.cells(); }

// How many pairs trace_cells holds.
__attribute__((export_name("trace_count"))) std::uint32_t GridseekTraceCount() noexcept {
  return static_cast<std::uint32_t>(trace.recorded());
}

// How many cells the latest traced call expanded in all.
__attribute__((export_name("trace_total"))) double GridseekTraceTotal() noexcept {
  return static_cast<double>(trace.total());
}

}  // extern "C"
