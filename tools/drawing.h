#pragma once
// Pictures of a search: the map as the library sees it, scaled up with
// nearest-neighbour pixels, with the result drawn over it (see canvas.h for
// the frame around the map).

#include <cstdint>
#include <string>
#include <vector>

#include "output.h"
#include "raster.h"

namespace gstool {

// `map` is the picture the library reads (an empty raster when the map does
// not decode); `scale` is pixels per cell, 0 to pick one. Notes about marks
// that could not be drawn are appended to `warnings`.
Raster DrawPath(const Raster& map, const PathReport& report, std::int32_t scale, std::vector<std::string>& warnings);
Raster DrawOre(const Raster& map, const OreReport& report, std::int32_t scale, std::vector<std::string>& warnings);

// The map as read (every cell floor, ore or wall), on the same canvas as the
// result's picture with these marks; the start (first of `ringed`) is ringed
// in green, the goal (second) in red.
Raster DrawReading(const Raster& read, const std::vector<Cell>& marks, const std::vector<Cell>& ringed,
                   std::int32_t scale, std::vector<std::string>& warnings);

}  // namespace gstool
