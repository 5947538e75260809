// Maps: read once, searched many times, changed in place.
#include <cstring>
#include <span>

#include "bitmap/bmp_header.h"
#include "bitmap/map_report.h"
#include "bitmap/pixel_codec.h"
#include "common/plain_new.h"
#include "interface/search_api.h"
#include "search/ore_driver.h"

namespace {

// Turns a header problem into its public status. A value outside the enumerators falls through to
// GRIDSEEK_MAP_NOT_BMP.
int StatusOf(gridseek::HeaderProblem problem) {
  using gridseek::HeaderProblem;
  switch (problem) {
    case HeaderProblem::none: return GRIDSEEK_OK;
    case HeaderProblem::tooShort: return GRIDSEEK_MAP_TOO_SHORT;
    case HeaderProblem::notBm: return GRIDSEEK_MAP_NOT_BMP;
    case HeaderProblem::sizeBeyondLength: return GRIDSEEK_MAP_CUT_OFF;
    case HeaderProblem::unsupportedHeader: return GRIDSEEK_MAP_UNSUPPORTED_HEADER;
    case HeaderProblem::unsupportedDepth: return GRIDSEEK_MAP_UNSUPPORTED_DEPTH;
    case HeaderProblem::tableBeyondFile: return GRIDSEEK_MAP_TABLE_BEYOND_FILE;
    case HeaderProblem::noPixelBytes: return GRIDSEEK_MAP_NO_PIXEL_BYTES;
    case HeaderProblem::compressed: return GRIDSEEK_MAP_COMPRESSED;
  }
  return GRIDSEEK_MAP_NOT_BMP;
}

}  // namespace

namespace gridseek {

// Reads `size` bytes at `bytes` into a new map that owns `copy` (or, when it
// is empty, borrows the bytes).
int OpenMap(std::uint8_t* bytes, std::size_t size, ByteSequence copy, gridseek_map** map) noexcept {
  // The header is checked first so that a bad map returns its specific status. If the view still
  // fails after the header passes, the result is GRIDSEEK_MAP_NOT_BMP. On any failure *map is left
  // untouched and the by-value copy is destroyed on return.
  BmpHeader header;
  const std::span<const std::uint8_t> file(bytes, size);
  const HeaderProblem problem = CheckBmpHeader(file, header);
  if (problem != HeaderProblem::none) return ::StatusOf(problem);
  const std::optional<BmpView> view = ViewBmp(file);
  if (!view) return GRIDSEEK_MAP_NOT_BMP;
  auto* made = MakePlain<gridseek_map>();
  // MakePlain returning null means the allocation failed.
  if (made == nullptr) return GRIDSEEK_OUT_OF_MEMORY;
  made->copy = std::move(copy);
  made->bytes = bytes;
  made->size = size;
  made->view = *view;
  const std::uint64_t tableEnd = UsedColourTableEnd(header);
  // Counts the bytes from the pixel offset up to the end of the used colour table. For example, a
  // table ending at 1078 with pixels at 54 protects 1024 bytes. A table that ends before the
  // pixels gives 0.
  made->headerBytesInPixels = tableEnd > header.pixelOffset ? tableEnd - header.pixelOffset : 0;
  made->classes = ClassesOfIndices(*view);
  // Reads the view stored in made, not the local optional, so it sees the same view later searches
  // use.
  made->marksReadBlack = MarksReadBlack(&made->view);
  *map = made;
  return GRIDSEEK_OK;
}

}  // namespace gridseek

extern "C" {

int gridseek_map_open(const void* bytes, std::size_t size, unsigned flags, gridseek_map** map) {
  if (map == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  *map = nullptr;
  // *map is nulled first so that every failure leaves null. Only the borrow bit is allowed in
  // flags. Null bytes are accepted only with size 0 and without borrowing.
  if ((flags & ~GRIDSEEK_MAP_BORROW) != 0 || (bytes == nullptr && (size != 0 || flags == GRIDSEEK_MAP_BORROW)))
    return GRIDSEEK_INVALID_ARGUMENT;
  // A borrowed map is changed in the caller's bytes, as its contract says.
  auto* data = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(bytes));
  // Borrowed bytes are not copied: the map reads, and set_pixel writes, the caller's own memory.
  if (flags == GRIDSEEK_MAP_BORROW) return gridseek::OpenMap(data, size, gridseek::ByteSequence(), map);

  // Checked before the copy is made, so bytes that are no map cost nothing.
  gridseek::BmpHeader header;
  const gridseek::HeaderProblem problem =
      gridseek::CheckBmpHeader(std::span<const std::uint8_t>(data, data == nullptr ? 0 : size), header);
  if (problem != gridseek::HeaderProblem::none) return StatusOf(problem);
  // The copy is made only after the header passed, and its size is the caller's size.
  std::optional<gridseek::ByteSequence> copy = gridseek::ByteSequence::TryAllocate(size);
  if (!copy) return GRIDSEEK_OUT_OF_MEMORY;
  std::memcpy(copy->data(), data, size);
  std::uint8_t* own = copy->data();
  return gridseek::OpenMap(own, size, std::move(*copy), map);
}

void gridseek_map_close(gridseek_map* map) { gridseek::DestroyPlain(map); }

void gridseek_map_size(const gridseek_map* map, std::int32_t* width, std::int32_t* height,
                       std::uint32_t* bits_per_pixel) {
  // A null map reports 0 for every field that was asked for.
  if (width != nullptr) *width = map != nullptr ? map->view.geometry.width() : 0;
  if (height != nullptr) *height = map != nullptr ? map->view.geometry.height() : 0;
  if (bits_per_pixel != nullptr) *bits_per_pixel = map != nullptr ? map->view.BitsPerPixel() : 0;
}

std::uint32_t gridseek_map_notes(const gridseek_map* map) {
  if (map == nullptr) return 0;
  // Ties the public note bits to MapNote's values, so report.notes can be returned unchanged. The
  // ore-marks bit is added from the flag stored when the map was opened.
  static_assert(GRIDSEEK_NOTE_TOP_ROW_FIRST == static_cast<std::uint32_t>(gridseek::MapNote::topRowFirst) &&
                GRIDSEEK_NOTE_NO_CELLS == static_cast<std::uint32_t>(gridseek::MapNote::noPixels) &&
                GRIDSEEK_NOTE_SIXTEEN_BITS == static_cast<std::uint32_t>(gridseek::MapNote::sixteenBits) &&
                GRIDSEEK_NOTE_SHORT_PIXEL_AREA == static_cast<std::uint32_t>(gridseek::MapNote::shortPixelArea));
  const gridseek::MapReport report = gridseek::ReportMap(std::span<const std::uint8_t>(map->bytes, map->size));
  return report.notes | (map->marksReadBlack ? GRIDSEEK_NOTE_ORE_MARKS_READ_BLACK : 0u);
}

const std::uint8_t* gridseek_map_bytes(const gridseek_map* map, std::size_t* size) {
  if (size != nullptr) *size = map != nullptr ? map->size : 0;
  return map != nullptr ? map->bytes : nullptr;
}

int gridseek_map_get_pixel(const gridseek_map* map, std::int32_t x, std::int32_t y, std::uint32_t* colour) {
  if (map == nullptr || colour == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  *colour = gridseek::kBlack;
  const auto at = map->view.geometry.Locate(x, y);
  if (!at) return GRIDSEEK_OUTSIDE_MAP;
  *colour = gridseek::DecodePixel(map->view, *at, x);
  return GRIDSEEK_OK;
}

int gridseek_map_set_pixel(gridseek_map* map, std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (map == nullptr) return GRIDSEEK_INVALID_ARGUMENT;
  const auto at = map->view.geometry.Locate(x, y);
  // A byte position inside headerBytesInPixels is refused with the same status as a position off
  // the map.
  if (!at || *at < map->headerBytesInPixels) return GRIDSEEK_OUTSIDE_MAP;
  auto* pixels = const_cast<std::uint8_t*>(map->view.pixels);
  // GRIDSEEK_NOT_STORABLE is returned when EncodePixel refuses the colour.
  return gridseek::EncodePixel(map->view, pixels, *at, x, colour) ? GRIDSEEK_OK : GRIDSEEK_NOT_STORABLE;
}

}  // extern "C"
