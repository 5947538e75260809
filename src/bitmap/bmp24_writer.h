#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/colour.h"

namespace gridseek {

// Writes an ordinary 24-bit BMP file in memory: the 14-byte file header, a
// 40-byte info header (one plane, no compression, 2835 pixels a metre, no
// colour table), then the pixel rows, bottom row first, 3 bytes a pixel
// (blue, green, red), each row padded with zero bytes to a multiple of 4.
// The library reads every such file, and each pixel reads as the colour it
// was set to.
//
//   offset  size  field
//   0       2     "BM"
//   2       4     bfSize: the file's length (0 when it exceeds 32 bits)
//   10      4     bfOffBits: 54
//   14      4     biSize: 40
//   18, 22  4, 4  biWidth, biHeight (positive: rows stored bottom row first)
//   26, 28  2, 2  biPlanes 1, biBitCount 24
//   34      4     biSizeImage: the pixel area's length (0 when it exceeds 32 bits)
//   38, 42  4, 4  biXPelsPerMeter, biYPelsPerMeter: 2835 (72 dpi)
class Bmp24Writer {
 public:
  static constexpr std::size_t kPixelOffset = 54;

  // A picture of width x height black pixels. Throws std::invalid_argument
  // for a negative side and std::length_error when the file would not fit in
  // memory; std::bad_alloc when the memory is not there.
  Bmp24Writer(std::int32_t width, std::int32_t height);

  std::int32_t width() const noexcept { return width_; }
  std::int32_t height() const noexcept { return height_; }

  // The pixel in column x, row y (row 0 is the top row); both must lie in
  // the picture.
  void Set(std::int32_t x, std::int32_t y, Colour colour) noexcept {
    std::uint8_t* p = file_.data() + PixelAt(x, y);
    p[0] = static_cast<std::uint8_t>(BlueOf(colour));
    p[1] = static_cast<std::uint8_t>(GreenOf(colour));
    p[2] = static_cast<std::uint8_t>(RedOf(colour));
  }

  const std::vector<std::uint8_t>& bytes() const noexcept { return file_; }
  // Hands the file over, leaving the writer empty.
  std::vector<std::uint8_t> Take() noexcept {
    width_ = height_ = 0;
    return std::exchange(file_, {});
  }

 private:
  std::size_t PixelAt(std::int32_t x, std::int32_t y) const noexcept {
    return kPixelOffset + static_cast<std::size_t>(height_ - 1 - y) * rowSize_ + 3 * static_cast<std::size_t>(x);
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t rowSize_ = 0;
  std::vector<std::uint8_t> file_;
};

}  // namespace gridseek
