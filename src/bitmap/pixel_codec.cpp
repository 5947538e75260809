/*
 * Reads and writes single pixels at an offset already located in the pixel area. Decoding steps
 * back to the row start and reuses the row decoder, so a lone pixel reads as a whole row does.
 * Encoding writes in place and keeps the other pixels that share a byte.
 */
#include "bitmap/pixel_codec.h"

#include "bitmap/palette.h"
#include "common/little_endian.h"

namespace gridseek {

Colour DecodePixel(const BmpView& image, std::uint64_t at, std::int32_t x) noexcept {
  const auto column = static_cast<std::uint64_t>(x);
  // Back to the row's start: at 4 bits, x = 3 lies in byte 1 and 3 * 4 / 8 = 1, so the row starts
  // at at - 1.
  const std::uint8_t* row = image.pixels + at - column * image.BitsPerPixel() / 8;
  return WithRowDecoder(image, row, [column](auto colourOf) { return colourOf(static_cast<std::size_t>(column)); });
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
      // Only column x's bit changes: x = 9 gives mask 0x40, and the byte's other seven pixels
      // stay.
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
    // Each channel keeps its top five bits: red 255 stores 31.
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
