// The PNG side of a build without libpng: PNG files are recognised by their
// signature, so that the user hears why they are refused.
#include <algorithm>
#include <array>

#include "png_file.h"

namespace gstool {

const bool kPngSupported = false;

bool HasPngSignature(const std::vector<std::uint8_t>& file) {
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return file.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

bool DecodePng(const std::vector<std::uint8_t>&, std::vector<std::uint8_t>&, std::vector<std::string>&,
               std::string& error) {
  error = "this gridseek reads BMP maps only (it was built without a PNG decoder)";
  return false;
}

bool WritePng(const std::string& path, const Raster&, std::string& error) {
  error = "cannot write " + path + ": this gridseek writes BMP pictures only (name the file .bmp)";
  return false;
}

}  // namespace gstool
