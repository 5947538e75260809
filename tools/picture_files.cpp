/*
 * Checks that the target folder exists, then writes the picture as a BMP or a PNG according to its
 * name.
 */
#include "picture_files.h"

#include <filesystem>
#include <system_error>

#include "arguments.h"
#include "bmp_file.h"
#include "png_file.h"

namespace gstool {

bool WritePicture(const std::string& path, const Raster& picture, std::string& error) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent and skips this check; the error_code form of is_directory
  // does not throw.
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
    error = "cannot write " + path + ": no directory " + parent.string();
    return false;
  }
  return DrawsAsBmp(path) ? WriteBmp(path, picture, error) : WritePng(path, picture, error);
}

}  // namespace gstool
