// The WebAssembly module's map check for its host: what the library makes of
// a map's bytes, in words, from the same header checks a search's load makes,
// and whether the ore search's marks read as ore on it.
// Hosts call it on a map they have placed in the module's memory before they
// search it, so that bytes the library does not read as a BMP get an error
// that says why, not a search of an all-black map.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/bmp_view.h"
#include "bitmap/map_report.h"
#include "common/colour.h"

extern "C" {

// Writes the report on the `count` bytes at `address` to `out` (at most
// `capacity` - 1 bytes and a terminating 0) and returns the length the whole
// report needs, so a host whose buffer was too small can ask again. The
// report is "ok WIDTH HEIGHT BITS" and one line per note when the map loads,
// else one line that says why it does not. A count of 0 is an empty map.
__attribute__((export_name("map_report"))) std::size_t GridseekMapReport(const std::uint8_t* address,
                                                                         std::size_t count, char* out,
                                                                         std::size_t capacity) noexcept {
  const std::span<const std::uint8_t> file =
      address == nullptr ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(address, count);
  return gridseek::DescribeMap(file, out, capacity);
}

// 1 when the ore search's marks on the map at `address` read black, else 0
// (also for bytes the library does not read). The search marks each cell it
// queues with pure red; a palette whose entry nearest to red is black turns
// every mark into ore, and the search then stops beside its start.
__attribute__((export_name("ore_marks_read_black"))) std::int32_t GridseekOreMarksReadBlack(
    const std::uint8_t* address, std::size_t count) noexcept {
  const std::span<const std::uint8_t> file =
      address == nullptr ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(address, count);
  const auto map = gridseek::ViewBmp(file);
  return map && map->ReadBackOfWrite(gridseek::kPureRed) == gridseek::kBlack ? 1 : 0;
}

}  // extern "C"
