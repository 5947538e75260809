#pragma once
// BMP files on the tool's side: a reader that turns a file into the picture
// the library sees (for drawing), through the library's own 位图, and the
// writer of pictures as 24-bit BMP files, through the library's own writer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster.h"

namespace gstool {

// The picture as the library reads it, every pixel the library's Colour
// (pixels the file does not hold read black). nullopt when the library
// does not load the file or the picture is too large to draw.
std::optional<Raster> ReadBmpPicture(const std::vector<std::uint8_t>& file);

// Writes the picture as a 24-bit BMP file; false with a message when it cannot.
bool WriteBmp(const std::string& path, const Raster& picture, std::string& error);

// Pictures larger than this many cells on a side are not drawn.
inline constexpr std::int32_t kMaxDrawnSide = 8192;

}  // namespace gstool
