#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bitmap/bmp_view.h"
#include "common/byte_sequence.h"
#include "common/colour.h"

namespace gridseek {

// A BMP image decoded into memory, read and written pixel by pixel.
//
// No failure leaves the object: an operation that fails stores its message
// (GBK text) in errorText and answers 0 or false. A read outside the picture,
// or of an object that holds no image, answers 0, exactly like a black pixel.
//
// Pixels read and are written as bitmap/pixel_codec.h says.
class 位图 {
 public:
  位图() noexcept = default;  // Create: no image, empty errorText
  ~位图() = default;          // Destroy
  位图(const 位图&) = delete;
  位图& operator=(const 位图&) = delete;

  // Replaces the image with the one decoded from `data`, copying its pixel
  // bytes. False on any failure, after which the object holds no image.
  bool 载入数据(std::span<const std::uint8_t> data) noexcept;
  // The same, but takes over the file's own storage for the pixel area
  // instead of copying it: one copy of the image, not two.
  bool 载入数据(ByteSequence&& data) noexcept;

  Colour ReadPixel(std::int32_t x, std::int32_t y) noexcept;
  bool WritePixel(std::int32_t x, std::int32_t y, Colour colour) noexcept;

  const char* errorText() const noexcept { return errorText_; }

  // Read-only access for code that scans the whole image at once.
  bool HasImage() const noexcept { return loaded_; }
  const InfoHeader& Header() const noexcept { return image_.header.info; }
  const PixelGeometry& Geometry() const noexcept { return image_.geometry; }
  const std::uint8_t* PixelArea() const noexcept { return pixels_; }
  std::uint32_t ColourCount() const noexcept { return image_.header.colourCount; }
  // Colour-table entry i as a Colour, for i < min(ColourCount(), 256).
  Colour TableColour(std::uint32_t i) const noexcept { return image_.table[i]; }
  // What a pixel holding the palette index answers.
  Colour ColourOfIndex(std::uint32_t index) const noexcept { return image_.ColourOfIndex(index); }

 private:
  bool Load(std::span<const std::uint8_t> file, ByteSequence* adopt) noexcept;
  void Unload() noexcept;
  void SetError(const char* text) noexcept;
  std::optional<std::uint64_t> Address(std::int32_t x, std::int32_t y) noexcept;

  bool loaded_ = false;
  BmpView image_{};  // header, geometry and colour table (also the palette) of the loaded image
  ByteSequence storage_{};
  std::uint8_t* pixels_ = nullptr;  // the pixel area, inside storage_
  char errorText_[255] = {};
};

}  // namespace gridseek
