/*
 * Rebuilds a path record from a closed list. A hash map indexes each cell's first position, and
 * the code follows parent cells from the last node back to the start cell, then writes the cells
 * in reverse so the start comes first.
 */
#include "reference/path_bytes.h"

#include <unordered_map>
#include <vector>

#include "common/coordinate_word.h"

namespace gridseek {
namespace {

std::uint64_t CellKey(std::int32_t x, std::int32_t y) {
  // Casting through uint32_t keeps a negative y from sign-extending into the x half of the key.
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
}

}  // namespace

ByteSequence BuildPathBytes(const NodeList& closedList) {
  if (closedList.empty()) return {};
  std::vector<GridNode> nodes;
  nodes.reserve(closedList.size());
  std::unordered_map<std::uint64_t, std::size_t> firstAt;
  for (std::size_t i = 0; i < closedList.size(); ++i) {
    nodes.push_back(closedList[i]);
    firstAt.try_emplace(CellKey(nodes.back().x, nodes.back().y), i);
  }

  const GridNode& start = nodes.front();
  std::vector<const GridNode*> walk{&nodes.back()};
  // Each lookup lands nearer the front in a list a search builds; the bound
  // keeps a malformed list from walking in circles.
  for (std::size_t steps = 0;; ++steps) {
    const auto found = firstAt.find(CellKey(walk.back()->parentX, walk.back()->parentY));
    if (found == firstAt.end() || steps > nodes.size()) return {};
    walk.push_back(&nodes[found->second]);
    if (walk.back()->x == start.x && walk.back()->y == start.y) break;
  }

  ByteSequence record = ByteSequence::Allocate(4 * walk.size());
  std::uint8_t* out = record.data();
  // The walk runs from goal to start, so it is written in reverse; each cell puts x at out and y
  // at out + 2.
  for (auto it = walk.rbegin(); it != walk.rend(); ++it, out += 4) {
    PutCoordinateWord(out, (*it)->x);
    PutCoordinateWord(out + 2, (*it)->y);
  }
  return record;
}

}  // namespace gridseek
