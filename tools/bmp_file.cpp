#include "bmp_file.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <span>

#include "bitmap/bitmap.h"

namespace gstool {
namespace {

// The file header (14 bytes) and the 40-byte info header the writer puts
// before the pixel rows.
constexpr std::size_t kHeadersSize = 54;

void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

}  // namespace

std::optional<Raster> ReadBmpPicture(const std::vector<std::uint8_t>& file) {
  // The library's own decoder, so the picture is exactly what the searches read.
  gridseek::位图 map;
  if (!map.载入数据(std::span<const std::uint8_t>(file))) return std::nullopt;
  const std::int32_t width = map.Header().biWidth < 0 ? 0 : map.Header().biWidth;
  const std::int32_t height = map.Header().biHeight < 0 ? 0 : map.Header().biHeight;
  if (width > kMaxDrawnSide || height > kMaxDrawnSide) return std::nullopt;
  Raster picture(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const gridseek::Colour c = map.ReadPixel(x, y);
      picture.Set(x, y, {static_cast<std::uint8_t>(gridseek::RedOf(c)), static_cast<std::uint8_t>(gridseek::GreenOf(c)),
                         static_cast<std::uint8_t>(gridseek::BlueOf(c))});
    }
  }
  return picture;
}

std::vector<std::uint8_t> EncodeBmp24(const Raster& picture) {
  const auto width = static_cast<std::size_t>(picture.width());
  const auto height = static_cast<std::size_t>(picture.height());
  const std::size_t rowSize = (24 * width + 31) / 32 * 4;
  const std::size_t size = kHeadersSize + rowSize * height;
  std::vector<std::uint8_t> file(size, 0);
  file[0] = 'B';
  file[1] = 'M';
  const bool fits = size <= std::numeric_limits<std::uint32_t>::max();
  PutU32(file, 2, fits ? static_cast<std::uint32_t>(size) : 0);  // 0 is allowed when unknown
  PutU32(file, 10, static_cast<std::uint32_t>(kHeadersSize));
  PutU32(file, 14, 40);
  PutU32(file, 18, static_cast<std::uint32_t>(picture.width()));
  PutU32(file, 22, static_cast<std::uint32_t>(picture.height()));
  PutU16(file, 26, 1);
  PutU16(file, 28, 24);
  PutU32(file, 34, fits ? static_cast<std::uint32_t>(rowSize * height) : 0);
  PutU32(file, 38, 2835);  // 72 dpi
  PutU32(file, 42, 2835);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = file.data() + kHeadersSize + (height - 1 - y) * rowSize;
    for (std::size_t x = 0; x < width; ++x) {
      const Rgb c = picture.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return file;
}

bool WriteBmp(const std::string& path, const Raster& picture, std::string& error) {
  const std::vector<std::uint8_t> file = EncodeBmp24(picture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (out) out.close();
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace gstool
