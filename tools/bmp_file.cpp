/*
 * Converts between BMP files and the tool's Raster. Reading decodes through the library's own
 * bitmap type and copies every pixel back with ReadPixel, so drawings match what the searches
 * read. Writing fills the library's 24-bit writer pixel by pixel and saves its bytes with one
 * write.
 */
#include "bmp_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>

#include "bitmap/bitmap.h"
#include "bitmap/bmp24_writer.h"

namespace gstool {

std::optional<Raster> ReadBmpPicture(const std::vector<std::uint8_t>& file) {
  // The library's own decoder, so the picture is exactly what the searches read.
  gridseek::位图 map;
  if (!map.载入数据(std::span<const std::uint8_t>(file))) return std::nullopt;
  // A negative width or height in the header becomes 0, which gives an empty raster instead of a
  // failure.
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

bool WriteBmp(const std::string& path, const Raster& picture, std::string& error) {
  gridseek::Bmp24Writer writer(picture.width(), picture.height());
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      const Rgb c = picture.At(x, y);
      writer.Set(x, y, gridseek::ColourFromRgb(c.r, c.g, c.b));
    }
  }
  const std::vector<std::uint8_t>& file = writer.bytes();
  // An existing file is replaced. The stream is checked after opening, writing and closing, and
  // any failure gives a message with strerror(errno).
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
