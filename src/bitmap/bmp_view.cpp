#include "bitmap/bmp_view.h"

#include "bitmap/palette.h"

namespace gridseek {

std::optional<BmpView> ViewBmp(std::span<const std::uint8_t> file) noexcept {
  const std::optional<BmpHeader> header = ReadBmpHeader(file);
  if (!header) return std::nullopt;

  BmpView view;
  view.header = *header;
  view.geometry = PixelGeometry(header->info, header->pixelBytes);
  view.pixels = file.data() + header->pixelOffset;
  // Only the first 256 entries can be reached by a pixel index; the rest of a
  // longer table has been checked for room but is never read.
  const std::uint32_t reachable = header->colourCount < 256 ? header->colourCount : 256;
  for (std::uint32_t i = 0; i < reachable; ++i) {
    const std::uint8_t* e = file.data() + header->colourTableOffset + std::uint64_t{i} * header->colourEntrySize;
    view.table[i] = ColourFromRgb(e[2], e[1], e[0]);
  }
  return view;
}

std::optional<Colour> BmpView::ReadBackOfWrite(Colour colour) const noexcept {
  switch (BitsPerPixel()) {
    case 1:
    case 4:
    case 8: {
      const auto index = StorableIndex(Palette(), BitsPerPixel(), colour);
      if (!index) return std::nullopt;
      return ColourOfIndex(*index);
    }
    case 16: return colour & 0xF8F8F8u;  // each channel keeps its top 5 bits
    default: return colour & 0xFFFFFFu;  // 24 and 32 bits store the three bytes
  }
}

}  // namespace gridseek
