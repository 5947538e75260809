/*
 * Validates the result records of the two exports, reading them as little-endian signed 16-bit
 * words. A path record is a run of 4-byte (x, y) points, checked for its two ends, for
 * eight-neighbour steps and for white cells. An ore record is three words, x, y and a direction
 * code, checked against the ore position and against the breadth-first step counts from which
 * ExpectedOre derives the best neighbour.
 */
#include "checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "maps.h"

namespace bench {

namespace {
// The low byte comes first, and the value is sign-extended through int16: bytes 0xFE 0xFF give -2.
int Word(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
}
}  // namespace

std::string CheckPathRecord(Call c, int startX, int startY, int goalX, int goalY,
                            const std::function<bool(int, int)>& white) {
  // Requires at least two points of 4 bytes each and no trailing partial point.
  if (c.p == 0 || c.q < 8 || c.q % 4 != 0) return "no path record (q=" + std::to_string(c.q) + ")";
  const auto* b = reinterpret_cast<const std::uint8_t*>(c.p);
  const auto n = static_cast<std::size_t>(c.q / 4);
  if (Word(b, 0) != startX || Word(b, 2) != startY) return "path does not begin at the start";
  if (Word(b, 4 * (n - 1)) != goalX || Word(b, 4 * (n - 1) + 2) != goalY) return "path does not end at the goal";
  for (std::size_t i = 1; i < n; ++i) {
    const int x = Word(b, 4 * i), y = Word(b, 4 * i + 2);
    const int dx = x - Word(b, 4 * (i - 1)), dy = y - Word(b, 4 * (i - 1) + 2);
    // Chebyshev distance 1 allows diagonal steps and rejects a repeated point as well as any
    // longer jump.
    if (std::max(std::abs(dx), std::abs(dy)) != 1) return "step " + std::to_string(i) + " is not to a neighbour";
    if (!white(x, y)) return "step " + std::to_string(i) + " enters a cell that is not white";
  }
  return {};
}

OreAnswer ExpectedOre(int oreX, int oreY, const std::function<bool(int, int)>& white, const StepsFn& steps) {
  OreAnswer best;
  for (int d = 0; d < 8; ++d) {
    const int x = oreX + kNeighbours[d].dx, y = oreY + kNeighbours[d].dy;
    if (!white(x, y)) continue;
    const std::int32_t s = steps(x, y);
    // Unreached neighbours (s < 0) never win, and the strict < keeps the earlier one in
    // kNeighbours order on a tie.
    if (s >= 0 && (best.steps < 0 || s < best.steps)) best = {x, y, s};
  }
  return best;
}

std::string CheckOreRecord(Call c, int oreX, int oreY, const OreAnswer& expected,
                           const std::function<bool(int, int)>& white, const StepsFn& steps) {
  if (c.p == 0 || c.q != 6) return "no ore record (q=" + std::to_string(c.q) + ")";
  const auto* b = reinterpret_cast<const std::uint8_t*>(c.p);
  const int x = Word(b, 0), y = Word(b, 2), code = Word(b, 4);
  char text[48];
  std::snprintf(text, sizeof text, " (%d,%d,%d)", x, y, code);
  const std::string got = text;
  if (code < 1 || code > 8) return "direction code out of range" + got;
  // Code c means the named cell steps by kNeighbours[c - 1] to the ore; code 3 uses
  // kNeighbours[2].
  const auto& n = kNeighbours[code - 1];
  if (x + n.dx != oreX || y + n.dy != oreY) return "record does not point at the ore" + got;
  if (!white(x, y)) return "record names a cell that is not white" + got;
  // Compares step counts rather than cells, so any neighbour tied with the expected minimum
  // passes.
  if (steps(x, y) != expected.steps) return "record names a cell that is not expanded first" + got;
  return {};
}

Cell2 OreCell(Call c) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(c.p);
  return {Word(b, 0), Word(b, 2)};
}

}  // namespace bench
