#include "bitmap/pixel_colours.h"

#include <algorithm>

namespace gridseek {
namespace {

Colour ColourOf16(const std::uint8_t* px) noexcept {
  const std::uint32_t word = std::uint32_t{px[0]} | std::uint32_t{px[1]} << 8;
  return ColourFromRgb((word >> 10 & 31) * 8, (word >> 5 & 31) * 8, (word & 31) * 8);
}

Colour ColourOfBytes(const std::uint8_t* px) noexcept { return ColourFromRgb(px[2], px[1], px[0]); }

// Calls `use` with the function that decodes pixel x of the stored row at
// `row` at the map's depth, so that a loop over a row chooses the depth once.
template <class Use>
auto WithDecoder(const BmpView& map, const std::uint8_t* row, Use use) noexcept {
  switch (map.BitsPerPixel()) {
    case 1: return use([&](std::size_t x) { return map.ColourOfIndex(std::uint32_t{row[x / 8]} >> (7 - x % 8) & 1u); });
    case 4: {
      return use([&](std::size_t x) {
        const std::uint32_t both = row[x / 2];
        return map.ColourOfIndex(x % 2 == 0 ? both >> 4 : both & 0x0Fu);
      });
    }
    case 8: return use([&](std::size_t x) { return map.ColourOfIndex(row[x]); });
    case 16: return use([&](std::size_t x) { return ColourOf16(row + 2 * x); });
    case 24: return use([&](std::size_t x) { return ColourOfBytes(row + 3 * x); });
    default: return use([&](std::size_t x) { return ColourOfBytes(row + 4 * x); });
  }
}

// Where the stored row of y starts; y must hold an addressable pixel.
const std::uint8_t* RowStart(const BmpView& map, std::int32_t y) noexcept {
  const auto storedRow = static_cast<std::uint64_t>(std::int64_t{map.geometry.height()} - 1 - y);
  return map.pixels + static_cast<std::size_t>(storedRow * map.geometry.rowSize());
}

}  // namespace

Colour ColourAt(const BmpView& map, std::int32_t x, std::int32_t y) noexcept {
  if (!map.geometry.Locate(x, y)) return kBlack;
  return WithDecoder(map, RowStart(map, y), [x](auto colourOf) { return colourOf(static_cast<std::size_t>(x)); });
}

void ReadRowColours(const BmpView& map, std::int32_t y, std::span<Colour> out) noexcept {
  const PixelGeometry& geometry = map.geometry;
  std::size_t held = 0;
  if (y >= 0 && y < geometry.height()) {
    const auto storedRow = static_cast<std::uint64_t>(std::int64_t{geometry.height()} - 1 - y);
    // Addressable pixels of a row are its leftmost ones; a row that holds
    // any lies wholly inside the pixel area up to its last one.
    held = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), geometry.AddressablePixelsInRow(storedRow)));
    if (held != 0) {
      WithDecoder(map, RowStart(map, y), [&](auto colourOf) {
        for (std::size_t x = 0; x < held; ++x) out[x] = colourOf(x);
      });
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), kBlack);
}

}  // namespace gridseek
