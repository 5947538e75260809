/*
 * Builds the whole 24-bit BMP file in the constructor. It checks the sides, works out the padded
 * row size and the file's length, and allocates every byte zeroed, so each pixel starts black and
 * all padding is zero. It then fills in the header fields. Set later writes pixels into the same
 * buffer, using the row size kept here.
 */
#include "bitmap/bmp24_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/little_endian.h"

namespace gridseek {
namespace {

// A length for a 32-bit header field: 0 (allowed: "not given") when it does
// not fit.
std::uint32_t Field32(std::uint64_t length) {
  // Example: a 65536 x 65536 picture has 12884901888 pixel bytes, past 32 bits, so both bfSize and
  // biSizeImage are written as 0.
  return length <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(length) : 0;
}

}  // namespace

Bmp24Writer::Bmp24Writer(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
  // Zero sides pass and give a bare 54-byte file; the uint32 casts below rely on neither side
  // being negative.
  if (width < 0 || height < 0)
    throw std::invalid_argument("a BMP picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels");
  // At most 2^31 pixels a side: every product below fits 64 bits.
  const std::uint64_t rowSize = (24 * std::uint64_t{static_cast<std::uint32_t>(width)} + 31) / 32 * 4;
  // Example: width 5 gives (120 + 31) / 32 * 4 = 16 bytes a row (15 of pixels, 1 of padding);
  // height 3 then gives 48 pixel bytes and a 102-byte file.
  const std::uint64_t pixelBytes = rowSize * static_cast<std::uint32_t>(height);
  const std::uint64_t size = kPixelOffset + pixelBytes;
  // Bounded by both size_t and the vector's max_size, so the casts to size_t below cannot
  // truncate.
  if (size > std::min<std::uint64_t>(std::numeric_limits<std::size_t>::max(), file_.max_size()))
    throw std::length_error("a 24-bit BMP file of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels does not fit in memory");
  rowSize_ = static_cast<std::size_t>(rowSize);
  file_.assign(static_cast<std::size_t>(size), 0);
  file_[0] = 'B';
  file_[1] = 'M';
  PutLittleEndian32(file_.data() + 2, Field32(size));
  PutLittleEndian32(file_.data() + 10, kPixelOffset);
  PutLittleEndian32(file_.data() + 14, 40);
  // Height is stored positive, so readers take rows bottom row first, as PixelAt counts them.
  PutLittleEndian32(file_.data() + 18, static_cast<std::uint32_t>(width));
  PutLittleEndian32(file_.data() + 22, static_cast<std::uint32_t>(height));
  PutLittleEndian16(file_.data() + 26, 1);
  PutLittleEndian16(file_.data() + 28, 24);
  PutLittleEndian32(file_.data() + 34, Field32(pixelBytes));
  PutLittleEndian32(file_.data() + 38, 2835);
  PutLittleEndian32(file_.data() + 42, 2835);
}

}  // namespace gridseek
