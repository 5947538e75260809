#include "bitmap/bmp24_file.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace gridseek {
namespace {

void PutU16(std::uint8_t* b, std::size_t at, std::uint32_t v) noexcept {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
}

void PutU32(std::uint8_t* b, std::size_t at, std::uint32_t v) noexcept {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

// A length for a 32-bit header field: 0 ("not given") when it does not fit.
std::uint32_t Field32(std::uint64_t length) noexcept {
  return length <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(length) : 0;
}

}  // namespace

std::optional<ByteSequence> NewBmp24File(std::int32_t width, std::int32_t height, std::uint64_t pixelBytes) noexcept {
  // No object is larger than PTRDIFF_MAX bytes: a larger file is refused
  // before any allocation is asked for.
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
  if (pixelBytes > kLargest - kBmp24PixelOffset) return std::nullopt;
  const std::uint64_t size = kBmp24PixelOffset + pixelBytes;
  std::optional<ByteSequence> file = ByteSequence::TryAllocate(static_cast<std::size_t>(size));
  if (!file) return std::nullopt;
  std::uint8_t* b = file->data();
  std::memset(b, 0, kBmp24PixelOffset);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, Field32(size));
  PutU32(b, 10, kBmp24PixelOffset);
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<std::uint32_t>(width));
  PutU32(b, 22, static_cast<std::uint32_t>(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, 24);
  PutU32(b, 34, Field32(pixelBytes));
  PutU32(b, 38, 2835);
  PutU32(b, 42, 2835);
  return file;
}

}  // namespace gridseek
