// The map check of the Python package: the library's own header check and
// its report in words, behind one C function that ctypes can call. It is a
// separate small library so that the search library keeps exactly its two
// exports.

#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/map_report.h"

#if defined(_WIN32)
#define GRIDSEEK_MAP_CHECK_EXPORT extern "C" __declspec(dllexport)
#else
#define GRIDSEEK_MAP_CHECK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Writes DescribeMap's text for the `size` bytes at `data` to `out` (at most
// `capacity` - 1 bytes and a terminating 0) and returns the length the whole
// text needs. `data` may be null when `size` is 0.
GRIDSEEK_MAP_CHECK_EXPORT std::size_t gridseek_describe_map(const std::uint8_t* data, std::size_t size, char* out,
                                                            std::size_t capacity) noexcept {
  const std::span<const std::uint8_t> file = size == 0 ? std::span<const std::uint8_t>() : std::span(data, size);
  return gridseek::DescribeMap(file, out, capacity);
}
