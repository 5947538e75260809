/*
 * Wraps an address and byte count as a read-only span; a null address or a count not above zero
 * gives an empty one.
 */
#include "interface/caller_image.h"

#include <cstddef>

namespace gridseek {

std::span<const std::uint8_t> ViewCallerImage(std::intptr_t address, std::intptr_t count) noexcept {
  if (count <= 0 || address == 0) return {};
  return {reinterpret_cast<const std::uint8_t*>(address), static_cast<std::size_t>(count)};
}

}  // namespace gridseek
