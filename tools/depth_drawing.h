#pragma once
// The depth field of a flood as a heat map: each reached cell coloured by its
// steps from the start on a perceptual ramp (viridis: dark violet near, through
// blue and green, to yellow far), walls, ore and floor the flood did not reach
// in their own neutral shades, the start marked, and a key below the map from
// 0 to the farthest depth.

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"
#include "results.h"

namespace gstool {

// `read` is the map the flood walked, one colour a cell (floor white, ore
// black, anything else wall), `field` its depths, `start` the flood's start.
Raster DrawDepth(const Raster& read, const DepthField& field, Cell start, std::int32_t scale,
                 std::vector<std::string>& warnings);

// The ramp's colour at t from 0 (near) to 1 (far).
Rgb DepthColour(double t);

}  // namespace gstool
