// The WebAssembly module's map check for its host: what the library makes of
// a map's bytes, in words, from the same header checks a search's load makes.
// Hosts call it on a map they have placed in the module's memory before they
// search it, so that bytes the library does not read as a BMP get an error
// that says why, not a search of an all-black map.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/map_report.h"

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

}  // extern "C"
