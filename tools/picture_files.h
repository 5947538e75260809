#pragma once
// Writes a picture in the format its name says: a 24-bit BMP for a name
// ending in .bmp (any case), a PNG otherwise (the command line lets through
// only .png and .bmp names).

#include <string>

#include "raster.h"

namespace gstool {

// False with a message when the folder does not exist or the file cannot be written.
bool WritePicture(const std::string& path, const Raster& picture, std::string& error);

}  // namespace gstool
