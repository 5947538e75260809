// Status codes in words, the version, and a map's bytes described.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/map_report.h"
#include "gridseek.h"
#include "interface/search_api.h"

namespace {

struct StatusText {
  int status;
  const char* text;
};

// Looked up by equality, so the order of entries does not matter.
constexpr StatusText kStatusTexts[] = {
    {GRIDSEEK_OK, "ok"},
    {GRIDSEEK_NOT_FOUND, "not found"},
    {GRIDSEEK_NEAREST_ONLY, "the goal cannot be reached: the path leads to the reached cell nearest it"},
    {GRIDSEEK_MAP_TOO_SHORT, "the map is too short to be a BMP file"},
    {GRIDSEEK_MAP_NOT_BMP, "the map does not start with \"BM\""},
    {GRIDSEEK_MAP_CUT_OFF, "the map is cut off: its header says it is longer"},
    {GRIDSEEK_MAP_UNSUPPORTED_HEADER, "the map's info header is not 40 or 12 bytes"},
    {GRIDSEEK_MAP_UNSUPPORTED_DEPTH, "the map's bits per pixel are not 1, 4, 8, 16, 24 or 32"},
    {GRIDSEEK_MAP_TABLE_BEYOND_FILE, "the map's colour table does not fit in it"},
    {GRIDSEEK_MAP_NO_PIXEL_BYTES, "the map has no pixel bytes"},
    {GRIDSEEK_MAP_COMPRESSED, "the map is compressed"},
    {GRIDSEEK_INVALID_ARGUMENT, "invalid argument"},
    {GRIDSEEK_OUTSIDE_MAP, "the position is outside the map"},
    {GRIDSEEK_NOT_STORABLE, "the map's palette cannot store that colour"},
    {GRIDSEEK_BROKEN_TREE, "the parent directions do not lead back to the start"},
    {GRIDSEEK_OUT_OF_MEMORY, "out of memory"},
};

}  // namespace

extern "C" {

// Returns a static string that the caller must not free. Codes missing from the table get "unknown
// status".
const char* gridseek_status_text(int status) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.status == status) return entry.text;
  }
  return "unknown status";
}

const char* gridseek_version(void) { return GRIDSEEK_VERSION_STRING; }

std::size_t gridseek_describe_map(const void* bytes, std::size_t size, char* out, std::size_t capacity) {
  // Null bytes are read as an empty map, whatever size says.
  const std::span<const std::uint8_t> file =
      bytes == nullptr ? std::span<const std::uint8_t>()
                       : std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), size);
  return gridseek::DescribeMap(file, out, capacity);
}

}  // extern "C"

namespace gridseek {

// outOfMemory, and any value outside the enumerators, give GRIDSEEK_OUT_OF_MEMORY.
int StatusOf(PathAnswer answer) noexcept {
  switch (answer) {
    case PathAnswer::found: return GRIDSEEK_OK;
    case PathAnswer::notFound: return GRIDSEEK_NOT_FOUND;
    case PathAnswer::nearestOnly: return GRIDSEEK_NEAREST_ONLY;
    case PathAnswer::outOfMemory: break;
  }
  return GRIDSEEK_OUT_OF_MEMORY;
}

}  // namespace gridseek
