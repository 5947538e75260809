/*
 * Holds one decoded BMP image and reads or writes it pixel by pixel. Load parses the file with
 * ViewBmp. It then either copies only the pixel bytes or takes over the caller's whole buffer, and
 * points the view at the object's own storage. Each pixel access turns (x, y) into a byte offset,
 * records a message on failure, and decodes or encodes the pixel by its bit depth. Load catches
 * exceptions and keeps their text, so no method lets one out.
 */
#include "bitmap/bitmap.h"

#include <cstring>
#include <exception>

#include "bitmap/dib_exception.h"
#include "bitmap/messages.h"
#include "bitmap/palette.h"
#include "common/little_endian.h"

namespace gridseek {

void 位图::SetError(const char* text) noexcept {
  // strncpy writes no terminator when the text fills the buffer, so the last byte is zeroed by
  // hand; longer messages are cut to 254 bytes.
  std::strncpy(errorText_, text, sizeof errorText_ - 1);
  errorText_[sizeof errorText_ - 1] = '\0';
}

void 位图::Unload() noexcept {
  loaded_ = false;
  image_ = BmpView{};
  storage_ = ByteSequence();
  pixels_ = nullptr;
}

bool 位图::载入数据(std::span<const std::uint8_t> data) noexcept { return Load(data, nullptr); }

bool 位图::载入数据(ByteSequence&& data) noexcept {
  ByteSequence file = std::move(data);
  return Load(file.span(), &file);
}

bool 位图::Load(std::span<const std::uint8_t> file, ByteSequence* adopt) noexcept {
  errorText_[0] = '\0';
  // Dropping the old image first means a failed load leaves no image, never the previous one.
  Unload();
  try {
    const std::optional<BmpView> view = ViewBmp(file);
    if (!view) throw CDIBException(messages::kUnsupportedData);

    const auto pixelBytes = static_cast<std::size_t>(view->header.pixelBytes);
    std::size_t offset = 0;
    // Adopted storage is the whole file, so pixels sit at the header's pixel offset; a copy holds
    // only pixel bytes, so the offset stays 0.
    if (adopt != nullptr) {
      storage_ = std::move(*adopt);
      offset = static_cast<std::size_t>(view->header.pixelOffset);
    } else {
      auto copy = ByteSequence::TryAllocate(pixelBytes);
      if (!copy) throw CDIBException(messages::kUnsupportedData);
      std::memcpy(copy->data(), view->pixels, pixelBytes);
      storage_ = std::move(*copy);
    }
    image_ = *view;
    pixels_ = storage_.data() + offset;
    // The parsed view still points into the caller's bytes; repointing it keeps reads valid after
    // those bytes are gone.
    image_.pixels = pixels_;
    loaded_ = true;
    return true;
  } catch (const std::exception& failure) {
    Unload();
    SetError(failure.what());
    return false;
  }
}

Colour 位图::Decode(std::uint64_t at, std::int32_t x) const noexcept {
  const std::uint8_t* px = PixelArea() + at;
  switch (image_.BitsPerPixel()) {
    // The high bit is the leftmost pixel: x = 10 reads bit 7 - 2 = 5.
    case 1: return ColourOfIndex(px[0] >> (7 - (x & 7)) & 1u);
    case 4: return ColourOfIndex((x & 1) == 0 ? px[0] >> 4 : px[0] & 0x0Fu);
    case 8: return ColourOfIndex(px[0]);
    case 16: {
      const std::uint32_t word = ReadLittleEndian16(px);
      // Five bits per channel are scaled by 8, so 31 reads as 248.
      return ColourFromRgb((word >> 10 & 31) * 8, (word >> 5 & 31) * 8, (word & 31) * 8);
    }
    default: return ColourFromRgb(px[2], px[1], px[0]);  // 24 and 32 bits
  }
}

// Empties errorText, then finds pixel (x, y). Failures are reported without
// an exception: a search probes the border of the picture constantly and must
// not pay for a throw each time.
std::optional<std::uint64_t> 位图::Address(std::int32_t x, std::int32_t y) noexcept {
  // Cleared first so errorText describes only this access.
  errorText_[0] = '\0';
  if (!loaded_) {
    SetError(messages::kNoImage);
    return std::nullopt;
  }
  const auto at = image_.geometry.Locate(x, y);
  if (!at) SetError(messages::kOutOfBounds);
  return at;
}

Colour 位图::ReadPixel(std::int32_t x, std::int32_t y) noexcept {
  const auto at = Address(x, y);
  return at ? Decode(*at, x) : kBlack;
}

bool 位图::StoreIndex(std::uint64_t at, std::int32_t x, Colour colour) noexcept {
  const std::uint32_t bits = image_.BitsPerPixel();
  const std::optional<std::uint32_t> storable = StorableIndex(image_.Palette(), bits, colour);
  if (!storable) {
    SetError(messages::kBadColourIndex);
    return false;
  }
  const std::uint32_t index = *storable;
  std::uint8_t* px = pixels_ + at;
  if (bits == 1) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    // x = 10 gives mask 0x20; any nonzero index sets the bit, zero clears it.
    px[0] = static_cast<std::uint8_t>(index != 0 ? px[0] | mask : px[0] & ~mask);
  } else if (bits == 4) {
    px[0] = static_cast<std::uint8_t>((x & 1) == 0 ? (px[0] & 0x0F) | index << 4
                                                   : (px[0] & 0xF0) | index);
  } else {
    px[0] = static_cast<std::uint8_t>(index);
  }
  return true;
}

bool 位图::WritePixel(std::int32_t x, std::int32_t y, Colour colour) noexcept {
  const auto at = Address(x, y);
  if (!at) return false;
  const std::uint32_t bits = image_.BitsPerPixel();
  if (bits <= 8) return StoreIndex(*at, x, colour);

  std::uint8_t* px = pixels_ + *at;
  if (bits == 16) {
    // Each channel loses its low three bits: 255 is stored as 31 and reads back as 248.
    PutLittleEndian16(px, static_cast<std::uint16_t>((RedOf(colour) >> 3) << 10 | (GreenOf(colour) >> 3) << 5 |
                                                     BlueOf(colour) >> 3));
  } else {
    // Written in blue, green, red order; a 32-bit pixel's fourth byte is left as it was.
    px[0] = static_cast<std::uint8_t>(BlueOf(colour));
    px[1] = static_cast<std::uint8_t>(GreenOf(colour));
    px[2] = static_cast<std::uint8_t>(RedOf(colour));
  }
  return true;
}

}  // namespace gridseek
