/*
 * Maps a colour to a palette index by a linear search for the nearest entry. StorableIndex then
 * refuses an index too large for the pixel depth, which is how a write to a palette image can
 * fail.
 */
#include "bitmap/palette.h"

namespace gridseek {

std::uint32_t NearestPaletteIndex(std::span<const Colour> palette, Colour colour) noexcept {
  std::uint32_t best = UINT32_MAX;
  std::uint32_t bestDistance = UINT32_MAX;
  for (std::uint32_t i = 0; i < palette.size(); ++i) {
    const Colour entry = palette[i];
    const auto dr = static_cast<std::int32_t>(RedOf(entry)) - static_cast<std::int32_t>(RedOf(colour));
    const auto dg = static_cast<std::int32_t>(GreenOf(entry)) - static_cast<std::int32_t>(GreenOf(colour));
    const auto db = static_cast<std::int32_t>(BlueOf(entry)) - static_cast<std::int32_t>(BlueOf(colour));
    // At most 3 * 255 * 255 = 195075, so it cannot overflow.
    const auto distance = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
    // Strict less-than keeps the earlier index on a tie; an exact match ends the search.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return best;
}

std::optional<std::uint32_t> StorableIndex(std::span<const Colour> palette, std::uint32_t bitsPerPixel,
                                           Colour colour) noexcept {
  const std::uint32_t index = NearestPaletteIndex(palette, colour);
  // Example: a 1-bit image whose nearest entry is index 3 gives nullopt; an empty palette's
  // UINT32_MAX never fits.
  if (index > (1u << bitsPerPixel) - 1) return std::nullopt;
  return index;
}

}  // namespace gridseek
