#pragma once
// PNG files through libpng (png_file.cpp), or, in a build without libpng (the
// Windows tool: Debian has no libpng for mingw), stand-ins that refuse every
// PNG (png_absent.cpp).

#include <cstdint>
#include <optional>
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
// `picture` gets the same map for drawing when no side exceeds kMaxDrawnSide.
// False with a message when the PNG does not decode or is too large; what the
// decoder only warns about is appended to `warnings`.
bool DecodePng(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& bmp, std::optional<Raster>& picture,
               std::vector<std::string>& warnings, std::string& error);

bool WritePng(const std::string& path, const Raster& picture, std::string& error);

// PNGs larger than this on a side are refused before their pixels are read:
// libpng's own default guard against a small file that claims a vast picture.
inline constexpr std::uint32_t kMaxPngSide = 1000000;

}  // namespace gstool
