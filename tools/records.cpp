/*
 * Checks and unpacks the byte records the search library returns into cells and ore hits, refusing
 * a record whose size or direction code does not fit.
 */
#include "records.h"

#include <cstddef>

namespace gstool {
namespace {

// A little-endian signed 16-bit value: bytes FF FF give -1, and 34 12 give 0x1234.
std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const auto raw = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  return static_cast<std::int16_t>(raw);
}

}  // namespace

bool DecodePathRecord(const std::vector<std::uint8_t>& bytes, std::vector<Cell>& cells, std::string& error) {
  cells.clear();
  // Four bytes per cell, x then y. Zero bytes is an empty path, but a record holding a single cell
  // is refused.
  if (bytes.size() % 4 != 0 || bytes.size() == 4) {
    error = "the library returned a path record of " + std::to_string(bytes.size()) +
            " bytes (expected 0 or a multiple of 4, at least 8)";
    return false;
  }
  for (std::size_t at = 0; at < bytes.size(); at += 4) cells.push_back({Word(bytes, at), Word(bytes, at + 2)});
  return true;
}

bool DecodeOreRecord(const std::vector<std::uint8_t>& bytes, std::optional<OreHit>& hit, std::string& error) {
  hit.reset();
  if (bytes.empty()) return true;
  if (bytes.size() != 6) {
    error = "the library returned an ore record of " + std::to_string(bytes.size()) + " bytes (expected 0 or 6)";
    return false;
  }
  // The six bytes are x, y, then the direction code, each a 16-bit word.
  const OreHit decoded{{Word(bytes, 0), Word(bytes, 2)}, Word(bytes, 4)};
  if (FindDirection(decoded.direction) == nullptr) {
    error = "the library returned an ore record with direction code " + std::to_string(decoded.direction) +
            " (expected 1 to 8)";
    return false;
  }
  hit = decoded;
  return true;
}

}  // namespace gstool
