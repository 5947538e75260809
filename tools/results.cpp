/*
 * Scans a depth field row by row for the deepest reached cells.
 */
#include "results.h"

namespace gstool {

std::optional<Farthest> FindFarthest(const DepthField& field) {
  Farthest farthest;
  for (std::int32_t y = 0; y < field.height; ++y) {
    for (std::int32_t x = 0; x < field.width; ++x) {
      const std::int32_t d = field.At(x, y);
      if (d < 0 || d < farthest.depth) continue;
      // A deeper cell restarts the count; ties only add, keeping the first.
      if (d > farthest.depth) farthest = {d, 0, {x, y}};
      ++farthest.count;
    }
  }
  if (farthest.count == 0) return std::nullopt;
  return farthest;
}

}  // namespace gstool
