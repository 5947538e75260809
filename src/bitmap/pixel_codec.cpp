#include "bitmap/pixel_codec.h"

#include "bitmap/palette.h"
#include "common/little_endian.h"

namespace gridseek {

Colour DecodePixel(const BmpView& image, std::uint64_t at, std::int32_t x) noexcept {
  const std::uint8_t* px = image.pixels + at;
  switch (image.BitsPerPixel()) {
    case 1: return image.ColourOfIndex(px[0] >> (7 - (x & 7)) & 1u);
    case 4: return image.ColourOfIndex((x & 1) == 0 ? px[0] >> 4 : px[0] & 0x0Fu);
    case 8: return image.ColourOfIndex(px[0]);
    case 16: {
      const std::uint32_t word = ReadLittleEndian16(px);
      return ColourFromRgb((word >> 10 & 31) * 8, (word >> 5 & 31) * 8, (word & 31) * 8);
    }
    default: return ColourFromRgb(px[2], px[1], px[0]);  // 24 and 32 bits
  }
}

bool EncodePixel(const BmpView& image, std::uint8_t* pixels, std::uint64_t at, std::int32_t x,
                 Colour colour) noexcept {
  const std::uint32_t bits = image.BitsPerPixel();
  std::uint8_t* px = pixels + at;
  if (bits <= 8) {
    const std::optional<std::uint32_t> storable = StorableIndex(image.Palette(), bits, colour);
    if (!storable) return false;
    const std::uint32_t index = *storable;
    if (bits == 1) {
      const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
      px[0] = static_cast<std::uint8_t>(index != 0 ? px[0] | mask : px[0] & ~mask);
    } else if (bits == 4) {
      px[0] = static_cast<std::uint8_t>((x & 1) == 0 ? (px[0] & 0x0F) | index << 4 : (px[0] & 0xF0) | index);
    } else {
      px[0] = static_cast<std::uint8_t>(index);
    }
    return true;
  }
  if (bits == 16) {
    PutLittleEndian16(px, static_cast<std::uint16_t>((RedOf(colour) >> 3) << 10 | (GreenOf(colour) >> 3) << 5 |
                                                     BlueOf(colour) >> 3));
  } else {
    px[0] = static_cast<std::uint8_t>(BlueOf(colour));
    px[1] = static_cast<std::uint8_t>(GreenOf(colour));
    px[2] = static_cast<std::uint8_t>(RedOf(colour));
  }
  return true;
}

}  // namespace gridseek
