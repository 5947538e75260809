// The WebAssembly module's one fact about a map that the search library's
// header does not give: whether the ore search's marks read as ore on it.
// Hosts use it to explain an ore search that stops beside its start.
#include <cstdint>

#include "interface/search_api.h"

extern "C" {

// 1 when the ore search's marks read black on `map` (a map from
// gridseek_map_open or gridseek_map_open_read), else 0 (also for null). The
// search marks each cell it queues with pure red; a palette whose entry
// nearest to red is black turns every mark into ore, and the search then
// stops beside its start.
__attribute__((export_name("ore_marks_read_black"))) std::int32_t GridseekOreMarksReadBlack(
    const gridseek_map* map) noexcept {
  return map != nullptr && map->marksReadBlack ? 1 : 0;
}

}  // extern "C"
