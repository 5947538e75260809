#pragma once
// PNG files through libpng (png_file.cpp), or, in a build without libpng (the
// Windows tool: Debian has no libpng for mingw), stand-ins that refuse every
// PNG (png_absent.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace gstool {

// Whether this build reads PNG maps and writes PNG pictures.
extern const bool kPngSupported;

bool HasPngSignature(const std::vector<std::uint8_t>& file);

// Turns a PNG into the 24-bit BMP map the library gets. Samples are taken as
// stored: gAMA, sRGB, cHRM, iCCP and every other ancillary chunk but tRNS are
// ignored, a 16-bit sample keeps its high byte, and palette, grey and tRNS
// expand to RGBA as PNG defines them. Each channel c is then composed onto
// black by its alpha a: c * a / 255, rounded to the nearest integer.
// False with a message when the PNG does not decode or is too large; what the
// decoder only warns about is appended to `warnings`.
bool DecodePng(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& bmp,
               std::vector<std::string>& warnings, std::string& error);

bool WritePng(const std::string& path, const Raster& picture, std::string& error);

// Maps larger than this on a side are refused: the result records hold
// coordinates in signed 16-bit words.
inline constexpr std::uint32_t kMaxPngSide = 32767;

}  // namespace gstool
