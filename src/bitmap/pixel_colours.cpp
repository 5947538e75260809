#include "bitmap/pixel_colours.h"

#include <algorithm>

#include "bitmap/pixel_codec.h"

namespace gridseek {
namespace {

// Where the stored row of y starts; y must hold an addressable pixel.
const std::uint8_t* RowStart(const BmpView& map, std::int32_t y) noexcept {
  const auto storedRow = static_cast<std::uint64_t>(std::int64_t{map.geometry.height()} - 1 - y);
  return map.pixels + static_cast<std::size_t>(storedRow * map.geometry.rowSize());
}

}  // namespace

Colour ColourAt(const BmpView& map, std::int32_t x, std::int32_t y) noexcept {
  const auto at = map.geometry.Locate(x, y);
  return at ? DecodePixel(map, *at, x) : kBlack;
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
      WithRowDecoder(map, RowStart(map, y), [&](auto colourOf) {
        for (std::size_t x = 0; x < held; ++x) out[x] = colourOf(x);
      });
    }
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), kBlack);
}

}  // namespace gridseek
