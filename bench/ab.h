#pragma once
// The A/B mode: two builds of the library loaded side by side and timed call by
// call in one run on the whole-map maps (maps.h), alternating which goes first,
// with every result checked and compared byte for byte between the two.

#include "options.h"

namespace bench {

// Prints a row a map and depth with the ratio B/A; answers the number of rows
// with a wrong result or a difference between the builds.
int RunAb(const Options& o);

}  // namespace bench
