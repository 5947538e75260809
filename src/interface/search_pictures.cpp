// Real pictures read as maps (colour tolerance, colour keys, an agent's
// clearance), and the waypoints of a path.
#include <span>

#include "bitmap/bmp_header.h"
#include "bitmap/picture_reading.h"
#include "common/growing_buffer.h"
#include "interface/search_api.h"
#include "search/waypoints.h"

extern "C" {

int gridseek_map_open_read(const void* bytes, std::size_t size, const std::uint32_t* keys, std::size_t key_count,
                           std::int32_t tolerance, std::int32_t clearance, gridseek_map** map) {
  if (map == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  *map = nullptr;
  // Tolerance must be 0 to 127 and clearance 0 to 65535. key_count is capped at SIZE_MAX / 3
  // because each key takes three uint32 values.
  if ((bytes == nullptr && size != 0) || (keys == nullptr && key_count != 0) || key_count > SIZE_MAX / 3 ||
      tolerance < 0 || tolerance > 127 || clearance < 0 || clearance > 65535)
    return GRIDSEEK_INVALID_ARGUMENT;
  gridseek::GrowingBuffer<gridseek::ColourKey> readKeys;
  if (!readKeys.Resize(key_count)) return GRIDSEEK_OUT_OF_MEMORY;
  for (std::size_t i = 0; i < key_count; ++i) {
    const std::uint32_t* key = keys + 3 * i;
    // Each key is a colour, a second value of at most 255, and a kind that must be GRIDSEEK_FLOOR
    // or GRIDSEEK_ORE.
    if (key[1] > 255 || (key[2] != GRIDSEEK_FLOOR && key[2] != GRIDSEEK_ORE)) return GRIDSEEK_INVALID_ARGUMENT;
    // Only the colour's low 24 bits are kept, so 0xFF102030 becomes 0x102030.
    readKeys[i] = {key[0] & 0xFFFFFFu, key[1],
                   key[2] == GRIDSEEK_FLOOR ? gridseek::CellKind::floor : gridseek::CellKind::ore};
  }
  const std::span<const std::uint8_t> file(static_cast<const std::uint8_t*>(bytes), bytes == nullptr ? 0 : size);
  gridseek::BmpHeader header;
  if (gridseek::CheckBmpHeader(file, header) != gridseek::HeaderProblem::none) {
    // The same status gridseek_map_open gives these bytes.
    return gridseek_map_open(bytes, size, GRIDSEEK_MAP_COPY, map);
  }
  const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
  const gridseek::PictureReading how{std::span<const gridseek::ColourKey>(readKeys.data(), key_count),
                                     static_cast<std::uint32_t>(tolerance), static_cast<std::uint32_t>(clearance)};
  // Reading builds new bytes that the map then owns. The map's size is the length of that result,
  // not the caller's size.
  std::optional<gridseek::ByteSequence> read = gridseek::ReadPicture(*view, how);
  if (!read) return GRIDSEEK_OUT_OF_MEMORY;
  std::uint8_t* own = read->data();
  const std::size_t length = read->size();
  return gridseek::OpenMap(own, length, std::move(*read), map);
}

int gridseek_waypoints(const gridseek_map* map, const std::int32_t* cells, std::size_t count, std::int32_t* out,
                       std::size_t* out_count) {
  // *out_count is zeroed first so that every refusal leaves 0. count is a number of cells, each an
  // x,y pair, which is why it is capped at SIZE_MAX / 2.
  if (out_count != nullptr) *out_count = 0;
  if (map == nullptr || out_count == nullptr || ((cells == nullptr || out == nullptr) && count != 0) ||
      count > SIZE_MAX / 2)
    return GRIDSEEK_INVALID_ARGUMENT;
  const gridseek::FloorCells floor(map->view);
  const std::optional<std::size_t> found =
      gridseek::FindWaypoints(floor, std::span<const std::int32_t>(cells, 2 * count), out);
  // FindWaypoints returning nothing is reported as an invalid argument.
  if (!found) return GRIDSEEK_INVALID_ARGUMENT;
  *out_count = *found;
  return GRIDSEEK_OK;
}

}  // extern "C"
