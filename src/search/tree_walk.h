#pragma once

#include <cstdint>

#include "common/growing_buffer.h"

namespace gridseek {

enum class TreeWalk { found, notFound, broken, outOfMemory };

// The path from the start to the goal along the parent directions of a
// search tree (SearchTree's `parent`, width x height cells), appended to
// `cells` as (x, y) pairs, start first; the start twice when the goal is the
// start. The directions come from the caller and are checked: `broken` when
// they leave the picture or do not reach the start within width x height
// steps.
TreeWalk WalkTree(const std::uint8_t* parent, std::int32_t width, std::int32_t height, std::int32_t startX,
                  std::int32_t startY, std::int32_t goalX, std::int32_t goalY,
                  GrowingBuffer<std::int32_t>& cells) noexcept;

}  // namespace gridseek
